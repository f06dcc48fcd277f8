// The local service of the list benchmarks: a 200-video playlist's page
// and its continuation, and every video's watch page and timed-text
// document, each answered after 50 ms, as a distant server answers, under
// the service's own host names (HostRouting, for the programs that fetch
// in this process; the port and the test CA for those that run a program).
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "bench/fixtures.hpp"
#include "tests/support/support.hpp"

namespace bench {

constexpr auto ANSWER_DELAY = std::chrono::milliseconds(50);
constexpr std::size_t WATCH_PAGE_SIZE = 200'000;

// The service: the playlist's page, its continuation, every video's watch
// page and document, each after the delay.
struct ListService {
  std::string page = bench::playlist_page();
  std::string continuation = bench::continuation_answer();
  std::string document = bench::timed_text_document(600);
  test_support::LocalServer youtube;
  test_support::HostRouting routing{youtube};

  ListService() {
    const auto later = [] { std::this_thread::sleep_for(ANSWER_DELAY); };
    youtube.on_get("/playlist", [this, later](const httplib::Request&,
                                              httplib::Response& response) {
      later();
      test_support::send_exactly(response, page, "text/html; charset=utf-8");
    });
    // The first continuation brings entries 101 to 200; the one it names
    // in turn brings nothing more.
    youtube.on_post("/youtubei/v1/browse", [this, later](
                                               const httplib::Request& request,
                                               httplib::Response& response) {
      later();
      const bool first =
          request.body.find("4qmFsgKFARIkVkxQTGFiYw") != std::string::npos;
      test_support::send_exactly(
          response,
          first
              ? continuation
              : R"({"onResponseReceivedActions":[{"appendContinuationItemsAction":{"continuationItems":[]}}]})",
          "application/json");
    });
    youtube.on_get("/watch", [later](const httplib::Request& request,
                                     httplib::Response& response) {
      later();
      test_support::send_exactly(
          response,
          bench::watch_page(request.get_param_value("v"), WATCH_PAGE_SIZE),
          "text/html; charset=utf-8");
    });
    youtube.on_get("/api/timedtext", [this, later](
                                         const httplib::Request&,
                                         httplib::Response& response) {
      later();
      test_support::send_exactly(response, document, "text/xml; charset=utf-8");
    });
  }
};

}  // namespace bench
