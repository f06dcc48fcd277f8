// Makes a client, then calls the facade, as a program would, and prints how
// each failed: test_curl_library runs it in a process that cannot read
// libcurl. Only the public headers: the failure is caught by its public
// type.
#include <exception>
#include <iostream>

#include "sublimo/sublimo.hpp"

int main() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (attempt == 0) {
        sublimo::Client client;
      } else {
        sublimo::Sublimo::list_transcripts("Ab3_De6-Gh9");
      }
      std::cout << "a session without libcurl\n";
      return 1;
    } catch (const sublimo::CurlLibraryMissing& e) {
      std::cout << "CurlLibraryMissing: " << e.what() << '\n';
    } catch (const std::exception& e) {
      std::cout << "another failure: " << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}
