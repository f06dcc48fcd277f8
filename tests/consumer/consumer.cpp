// Lists a video's transcripts through a proxy that refuses the connection:
// the installed headers, the static library and every library it links
// take part, and nothing leaves the machine.
#include <exception>
#include <iostream>

#include "sublimo/sublimo.hpp"

int main() {
  const sublimo::LanguageCodes codes{"cs", "en"};
  try {
    sublimo::Sublimo::list_transcripts(
        "Ab3_De6-Gh9", sublimo::Proxies{{"https", "http://127.0.0.1:9"}});
  } catch (const sublimo::CouldNotRetrieveTranscript& failure) {
    std::cerr << "unexpected retrieval failure: " << failure.what() << '\n';
    return 1;
  } catch (const std::exception& failure) {
    std::cout << codes << ": " << failure.what() << '\n';
    return 0;
  }
  std::cerr << "the refusing proxy was not used\n";
  return 1;
}
