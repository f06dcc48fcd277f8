// Starts two HTTP sessions, as every fetch does, and prints how each
// failed: test_curl_library runs it in a process that cannot read libcurl.
#include <exception>
#include <iostream>

#include "http/session.hpp"
#include "platform/curl_library_missing.hpp"

int main() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      sublimo::detail::HttpSession session;
      std::cout << "a session without libcurl\n";
      return 1;
    } catch (const sublimo::detail::CurlLibraryMissing& e) {
      std::cout << "CurlLibraryMissing: " << e.what() << '\n';
    } catch (const std::exception& e) {
      std::cout << "another failure: " << e.what() << '\n';
      return 1;
    }
  }
  return 0;
}
