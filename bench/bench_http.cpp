// Benchmarks of the HTTP session against a local HTTPS server: a large
// gzip-compressed watch page received and decoded, a fresh session's first
// request, a compression bomb refused, and, for comparison, the CA-bundle
// load that the process-wide CA store saves each new session.
#include <benchmark/benchmark.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include "http/session.hpp"
#include "tests/support/support.hpp"

namespace {

using sublimo::detail::HttpSession;
using sublimo::detail::Response;

constexpr std::size_t PAGE_SIZE = 1'500'000;

// About 1.5 MB of page text that compresses like a real page (a few times,
// not a hundred): words picked by a fixed pseudo-random sequence, some
// Czech.
std::string make_page() {
  static const char* const words[] = {"video",
                                      "caption",
                                      "\"captionTracks\":",
                                      "https://www.youtube.com/",
                                      "track",
                                      "řádek",
                                      "přepis",
                                      "{\"simpleText\":",
                                      "cs",
                                      "en",
                                      "languageCode",
                                      "</div>",
                                      "<div>",
                                      "žluťoučký",
                                      "kůň",
                                      "baseUrl",
                                      "0123",
                                      "x9Kq",
                                      "isTranslatable",
                                      "true"};
  std::string page = "<!DOCTYPE html><html><body>";
  std::uint32_t state = 12345;
  while (page.size() < PAGE_SIZE) {
    state = state * 1664525U + 1013904223U;
    page += words[(state >> 16) % std::size(words)];
    page += (state & 7U) == 0 ? '\n' : ' ';
    if ((state & 31U) == 1U) page += std::to_string(state);
  }
  page += "</body></html>";
  return page;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open file " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The system's CA bundle with the test CA added: what the sessions trust
// here, so that a fresh session verifies against a store of real size.
std::string system_bundle_path() { return X509_get_default_cert_file(); }

struct Environment {
  test_support::TempDir folder;
  test_support::LocalServer youtube;
  test_support::HostRouting routing{youtube};
  std::string page = make_page();
  // 2 GiB of zeros in 2 MB of gzip.
  std::shared_ptr<const std::string> bomb =
      std::make_shared<const std::string>(test_support::gzip_zeros(2048));
  std::string bundle;

  Environment() {
    bundle = folder
                 .write_file("bundle.pem",
                             read_file(system_bundle_path()) + "\n" +
                                 read_file(test_support::test_ca_file()))
                 .string();
    routing.trust(bundle);
    youtube.serve_gzip("/watch", page);
    youtube.serve("/small", "ok");
    youtube.on_get("/bomb", [bomb = bomb](const httplib::Request&,
                                          httplib::Response& response) {
      response.set_header("Content-Encoding", "gzip");
      test_support::send_exactly(response, *bomb, "text/html; charset=utf-8");
    });
  }
};

Environment& environment() {
  static Environment instance;
  return instance;
}

void BM_LargeGzipPageReceivedAndDecoded(benchmark::State& state) {
  Environment& env = environment();
  HttpSession session;
  for (auto _ : state) {
    Response response = session.get("https://www.youtube.com/watch?v=x");
    if (response.text.size() != env.page.size()) {
      state.SkipWithError("wrong page size");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(env.page.size()));
}
BENCHMARK(BM_LargeGzipPageReceivedAndDecoded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same page as the first request of a new session, as the watch-page
// reader makes it: the session has no size hint for the body yet.
void BM_LargeGzipPageFirstRequestOfASession(benchmark::State& state) {
  Environment& env = environment();
  for (auto _ : state) {
    HttpSession session;
    Response response = session.get("https://www.youtube.com/watch?v=x");
    if (response.text.size() != env.page.size()) {
      state.SkipWithError("wrong page size");
      break;
    }
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_LargeGzipPageFirstRequestOfASession)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A compression bomb: 2 MB on the wire that decode to 2 GiB. The session
// gives up at its bound on an answer's size; peak_rss_MiB is the process's
// peak resident memory so far, so run this benchmark alone
// (--benchmark_filter=Bomb) to read it as the bomb's.
void BM_GzipBombOf2GiB(benchmark::State& state) {
  environment();
  HttpSession session;
  std::size_t refused = 0;
  for (auto _ : state) {
    try {
      Response response = session.get("https://www.youtube.com/bomb");
      benchmark::DoNotOptimize(response);
    } catch (const sublimo::detail::TransportError&) {
      ++refused;
    }
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_GzipBombOf2GiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A new session and its first request: a new TCP and TLS connection, but
// no CA bundle to load (the store is the process's) and a resumed TLS
// session.
void BM_FreshSessionFirstRequest(benchmark::State& state) {
  environment();
  for (auto _ : state) {
    HttpSession session;
    Response response = session.get("https://www.youtube.com/small");
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BM_FreshSessionFirstRequest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What curl would do for every new handle without the process-wide store:
// load the CA bundle into a new store.
void BM_CaBundleLoadPerHandleWithoutSharedStore(benchmark::State& state) {
  const std::string bundle = environment().bundle;
  for (auto _ : state) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(
        X509_STORE_new(), &X509_STORE_free);
    if (!store || X509_STORE_load_file(store.get(), bundle.c_str()) != 1) {
      state.SkipWithError("cannot load the CA bundle");
      break;
    }
  }
}
BENCHMARK(BM_CaBundleLoadPerHandleWithoutSharedStore)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
