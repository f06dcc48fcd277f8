// Fetches two videos' captions through one client whose proxy refuses the
// connection, and tells the failure apart by its public type: a caller's
// "no connection" branch, with nothing leaving the machine.
#include <iostream>
#include <string>

#include "sublimo/sublimo.hpp"

int main() {
  sublimo::Client client(sublimo::ClientSettings{
      .proxies = sublimo::Proxies{{"https", "http://127.0.0.1:9"}}});
  for (const std::string video_id : {"Ab3_De6-Gh9", "Xy7_Zz1-Qq2"}) {
    try {
      client.get_transcript(video_id, sublimo::LanguageCodes{"cs"});
      std::cerr << "the refusing proxy was not used\n";
      return 1;
    } catch (const sublimo::TransportError& failure) {
      std::cout << video_id << ": " << failure.what() << '\n';
    }
  }
  return 0;
}
