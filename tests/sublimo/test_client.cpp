// The client against a local HTTPS service under the service's real host
// names: many videos over one connection with the consent passed once, and
// each failure beneath the retrieval family caught by its public type.
#include "sublimo/client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sublimo/failures.hpp"
#include "sublimo/sublimo.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"

namespace {

using nlohmann::json;
using sublimo::Client;
using sublimo::ClientSettings;
using sublimo::TranscriptEntry;
using ::testing::ElementsAre;
using ::testing::Pair;
using youtube_fixtures::consent_page;
using youtube_fixtures::CONSENT_VALUE;
using youtube_fixtures::FakeYouTube;
using youtube_fixtures::timed_text;
using youtube_fixtures::timed_text_url;
using youtube_fixtures::track;
using youtube_fixtures::type_name;
using youtube_fixtures::watch_page;

using Entries = std::vector<TranscriptEntry>;

// Both ids have eleven characters drawn from letters, digits, '_' and '-'; each names its own
// watch page and timed-text document on the fake service.
const std::string FIRST_ID = "Ab3_De6-Gh9";
const std::string SECOND_ID = "Xy7_Zz1-Qq2";
// The texts hold non-ASCII letters, so comparing the returned entries also checks that they come
// back unchanged from the timed-text document.
const Entries FIRST = {{"Dobrý den", 0.5, 1.5}};
const Entries SECOND = {{"Na shledanou", 1, 2}};

// A video with one Czech track, behind the consent interstitial when
// `interstitial` (the service shows it to a client without the consent
// cookie).
void publish(FakeYouTube& youtube, const std::string& video_id,
             const Entries& entries, bool interstitial) {
  // The watch page's answers, in the order they are given to successive requests; the page lists a
  // single Czech track for this video.
  std::vector<FakeYouTube::Answer> pages = {{watch_page(
      {{"captionTracks", {track("cs", "Čeština", "", false, video_id)}}})}};
  // Put first, the consent page answers the first request, and the watch page comes only on the
  // request after it.
  if (interstitial) pages.insert(pages.begin(), {consent_page()});
  youtube.watch(video_id, pages);
  // The track's document, served at the address timed_text_url gives for this video and code.
  youtube.timed_text(timed_text_url(video_id, "cs"), {{timed_text(entries)}});
}

// The first video sits behind the interstitial and the second does not, so a second interstitial
// would show up as an extra page request.
TEST(Client, TwoVideosShareOneConnectionAndOneConsent) {
  FakeYouTube youtube;
  publish(youtube, FIRST_ID, FIRST, true);
  publish(youtube, SECOND_ID, SECOND, false);
  const test_support::TempDir folder;
  const std::string cookies =
      folder
          .write_file("cookies.txt",
                      youtube_fixtures::cookie_file({{"SID", "s1d"}}))
          .string();

  // One client serves both calls, so the connection and the consent it obtained can carry over to
  // the second video.
  Client client(ClientSettings{.cookies = cookies});
  EXPECT_EQ(client.get_transcript(FIRST_ID, {"cs"}), FIRST);
  // Read once: the file is not needed again.
  std::filesystem::remove(cookies);
  EXPECT_EQ(client.get_transcript(SECOND_ID, {"cs"}), SECOND);

  // A single handshake shows that the second video's requests reused the first one's connection.
  EXPECT_EQ(youtube.server().tls_handshakes(), 1);
  // The interstitial once, for the first video; the second one's page
  // comes at once, with the consent and the cookie file's cookie.
  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("page", "page", "document", "page", "document"));
  // Three page requests: the interstitial and the page for the first video, then the page for the
  // second.
  const auto pages = youtube.watch_requests();
  ASSERT_EQ(pages.size(), 3U);
  // The first request goes out before any consent, so only the cookie file's cookie travels with
  // it; the third carries both, in either order.
  EXPECT_THAT(pages[0].cookies(), ElementsAre(Pair("SID", "s1d")));
  EXPECT_THAT(pages[2].cookies(),
              ::testing::UnorderedElementsAre(
                  Pair("SID", "s1d"), Pair("CONSENT", "YES+" + CONSENT_VALUE)));
}

// What each call through a client throws, by its public type and with the
// message it is thrown with.
template <typename Failure>
std::string failure_of(const std::function<void()>& call) {
  // Catches by the expected type first; any other std::exception becomes a text naming its
  // demangled type, so a wrong type fails the equality with a readable message, and a call that
  // returns yields "no failure".
  try {
    call();
  } catch (const Failure& failure) {
    return failure.what();
  } catch (const std::exception& other) {
    return "another failure: " +
           youtube_fixtures::demangle(typeid(other).name()) + ": " +
           other.what();
  }
  return "no failure";
}

TEST(ClientFailures, NoConnectionWhereNothingListens) {
  // The proxy points at a port where nothing listens, so the first request fails while connecting
  // and the message keeps the requested address and libcurl's reason.
  const int port = test_support::closed_port();
  const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
  Client client(ClientSettings{.proxies = sublimo::Proxies{{"https", proxy}}});
  const std::string message = failure_of<sublimo::NoConnection>(
      [&] { client.list_transcripts(FIRST_ID); });
  EXPECT_THAT(message, ::testing::StartsWith(
                           "cannot get https://www.youtube.com/watch?v=" +
                           FIRST_ID + ": Failed to connect to 127.0.0.1 port " +
                           std::to_string(port)));
}

TEST(ClientFailures, StalledAnswerAndBomb) {
  test_support::LocalServer server;
  test_support::HostRouting routing(server);
  // A transfer slower than one byte a second for one second is stopped, and an answer above 1000
  // bytes is refused; the expected messages below quote both limits.
  routing.low_speed_time(std::chrono::seconds(1)).max_answer_size(1000);
  server.on_get("/watch", [](const httplib::Request& request,
                             httplib::Response& response) {
    // Sleeping 2.5 s, longer than the one-second window, before any byte is sent makes this
    // request stall.
    if (request.get_param_value("v") == "stalledVid1") {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    // Both videos get the same gzip-compressed body of zeros; only the one that does not stall
    // reaches the size cap.
    response.set_header("Content-Encoding", "gzip");
    test_support::send_exactly(response, test_support::gzip_zeros(1),
                               "text/html; charset=utf-8");
  });
  Client client;
  EXPECT_EQ(failure_of<sublimo::TransferStalled>(
                [&] { client.list_transcripts("stalledVid1"); }),
            "cannot get https://www.youtube.com/watch?v=stalledVid1: "
            "Operation too slow. Less than 1 bytes/sec transferred the last 1 "
            "seconds");
  EXPECT_EQ(failure_of<sublimo::AnswerTooLarge>(
                [&] { client.list_transcripts("bombVideo01"); }),
            "cannot get https://www.youtube.com/watch?v=bombVideo01: answer "
            "too large (more than 1000 bytes)");
}

TEST(ClientFailures, AnswersThatDoNotRead) {
  FakeYouTube youtube;
  // The page holds a truncated object, so reading its JSON fails.
  youtube.watch("brokenJson1",
                {{youtube_fixtures::watch_page_around("{captionTracks")}});
  const auto publish_document = [&](const std::string& video_id,
                                    const std::string& document) {
    youtube.watch(
        video_id,
        {{watch_page({{"captionTracks",
                       {track("cs", "Čeština", "", false, video_id)}}})}});
    youtube.timed_text(timed_text_url(video_id, "cs"), {{document}});
  };
  publish_document("brokenXml01", "<transcript><text>");
  publish_document("noStart0001",
                   "<transcript><text dur=\"1\">x</text></transcript>");
  publish_document("badNumber01",
                   "<transcript><text start=\"1,5\">x</text></transcript>");
  Client client;
  // Copies the id into the returned callable, which failure_of calls later, and shares the one
  // client by reference.
  const auto get = [&](const std::string& video_id) {
    return [&client, video_id] { client.get_transcript(video_id, {"cs"}); };
  };

  EXPECT_THAT(failure_of<sublimo::JsonError>(get("brokenJson1")),
              ::testing::StartsWith("[json.exception.parse_error.101]"));
  EXPECT_THAT(failure_of<sublimo::XmlError>(get("brokenXml01")),
              ::testing::StartsWith("malformed timed-text document: "));
  // Elements are counted from 1: the document's only text element is element 1.
  EXPECT_EQ(failure_of<sublimo::MissingAttributeError>(get("noStart0001")),
            "timed-text element 1 has no attribute 'start'");
  EXPECT_EQ(failure_of<sublimo::NumberFormatError>(get("badNumber01")),
            "could not convert string to float: '1,5'");
  // All four are one kind to a caller that needs no more.
  EXPECT_THAT(failure_of<sublimo::UnreadableAnswer>(get("brokenJson1")),
              ::testing::StartsWith("[json.exception"));
}

}  // namespace
