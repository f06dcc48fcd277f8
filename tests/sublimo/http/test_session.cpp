// The HTTP session against local HTTP and HTTPS servers, a local proxy and
// the test CA: cookies, proxies, redirects, decoding, connection reuse,
// status and transport failures, and the escaping of addresses; and the
// reading of a response's texts on its own.
#include "http/session.hpp"
#include "http/transport_overrides.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "http/response.hpp"
#include "tests/support/support.hpp"

namespace {

using sublimo::Proxies;
using sublimo::detail::AnswerTooLarge;
using sublimo::detail::charset_of;
using sublimo::detail::Cookie;
using sublimo::detail::Cookies;
using sublimo::detail::Headers;
using sublimo::detail::HttpError;
using sublimo::detail::HttpSession;
using sublimo::detail::raise_for_status;
using sublimo::detail::reason_of;
using sublimo::detail::Response;
using sublimo::detail::TransportError;
using test_support::HostRouting;
using test_support::LocalProxy;
using test_support::LocalServer;
using test_support::RawHttpServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

using CookiePairs = std::vector<std::pair<std::string, std::string>>;

// Seconds since the epoch on the wall clock, the unit Cookie::expires holds, so cookies can expire
// relative to the running test.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Sets only domain, name and value; tests that need a path, flags or expiry set them on the
// result.
Cookie make_cookie(std::string domain, std::string name, std::string value) {
  Cookie cookie;
  cookie.domain = std::move(domain);
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  return cookie;
}

// A text and what a reader of responses should make of it.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

// Takes a plain function pointer so free readers such as charset_of and reason_of can share one
// table runner.
void expect_each(std::string (*read)(std::string_view),
                 const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.input), c.expected);
  }
}

// Sets an environment variable for one test, and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied before setenv, since setenv may invalidate the pointer getenv
  // returned.
  ScopedEnv(const char* name, const std::string& value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was absent before the test is removed again rather than left set.
  ~ScopedEnv() {
    if (_old) {
      ::setenv(_name, _old->c_str(), 1);
    } else {
      ::unsetenv(_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Points at the caller's string, which must outlive this object; the tests pass literals.
  const char* _name;
  std::optional<std::string> _old;
};

// www.youtube.com and its siblings lead to an HTTPS server (port 443) and
// a plain one (port 80), both answering "/" and "/api/timedtext".
class HttpSessionTest : public ::testing::Test {
 protected:
  // Only plain is added here, since youtube is given to routing at construction; both servers
  // answer the same two paths so any case can pick either scheme.
  HttpSessionTest() {
    routing.add(plain);
    for (LocalServer* server : {&youtube, &plain}) {
      server->serve("/", "root");
      server->serve("/api/timedtext", "<transcript/>", "text/xml");
    }
  }

  // The cookies the server received with its last request.
  static CookiePairs last_cookies(const LocalServer& server) {
    // Returns a marker pair when no request arrived, so a missing request fails comparisons such
    // as IsEmpty() instead of passing them.
    const auto requests = server.requests();
    if (requests.empty()) return {{"no request", ""}};
    return requests.back().cookies();
  }

  LocalServer youtube{LocalServer::Kind::https};
  LocalServer plain{LocalServer::Kind::http};
  // Declared after the servers, so it is built once they exist and destroyed before them, as
  // members are initialised in declaration order.
  HostRouting routing{youtube};
};

// ---- cookies ---------------------------------------------------------------

TEST_F(HttpSessionTest, CookieStoreIsSentByDomainPathSecureFlagAndExpiry) {
  // A year ahead; each cookie meant to be sent uses it so none expires during the test.
  const std::int64_t next_year = now_seconds() + 365 * 24 * 3600;
  Cookies store;
  // Each value is name + "-value", so the expected pairs below are built from names alone.
  const auto add = [&](std::string domain, std::string path, bool secure,
                       bool http_only, std::optional<std::int64_t> expires,
                       std::string name) {
    Cookie cookie = make_cookie(std::move(domain), name, name + "-value");
    cookie.path = std::move(path);
    cookie.secure = secure;
    cookie.http_only = http_only;
    cookie.expires = expires;
    store.push_back(std::move(cookie));
  };
  add(".youtube.com", "/", false, false, next_year, "wide");
  add("www.youtube.com", "/", false, false, next_year, "host_only");
  add(".youtube.com", "/api", false, false, next_year, "api_path");
  add(".youtube.com", "/", true, false, next_year, "secure");
  // Expiry 1000 lies long in the past, so this cookie must never be sent.
  add(".youtube.com", "/", false, false, 1000, "expired");
  // No expiry makes a session cookie, which is sent like any other within the session.
  add(".youtube.com", "/", false, false, std::nullopt, "session");
  add(".youtube.com", "/", false, true, next_year, "http_only");
  add(".example.com", "/", false, false, next_year, "elsewhere");

  HttpSession session;
  session.set_cookies(store);

  struct Case {
    const char* name;
    std::string url;
    const LocalServer* server;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"https, www host, root path",
       "https://www.youtube.com/",
       &youtube,
       {"wide", "host_only", "secure", "session", "http_only"}},
      {"https, www host, /api path",
       "https://www.youtube.com/api/timedtext?v=x",
       &youtube,
       {"wide", "host_only", "api_path", "secure", "session", "http_only"}},
      {"https, another subdomain",
       "https://consent.youtube.com/",
       &youtube,
       {"wide", "secure", "session", "http_only"}},
      {"https, the domain itself",
       "https://youtube.com/",
       &youtube,
       {"wide", "secure", "session", "http_only"}},
      {"plain http: no secure cookie",
       "http://www.youtube.com/api/timedtext",
       &plain,
       {"wide", "host_only", "api_path", "session", "http_only"}},
  };
  // One session serves every case, and each check looks only at the last request its server
  // received.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.get(c.url);
    CookiePairs expected;
    for (const std::string& name : c.expected) {
      expected.emplace_back(name, name + "-value");
    }
    // The order of pairs in the Cookie header is not part of the contract, hence the unordered
    // match.
    EXPECT_THAT(last_cookies(*c.server), UnorderedElementsAreArray(expected));
  }
}

// set_cookies followed by cookies() must give back every field as set, path, flags and expiry
// included.
TEST_F(HttpSessionTest, CookiesReadBackAsTheyWereSet) {
  Cookie secure = make_cookie(".youtube.com", "SID", "abc");
  secure.secure = true;
  secure.http_only = true;
  secure.path = "/api";
  secure.expires = now_seconds() + 3600;
  const Cookie host_only = make_cookie("www.youtube.com", "PREF", "f1=1");
  const Cookies store = {secure, host_only};

  HttpSession session;
  session.set_cookies(store);

  EXPECT_THAT(session.cookies(), UnorderedElementsAreArray(store));
}

// A cookie with no value goes out as "BARE=" and reads back with an empty value rather than none.
TEST_F(HttpSessionTest, CookieWithoutValueIsSentWithAnEmptyOne) {
  Cookie bare = make_cookie(".youtube.com", "BARE", "");
  bare.value = std::nullopt;
  HttpSession session;
  session.set_cookies({bare});
  session.get("https://www.youtube.com/");
  EXPECT_THAT(last_cookies(youtube), ElementsAre(Pair("BARE", "")));
  EXPECT_THAT(session.cookies(),
              ElementsAre(make_cookie(".youtube.com", "BARE", "")));
}

TEST_F(HttpSessionTest, SetCookiesReplacesTheWholeStore) {
  youtube.on_get("/set", [](const httplib::Request&, httplib::Response& res) {
    // The server adds a second cookie, so the store holds one from each source before the
    // replacement.
    res.set_header("Set-Cookie", "FROM_SERVER=1; Domain=.youtube.com; Path=/");
  });
  HttpSession session;
  session.set_cookie("OLD", "1", ".youtube.com");
  session.get("https://www.youtube.com/set");
  ASSERT_EQ(session.cookies().size(), 2U);

  const Cookie fresh = make_cookie(".youtube.com", "NEW", "2");
  // The server's cookie goes too, not only those set from the client.
  session.set_cookies({fresh});
  EXPECT_THAT(session.cookies(), ElementsAre(fresh));
  session.get("https://www.youtube.com/");
  EXPECT_THAT(last_cookies(youtube), ElementsAre(Pair("NEW", "2")));

  // An empty list empties the store, and the next request carries no cookie at all.
  session.set_cookies({});
  EXPECT_THAT(session.cookies(), IsEmpty());
  session.get("https://www.youtube.com/");
  EXPECT_THAT(last_cookies(youtube), IsEmpty());
}

TEST_F(HttpSessionTest, SetCookieForTheServiceDomainReachesItsHosts) {
  HttpSession session;
  session.set_cookie("PREF", "keep", ".youtube.com");
  session.set_cookie("CONSENT", "PENDING+1", ".youtube.com");
  // Same name and domain as the call before, so it replaces CONSENT instead of adding a second
  // one.
  session.set_cookie("CONSENT", "YES+cb", ".youtube.com");  // replaces
  session.set_cookie("HOST", "www", "www.youtube.com");

  const Cookie consent = make_cookie(".youtube.com", "CONSENT", "YES+cb");
  const Cookie pref = make_cookie(".youtube.com", "PREF", "keep");
  const Cookie host = make_cookie("www.youtube.com", "HOST", "www");
  EXPECT_THAT(session.cookies(), UnorderedElementsAre(consent, pref, host));

  session.get("https://www.youtube.com/");
  EXPECT_THAT(last_cookies(youtube),
              UnorderedElementsAre(Pair("CONSENT", "YES+cb"),
                                   Pair("PREF", "keep"), Pair("HOST", "www")));
  session.get("https://consent.youtube.com/");
  EXPECT_THAT(
      last_cookies(youtube),
      UnorderedElementsAre(Pair("CONSENT", "YES+cb"), Pair("PREF", "keep")));
}

TEST_F(HttpSessionTest, CookiesSetByTheServerAreKept) {
  youtube.on_get("/login", [](const httplib::Request&, httplib::Response& res) {
    // Max-Age gives the stored cookie an absolute expiry in the future; Secure and HttpOnly become
    // its flags.
    res.set_header("Set-Cookie",
                   "VISITOR=v1; Domain=.youtube.com; Path=/; Secure; "
                   "HttpOnly; Max-Age=3600");
    test_support::send_exactly(res, "welcome", "text/plain");
  });
  HttpSession session;
  session.set_cookie("CONSENT", "YES+", ".youtube.com");
  session.get("https://www.youtube.com/login");
  // The second request goes to another host, so VISITOR must have been stored for the domain, not
  // the host.
  session.get("https://consent.youtube.com/");

  EXPECT_THAT(
      last_cookies(youtube),
      UnorderedElementsAre(Pair("CONSENT", "YES+"), Pair("VISITOR", "v1")));
  const Cookies store = session.cookies();
  ASSERT_EQ(store.size(), 2U);
  // The store's order is not fixed, so VISITOR is picked by name.
  const Cookie& visitor = store[0].name == "VISITOR" ? store[0] : store[1];
  EXPECT_EQ(visitor.domain, ".youtube.com");
  EXPECT_EQ(visitor.path, "/");
  EXPECT_TRUE(visitor.secure);
  EXPECT_TRUE(visitor.http_only);
  ASSERT_TRUE(visitor.expires.has_value());
  EXPECT_GT(*visitor.expires, now_seconds());
  EXPECT_EQ(visitor.value, "v1");
}

TEST_F(HttpSessionTest, CookiesThatWouldBreakTheStoreAreRefused) {
  struct Case {
    const char* name;
    Cookie cookie;
    std::string expected;
  };
  Cookie empty_name = make_cookie(".youtube.com", "", "secret");
  Cookie bad_path = make_cookie(".youtube.com", "SID", "secret");
  bad_path.path = "/\n";
  // Each message names the cookie and the domain where they are usable, never the value; the empty
  // and blank domain cases name only the cookie.
  const std::vector<Case> cases = {
      {"line feed in value",
       make_cookie(".youtube.com", "SID", "secret\r\nX-Injected: 1"),
       "cannot set cookie SID for .youtube.com: control character in its "
       "value"},
      {"tab in value", make_cookie(".youtube.com", "SID", "sec\tret"),
       "cannot set cookie SID for .youtube.com: control character in its "
       "value"},
      {"control character in name",
       make_cookie(".youtube.com", "S\nID", "secret"),
       "cannot set cookie for .youtube.com: control character in its name"},
      {"empty name", empty_name,
       "cannot set cookie for .youtube.com: empty name"},
      {"empty domain", make_cookie("", "SID", "secret"),
       "cannot set cookie SID: invalid domain"},
      {"blank in domain", make_cookie(".you tube.com", "SID", "secret"),
       "cannot set cookie SID: invalid domain"},
      {"control character in path", bad_path,
       "cannot set cookie SID for .youtube.com: invalid path"},
  };
  // The store starts with this cookie, and it must stay alone after every refused call.
  const Cookie kept = make_cookie(".youtube.com", "KEPT", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpSession session;
    session.set_cookies({kept});
    try {
      // A valid cookie comes first in the refused list, so a partly applied call would leave OTHER
      // behind.
      session.set_cookies(
          {make_cookie(".youtube.com", "OTHER", "2"), c.cookie});
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.expected);
      // Most values contain "secret", and no message may repeat it.
      EXPECT_THAT(e.what(), Not(HasSubstr("secret")));
    }
    // Nothing of a refused set reaches the store.
    EXPECT_THAT(session.cookies(), ElementsAre(kept));
  }
}

// ---- proxies ---------------------------------------------------------------

// Plain-http requests to a routed host would travel through a proxy in a
// CONNECT tunnel (curl tunnels whenever connect-to applies), so the
// absolute-form requests go to the local server's own address.
TEST_F(HttpSessionTest, HttpRequestGoesThroughTheProxyNamedForHttp) {
  // The target is the local server's own address, so the proxy gets an absolute-form request
  // instead of a tunnel.
  LocalProxy proxy;
  HttpSession session;
  // Proxies maps a scheme to its proxy's address; only http is named here.
  session.set_proxies({{"http", proxy.address()}});
  EXPECT_EQ(session.proxies(), (Proxies{{"http", proxy.address()}}));
  session.set_cookie("CONSENT", "YES+", "127.0.0.1");
  const std::string url = plain.local_url("/api/timedtext");

  const Response response = session.get(url, {{"Accept-Language", "en-US"}});

  EXPECT_EQ(response.text, "<transcript/>");
  EXPECT_EQ(response.url, url);
  // The proxy sees one request line carrying the whole URL.
  EXPECT_THAT(proxy.request_lines(), ElementsAre("GET " + url + " HTTP/1.1"));
  const auto received = plain.requests();
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0].header("Accept-Language"), "en-US");
  // Through a plain proxy the server still receives the extra header and the cookie.
  EXPECT_THAT(received[0].cookies(), ElementsAre(Pair("CONSENT", "YES+")));
}

TEST_F(HttpSessionTest, SchemeWithoutProxyEntryGoesDirect) {
  // An https-only entry must not apply to an http URL: the proxy sees nothing while the server
  // gets the request directly.
  LocalProxy proxy(plain.port());
  HttpSession session;
  session.set_proxies({{"https", proxy.address()}});

  EXPECT_EQ(session.get("http://www.youtube.com/").text, "root");
  EXPECT_THAT(proxy.request_lines(), IsEmpty());
  EXPECT_EQ(plain.requests().size(), 1U);
}

// The usual proxy variables, in both spellings where both exist, must not reroute a session.
TEST_F(HttpSessionTest, ProxySettingsOfTheEnvironmentAreNeverUsed) {
  LocalProxy proxy;
  const ScopedEnv http("http_proxy", proxy.address());
  const ScopedEnv https("HTTPS_PROXY", proxy.address());
  const ScopedEnv https_lower("https_proxy", proxy.address());
  const ScopedEnv all("ALL_PROXY", proxy.address());
  const ScopedEnv all_lower("all_proxy", proxy.address());

  HttpSession direct;  // an empty map: no proxy at all
  EXPECT_EQ(direct.get("http://www.youtube.com/").text, "root");
  EXPECT_EQ(direct.get("https://www.youtube.com/").text, "root");
  EXPECT_THAT(proxy.request_lines(), IsEmpty());

  // If no_proxy "*" were honoured the proxied session would go direct; it still uses its proxy, so
  // only the session's own map counts.
  const ScopedEnv no_proxy("no_proxy", "*");
  const ScopedEnv no_proxy_upper("NO_PROXY", "*");
  HttpSession proxied;
  proxied.set_proxies({{"http", proxy.address()}});
  EXPECT_EQ(proxied.get(plain.local_url("/")).text, "root");
  EXPECT_THAT(proxy.request_lines(),
              ElementsAre("GET " + plain.local_url("/") + " HTTP/1.1"));
}

// https through a proxy goes in a CONNECT tunnel, so the proxy sees only the tunnel request.
TEST_F(HttpSessionTest, HttpsGoesThroughAConnectTunnel) {
  LocalProxy proxy(youtube.port());
  HttpSession session;
  session.set_proxies({{"https", proxy.address()}});
  session.set_cookie("SID", "tunnelled", ".youtube.com");

  const Response response =
      session.get("https://www.youtube.com/", {{"X-Request", "1"}});

  EXPECT_EQ(response.text, "root");
  EXPECT_EQ(response.url, "https://www.youtube.com/");
  const auto tunnels = proxy.requests();
  ASSERT_EQ(tunnels.size(), 1U);
  // A single CONNECT carries the whole exchange.
  EXPECT_EQ(tunnels[0].method, "CONNECT");
  // curl's connect-to (the test routing) names the tunnel's end.
  EXPECT_EQ(tunnels[0].target, "127.0.0.1:" + std::to_string(youtube.port()));
  // The proxy sees neither cookies nor the request's own headers.
  EXPECT_FALSE(tunnels[0].has_header("Cookie"));
  EXPECT_FALSE(tunnels[0].has_header("X-Request"));
  const auto received = youtube.requests();
  ASSERT_EQ(received.size(), 1U);
  // Inside the tunnel the request keeps the original host name.
  EXPECT_EQ(received[0].header("Host"), "www.youtube.com");
  EXPECT_EQ(received[0].header("X-Request"), "1");
  EXPECT_THAT(received[0].cookies(), ElementsAre(Pair("SID", "tunnelled")));
}

// ---- connections and close() -----------------------------------------------

TEST_F(HttpSessionTest, OneConnectionServesTheSessionUntilClose) {
  // Reuse is measured by TLS handshakes on the server: one handshake for two gets means one
  // connection.
  HttpSession session;
  session.get("https://www.youtube.com/");
  session.get("https://www.youtube.com/api/timedtext");
  EXPECT_EQ(youtube.tls_handshakes(), 1);

  // close() drops the connection: the next get makes a second handshake, and the one after it
  // reuses that connection.
  session.close();
  session.get("https://www.youtube.com/");
  EXPECT_EQ(youtube.tls_handshakes(), 2);
  session.get("https://www.youtube.com/");
  EXPECT_EQ(youtube.tls_handshakes(), 2);
}

// close() ends connections only; cookies, including one set by the server, and proxies stay.
TEST_F(HttpSessionTest, ClosedSessionKeepsItsCookiesAndProxies) {
  youtube.on_get("/set", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "SERVER=s; Domain=.youtube.com; Path=/");
  });
  LocalProxy proxy(youtube.port());
  HttpSession session;
  session.set_proxies({{"https", proxy.address()}});
  session.set_cookie("CONSENT", "YES+", ".youtube.com");
  // Sets SERVER through the tunnel; the next get reuses the same tunnel.
  session.get("https://www.youtube.com/set");
  session.get("https://www.youtube.com/");
  const Cookies before = session.cookies();
  ASSERT_EQ(proxy.requests().size(), 1U);  // one tunnel, reused

  session.close();
  EXPECT_THAT(session.cookies(), UnorderedElementsAreArray(before));
  EXPECT_EQ(session.proxies(), (Proxies{{"https", proxy.address()}}));
  session.get("https://www.youtube.com/api/timedtext");

  // After close the proxy sees a second CONNECT and the server a second handshake.
  EXPECT_EQ(proxy.requests().size(), 2U);  // a new tunnel after close
  EXPECT_EQ(youtube.tls_handshakes(), 2);
  EXPECT_THAT(
      last_cookies(youtube),
      UnorderedElementsAre(Pair("CONSENT", "YES+"), Pair("SERVER", "s")));
}

// A second session opens its own connection and starts with an empty cookie store.
TEST_F(HttpSessionTest, SessionsShareNeitherConnectionsNorCookies) {
  HttpSession first;
  first.set_cookie("FIRST", "1", ".youtube.com");
  first.get("https://www.youtube.com/");
  HttpSession second;
  second.get("https://www.youtube.com/");

  EXPECT_EQ(youtube.tls_handshakes(), 2);
  // The second session's request, the last one, carried no cookie of the first.
  EXPECT_THAT(last_cookies(youtube), IsEmpty());
  EXPECT_THAT(second.cookies(), IsEmpty());
}

// The process-wide TLS session cache: a new connection, of another session
// or after close(), resumes the TLS session instead of a full handshake.
TEST_F(HttpSessionTest, NewConnectionsResumeTheProcessTlsSession) {
  // Three handshakes in all: the first is full, while the second session's and the one after close
  // resume the process's TLS session.
  HttpSession first;
  first.get("https://www.youtube.com/");
  HttpSession second;
  second.get("https://www.youtube.com/");
  second.close();
  second.get("https://www.youtube.com/");

  EXPECT_EQ(youtube.tls_handshakes(), 3);
  EXPECT_EQ(youtube.resumed_tls_handshakes(), 2);
}

TEST_F(HttpSessionTest, SessionsOnSeveralThreadsWorkSideBySide) {
  // 4 threads of 10 requests each, so the server must see 40 in all.
  constexpr int THREADS = 4;
  constexpr int REQUESTS = 10;
  // One slot per thread, sized before the threads start, so each writes only its own element and
  // the vector is never resized.
  std::vector<std::string> failures(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    // t is captured by value because the loop variable changes while the threads run.
    threads.emplace_back([t, &failures] {
      try {
        // Each thread has its own session, so no session is shared between threads.
        HttpSession session;
        for (int i = 0; i < REQUESTS; ++i) {
          if (session.get("https://www.youtube.com/").text != "root") {
            failures[t] = "wrong text";
          }
          // Closing at i = 0, 3, 6 and 9 mixes new connections with reused ones.
          if (i % 3 == 0) session.close();
        }
      } catch (const std::exception& e) {
        // An exception escaping a thread's function would call std::terminate, so it is kept as
        // text and checked after the join.
        failures[t] = e.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every thread ended with no failure text.
  EXPECT_THAT(failures, ::testing::Each(""));
  EXPECT_EQ(youtube.requests().size(), std::size_t{THREADS * REQUESTS});
}

// ---- redirects, encodings, charsets ----------------------------------------

TEST_F(HttpSessionTest, RedirectsAreFollowedToTheFinalAddress) {
  // A relative target stays on the same host; /elsewhere sends the session to another routed host.
  youtube.redirect("/old", "/api/timedtext?v=1");
  youtube.redirect("/elsewhere", "https://consent.youtube.com/");
  // /twice leads to /old, which leads on, so the session follows two redirects.
  youtube.redirect("/twice", "/old", 301);
  // A 308 from the plain server moves the request to https.
  plain.redirect("/upgrade", "https://www.youtube.com/", 308);
  struct Case {
    const char* name;
    std::string url;
    std::string final_url;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"same host", "https://www.youtube.com/old",
       "https://www.youtube.com/api/timedtext?v=1", "<transcript/>"},
      {"another host", "https://www.youtube.com/elsewhere",
       "https://consent.youtube.com/", "root"},
      {"two redirects", "https://www.youtube.com/twice",
       "https://www.youtube.com/api/timedtext?v=1", "<transcript/>"},
      {"http to https", "http://www.youtube.com/upgrade",
       "https://www.youtube.com/", "root"},
  };
  HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Response response = session.get(c.url);
    EXPECT_EQ(response.status_code, 200);
    EXPECT_EQ(response.reason, "OK");  // not the redirect's "Found"
    // The response's url is the last address reached, not the one asked for.
    EXPECT_EQ(response.url, c.final_url);
    EXPECT_EQ(response.text, c.text);
  }
}

// A cookie set on a redirect answer is stored before the redirect is followed, and sent to its
// target.
TEST_F(HttpSessionTest, CookieSetOnARedirectIsSentToItsTarget) {
  youtube.on_get("/consent", [](const httplib::Request&,
                                httplib::Response& res) {
    res.set_header("Set-Cookie", "CONSENT=YES+; Domain=.youtube.com; Path=/");
    res.set_redirect("https://www.youtube.com/", 303);
  });
  HttpSession session;
  session.get("https://consent.youtube.com/consent");
  EXPECT_THAT(last_cookies(youtube), ElementsAre(Pair("CONSENT", "YES+")));
}

// A path that redirects to itself: the session gives up after 30 followed redirects.
TEST_F(HttpSessionTest, EndlessRedirectsEndInATransportError) {
  youtube.redirect("/loop", "/loop");
  HttpSession session;
  try {
    session.get("https://www.youtube.com/loop");
    FAIL() << "no exception";
  } catch (const TransportError& e) {
    EXPECT_STREQ(e.what(),
                 "cannot get https://www.youtube.com/loop: Maximum (30) "
                 "redirects followed");
  }
  // 31 requests: the first plus 30 followed redirects, before the next redirect is refused.
  EXPECT_EQ(youtube.requests().size(), 31U);
}

TEST_F(HttpSessionTest, CompressedBodyArrivesDecoded) {
  std::string page;
  // 2000 lines with non-ASCII text, large and repetitive enough to compress.
  for (int i = 0; i < 2000; ++i)
    page += "<p>řádek " + std::to_string(i) + "</p>";
  youtube.serve_gzip("/watch", page);

  HttpSession session;
  EXPECT_EQ(session.get("https://www.youtube.com/watch").text, page);
  // The session asks for gzip, so the body can arrive compressed.
  EXPECT_THAT(youtube.requests().at(0).header("Accept-Encoding"),
              HasSubstr("gzip"));
}

// The same decoding as decode_body, checked through a real response.
TEST_F(HttpSessionTest, BodyIsDecodedByTheCharsetOfItsContentType) {
  struct Case {
    const char* name;
    std::string content_type;
    std::string body;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no charset: UTF-8", "text/html", "caf\xC3\xA9", "café"},
      {"no content type: UTF-8", "", "caf\xC3\xA9", "café"},
      {"UTF-8, quoted, any case", "text/html; Charset=\"UTF-8\"", "caf\xC3\xA9",
       "café"},
      {"invalid UTF-8", "text/plain; charset=utf-8",
       "a\xFF"
       "b\xC3",
       "a\uFFFDb\uFFFD"},
      {"invalid UTF-8 without charset", "text/html",
       "\xED\xA0\x80"
       "x",  // an encoded surrogate
       "\uFFFD\uFFFD\uFFFDx"},
      {"Latin-1", "text/html; charset=ISO-8859-1", "caf\xE9 \xA9", "café ©"},
      {"windows-1252", "text/plain;charset=windows-1252", "\x93quoted\x94 \x80",
       "“quoted” €"},
      {"a byte the charset lacks", "text/plain; charset=us-ascii",
       "a\xE9"
       "b",
       "a\uFFFDb"},
      {"UTF-16LE", "text/plain; charset=utf-16le",
       std::string("h\0i\0\xAC\x20", 6), "hi€"},
      {"sequence cut off at the end", "text/plain; charset=utf-16le",
       std::string("h\0i", 3), "h\uFFFD"},
      {"unknown charset: UTF-8", "text/html; charset=x-no-such-charset",
       "caf\xC3\xA9\xFF", "café\uFFFD"},
      {"charset with iconv options: UTF-8", "text/html; charset=latin1//IGNORE",
       "caf\xE9", "caf\uFFFD"},
  };
  // Each case gets its own path under /charset/, named by its index, so all bodies stay served
  // side by side.
  HttpSession session;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string path = "/charset/" + std::to_string(i);
    youtube.serve(path, c.body, c.content_type);
    EXPECT_EQ(session.get("https://www.youtube.com" + path).text, c.text);
  }
}

// Only the parameter named exactly charset counts, found after any others; blanks around it and
// quotes around its value go, and an empty or absent value gives "".
TEST(ContentType, CharsetIsTheParameterOfThatName) {
  expect_each(
      &charset_of,
      {{"no parameter", "text/html", ""},
       {"after another parameter", "text/html; q=1; charset=latin1", "latin1"},
       {"after a parameter without value", "text/html; foo; charset=utf-8",
        "utf-8"},
       {"blanks around the sign", "text/html; charset = latin1 ", "latin1"},
       {"single quotes", "text/html; charset='latin1'", "latin1"},
       {"a parameter whose name only ends so", "text/html; x-charset=latin1",
        ""},
       {"empty value", "text/html; charset=", ""}});
}

// ---- status and transport failures -----------------------------------------

TEST_F(HttpSessionTest, ErrorStatusIsReturnedAndRaisedByTheStatusTest) {
  struct Case {
    const char* name;
    int status;
    std::string expected;  // empty: the status test passes
  };
  const std::vector<Case> cases = {
      {"ok", 200, ""},
      {"no content", 204, ""},
      {"not found", 404,
       "404 Client Error: Not Found for url: https://www.youtube.com/status"},
      {"too many requests", 429,
       "429 Client Error: Too Many Requests for url: "
       "https://www.youtube.com/status"},
      {"internal server error", 500,
       "500 Server Error: Internal Server Error for url: "
       "https://www.youtube.com/status"},
      {"service unavailable", 503,
       "503 Server Error: Service Unavailable for url: "
       "https://www.youtube.com/status"},
  };
  HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Re-serving /status sets this case's status, with an empty body.
    youtube.serve("/status", "", "text/plain", c.status);
    const Response response = session.get("https://www.youtube.com/status");
    EXPECT_EQ(response.status_code, c.status);
    // 200 and 204 must pass the status test.
    if (c.expected.empty()) {
      EXPECT_NO_THROW(raise_for_status(response));
      continue;
    }
    try {
      raise_for_status(response);
      ADD_FAILURE() << "no exception";
    } catch (const HttpError& e) {
      EXPECT_EQ(e.what(), c.expected);
      // The error carries the numeric status as well as the text.
      EXPECT_EQ(e.status_code(), c.status);
    }
  }
}

// RawHttpServer sends the given bytes as the whole answer, so the status line can be written
// freely.
TEST(HttpSessionStatusLine, ReasonPhraseIsTakenFromTheStatusLine) {
  struct Case {
    const char* name;
    std::string status_line;
    long status;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"the server's own phrase", "HTTP/1.1 429 Slow Down", 429, "Slow Down"},
      {"no phrase: the standard one", "HTTP/1.1 404", 404, "Not Found"},
      {"blank phrase: the standard one", "HTTP/1.1 410 ", 410, "Gone"},
      {"Latin-1 phrase", "HTTP/1.1 400 Mauvaise requ\xEAte", 400,
       "Mauvaise requête"},
      {"unknown status without phrase", "HTTP/1.1 599", 599, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Content-Length 2 and Connection: close end the answer after "no".
    const RawHttpServer server(c.status_line +
                               "\r\nContent-Length: 2\r\n"
                               "Connection: close\r\n\r\nno");
    HttpSession session;
    const Response response = session.get(server.local_url("/x"));
    EXPECT_EQ(response.status_code, c.status);
    EXPECT_EQ(response.reason, c.reason);
    EXPECT_EQ(response.text, "no");
  }
  // An empty answer whose status line has no phrase.
  const RawHttpServer server("HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n");
  HttpSession session;
  const Response response = session.get(server.local_url("/gone"));
  try {
    raise_for_status(response);
    FAIL() << "no exception";
  } catch (const HttpError& e) {
    // The message falls back to the standard phrase for 404.
    EXPECT_EQ(e.what(), "404 Client Error: Not Found for url: " +
                            server.local_url("/gone"));
  }
}

// reason_of takes the whole status line and returns the phrase after the code.
TEST(StatusLine, ReasonPhraseIsReadAsText) {
  expect_each(
      &reason_of,
      {{"UTF-8 stays", "HTTP/1.1 400 Chybný požadavek", "Chybný požadavek"},
       {"control characters are dropped", "HTTP/1.1 200 O\x01K\x7F", "OK"},
       {"inner blanks stay, trailing ones go", "HTTP/1.1 404 Not  Found  ",
        "Not  Found"},
       {"HTTP/2, as curl passes it", "HTTP/2 200 ", ""},
       {"a version only", "HTTP/1.1", ""}});
}

TEST(HttpSessionTransport, RefusedConnectionThrowsTransportError) {
  HttpSession session;
  try {
    // Port 1 on the loopback address is expected to refuse the connection.
    session.get("http://127.0.0.1:1/watch?v=x");
    FAIL() << "no exception";
  } catch (const TransportError& e) {
    // A regex because curl reports the time taken, which varies.
    EXPECT_THAT(e.what(),
                MatchesRegex("cannot get http://127\\.0\\.0\\.1:1/watch\\?v=x: "
                             "Failed to connect to 127\\.0\\.0\\.1 port 1 "
                             "after [0-9]+ ms: Couldn't connect to server"));
  }
}

TEST_F(HttpSessionTest, TransportFailuresNameTheAddress) {
  LocalServer untrusted(LocalServer::Kind::untrusted_https);
  // A host routed to a server whose certificate the test CA did not sign.
  routing.add(untrusted, {"untrusted.youtube.com"});
  routing.add(youtube, {"www.example.org"});
  struct Case {
    const char* name;
    std::string url;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"certificate of an unknown authority", "https://untrusted.youtube.com/",
       "cannot get https://untrusted.youtube.com/: SSL certificate problem: "
       "unable to get local issuer certificate"},
      {"certificate for another host", "https://www.example.org/",
       "cannot get https://www.example.org/: SSL: no alternative certificate "
       "subject name matches target host name 'www.example.org'"},
      {"scheme other than http and https", "ftp://127.0.0.1:1/",
       "cannot get ftp://127.0.0.1:1/: Protocol \"ftp\" not supported or "
       "disabled in libcurl"},
  };
  HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      session.get(c.url);
      ADD_FAILURE() << "no exception";
    } catch (const TransportError& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
  }
  // TLS failed before any request line reached either server.
  EXPECT_THAT(untrusted.requests(), IsEmpty());
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// Without overrides the system's CA store applies, which does not know the
// test CA; the server itself is reached under its own address.
TEST(HttpSessionTransport, SystemCaStoreAppliesWithoutOverrides) {
  LocalServer server;
  server.serve("/", "root");
  HttpSession session;
  try {
    session.get(server.local_url("/"));
    FAIL() << "no exception";
  } catch (const TransportError& e) {
    EXPECT_EQ(e.what(), "cannot get " + server.local_url("/") +
                            ": SSL certificate problem: unable to get local "
                            "issuer certificate");
  }
  // The certificate check failed before any request.
  EXPECT_THAT(server.requests(), IsEmpty());
}

// Neither an HTTP status error nor a transport failure may show a cookie's value.
TEST_F(HttpSessionTest, FailureTextsNeverShowCookieValues) {
  HttpSession session;
  session.set_cookie("SID", "secret-value", ".youtube.com");
  youtube.serve("/denied", "", "text/plain", 403);
  const Response response = session.get("https://www.youtube.com/denied");
  try {
    raise_for_status(response);
    FAIL() << "no exception";
  } catch (const HttpError& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("secret")));
  }
  try {
    session.get("http://127.0.0.1:1/");
    FAIL() << "no exception";
  } catch (const TransportError& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr("secret")));
  }
}

// ---- bounds: an answer's size, a stalled transfer ---------------------------

// 2 MB of gzip that decode to 2 GiB of zeros, made once.
const std::string& gzip_bomb() {
  // Built on first use and kept for the process, so the compression runs once.
  static const std::string bomb = test_support::gzip_zeros(2048);
  return bomb;
}

TEST_F(HttpSessionTest, AnswerIsBoundInItsDecodedSize) {
  std::string page;
  // Just over 20,000,000 bytes, well under the 64 MiB bound of 67,108,864 bytes.
  while (page.size() < 20'000'000) {
    page += "<p>řádek " + std::to_string(page.size()) + "</p>\n";
  }
  youtube.serve("/page", page);
  youtube.serve_gzip("/page.gz", page);
  youtube.on_get("/bomb", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    // The header declares gzip, so the session decodes while reading and must stop at the bound.
    test_support::send_exactly(res, gzip_bomb(), "text/html; charset=utf-8");
  });
  struct Case {
    const char* name;
    std::string path;
    std::string failure;  // empty: the page arrives whole
  };
  const std::vector<Case> cases = {
      {"a 20 MB page", "/page", ""},
      {"a 20 MB page, gzip", "/page.gz", ""},
      {"2 MB of gzip that decode to 2 GiB", "/bomb",
       "cannot get https://www.youtube.com/bomb: answer too large (more than "
       "64 MiB)"},
  };
  HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = "https://www.youtube.com" + c.path;
    if (c.failure.empty()) {
      const Response response = session.get(url);
      EXPECT_EQ(response.text.size(), page.size());
      // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print two 20 MB strings.
      EXPECT_TRUE(response.text == page);
      continue;
    }
    try {
      session.get(url);
      ADD_FAILURE() << "no exception";
    } catch (const AnswerTooLarge& e) {
      EXPECT_EQ(e.what(), c.failure);
    }
  }
  // The session goes on after a refused answer.
  EXPECT_EQ(session.get("https://www.youtube.com/").text, "root");
}

// With the bound lowered to 1000 bytes, through the tests' overrides.
TEST_F(HttpSessionTest, AnswerBoundHoldsToTheByte) {
  // max_answer_size(1000) lowers the bound for this test's sessions.
  routing.max_answer_size(1000);
  // 1000 bytes fits exactly; 1001 is one over.
  const std::string fits(1000, 'a');
  const std::string over(1001, 'a');
  youtube.serve("/fits", fits);
  youtube.serve("/over", over);
  youtube.serve_gzip("/over.gz", over);
  youtube.redirect("/moved", "/over");
  // A POST to /over answers the same 1001 bytes.
  youtube.on_post("/over",
                  [&](const httplib::Request&, httplib::Response& res) {
                    test_support::send_exactly(res, over, "text/plain");
                  });
  // No Content-Length: the body is read up to the end of the connection.
  const RawHttpServer unsized("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                              over);
  // The common message tail; each case adds the verb and the address.
  const std::string too_large = ": answer too large (more than 1000 bytes)";
  struct Case {
    const char* name;
    std::function<Response(HttpSession&)> request;
    std::string failure;  // empty: the answer arrives whole
  };
  // Wraps a URL into a request so GET and POST cases share one table.
  const auto get = [](std::string url) {
    return [url](HttpSession& session) { return session.get(url); };
  };
  // After a redirect the message names the address actually reached, /over, not /moved.
  const std::vector<Case> cases = {
      {"exactly the bound", get("https://www.youtube.com/fits"), ""},
      {"a byte more", get("https://www.youtube.com/over"),
       "cannot get https://www.youtube.com/over" + too_large},
      {"a byte more once decoded", get("https://www.youtube.com/over.gz"),
       "cannot get https://www.youtube.com/over.gz" + too_large},
      {"a byte more after a redirect", get("https://www.youtube.com/moved"),
       "cannot get https://www.youtube.com/over" + too_large},
      {"a byte more without a length", get(unsized.local_url("/")),
       "cannot get " + unsized.local_url("/") + too_large},
      {"a byte more in answer to a post",
       [](HttpSession& session) {
         return session.post("https://www.youtube.com/over", "{}",
                             "application/json");
       },
       "cannot post https://www.youtube.com/over" + too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh session per case, so a failed transfer does not carry into the next.
    HttpSession session;
    if (c.failure.empty()) {
      EXPECT_EQ(c.request(session).text, fits);
      continue;
    }
    // A transport failure to every caller that knows only those.
    try {
      c.request(session);
      ADD_FAILURE() << "no exception";
    } catch (const TransportError& e) {
      // The failure is an AnswerTooLarge, caught through its TransportError base.
      EXPECT_NE(dynamic_cast<const AnswerTooLarge*>(&e), nullptr);
      EXPECT_EQ(e.what(), c.failure);
    }
  }
}

// A transfer that stalls fails after the low-speed time, lowered here to
// a second; one that keeps moving, however slowly, goes on past it.
TEST(HttpSessionTransport, StalledTransferFailsAndASlowOneIsRead) {
  HostRouting routing;
  // low_speed_time lowers the stall limit to 1 s for this test's sessions.
  routing.low_speed_time(std::chrono::seconds(1));
  using Then = RawHttpServer::Then;
  // Content-Length 6 promises six bytes of body.
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    Then then;
    std::string failure;  // after the address; empty: read whole
  };
  // The slow case sends six bytes at 400 ms intervals, 2.4 s in all, yet every second sees at
  // least one byte, so it never counts as stalled.
  const std::vector<Case> cases = {
      {"the head and one byte, then nothing",
       {head + "a"},
       Then::stall,
       "Operation too slow. Less than 1 bytes/sec transferred the last 1 "
       "seconds"},
      {"no answer at all",
       {""},
       Then::stall,
       "Operation too slow. Less than 1 bytes/sec transferred the last 1 "
       "seconds"},
      {"a byte every 0.4 s, for 2.4 s",
       {head, "a", "b", "c", "d", "e", "f"},
       Then::close,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends the pieces 400 ms apart, then stalls or closes as the case says.
    const RawHttpServer server(c.pieces, std::chrono::milliseconds(400),
                               c.then);
    const std::string url = server.local_url("/watch");
    HttpSession session;
    if (c.failure.empty()) {
      EXPECT_EQ(session.get(url).text, "abcdef");
      continue;
    }
    try {
      session.get(url);
      ADD_FAILURE() << "no exception";
    } catch (const TransportError& e) {
      EXPECT_EQ(e.what(), "cannot get " + url + ": " + c.failure);
    }
  }
}

// A connection that is never made fails after the connect time, lowered
// here to a second: a proxy that never answers CONNECT, and one that
// answers 200 and then says nothing (the TLS handshake waits), where no
// transfer has begun for the low-speed time to watch.
TEST(HttpSessionTransport, ConnectionNotMadeFailsAfterTheConnectTime) {
  HostRouting routing;
  // connect_time lowers the connection limit to 1 s.
  routing.connect_time(std::chrono::seconds(1));
  struct Case {
    const char* name;
    std::string answer;   // to CONNECT, then nothing more
    std::string failure;  // curl's, after the address
  };
  const std::vector<Case> cases = {
      {"a proxy that never answers CONNECT", "",
       "Proxy CONNECT aborted due to timeout"},
      {"a proxy that answers 200 and goes silent",
       "HTTP/1.1 200 Connection established\r\n\r\n", "SSL connection timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answers CONNECT with the case's text, then stays silent.
    const RawHttpServer proxy(c.answer, RawHttpServer::Then::stall);
    HttpSession session;
    session.set_proxies(
        {{"https", "http://127.0.0.1:" + std::to_string(proxy.port())}});
    // steady_clock, since the wall clock may jump.
    const auto start = std::chrono::steady_clock::now();
    try {
      session.get("https://www.youtube.com/watch?v=x");
      ADD_FAILURE() << "no exception";
    } catch (const sublimo::NoConnection& e) {
      EXPECT_EQ(e.what(),
                "cannot get https://www.youtube.com/watch?v=x: " + c.failure);
    }
    // Far below curl's own five minutes; the usual limit is 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::seconds(20));
    // The proxy saw exactly one CONNECT and nothing else.
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
  }
}

// The client's end of a connection to `port` on 127.0.0.1, as
// /proc/net/tcp lists it: its timer ("tr": 2 is TCP keep-alive on an
// open connection) and the clock ticks until the timer fires.
struct TcpTimer {
  // -1 until a matching row is found.
  int kind = -1;
  long ticks = 0;
};

std::optional<TcpTimer> client_timer(int port) {
  std::ifstream table("/proc/net/tcp");
  if (!table) return std::nullopt;
  char remote[32];
  // The remote field as the table writes it, the port in four upper-case hex digits, e.g. port
  // 8080 gives 1F90.
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, peer, state, queues, timer;
    // Columns in order: slot, local address, remote address, state, the two queues, and the timer
    // as kind:ticks.
    fields >> slot >> local >> peer >> state >> queues >> timer;
    if (peer != remote || state != "01") continue;  // 01: established
    const std::size_t colon = timer.find(':');
    if (colon == std::string::npos) continue;
    // Both parts of the timer field are hexadecimal.
    return TcpTimer{std::stoi(timer.substr(0, colon), nullptr, 16),
                    std::stol(timer.substr(colon + 1), nullptr, 16)};
  }
  return std::nullopt;
}

TEST(HttpSessionTransport, ConnectionsKeepTcpKeepAlive) {
  HostRouting routing;
  routing.low_speed_time(std::chrono::seconds(2));
  // Promises six bytes, sends one, then stalls, so the connection stays open and quiet until the 2
  // s low-speed time ends it.
  const RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\na",
                             RawHttpServer::Then::stall);
  // The get runs on another thread so this one can read the kernel's table while the transfer
  // hangs.
  auto stalled = std::async(std::launch::async, [&] {
    HttpSession session;
    return session.get(server.local_url("/"));
  });
  // Once the connection is open and quiet, before the transfer fails.
  for (int i = 0; i < 100 && server.requests().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A further 200 ms so the connection falls quiet, still before the 2 s failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Read while the connection is open; after the transfer fails it is gone from the table.
  const std::optional<TcpTimer> timer = client_timer(server.port());
  // get() rethrows the exception from the other thread and ensures the thread has ended before the
  // checks below.
  EXPECT_THROW(stalled.get(), TransportError);
  if (!std::ifstream("/proc/net/tcp")) GTEST_SKIP() << "no /proc/net/tcp";
  ASSERT_TRUE(timer.has_value()) << "no connection to port " << server.port();
  EXPECT_EQ(timer->kind, 2);
  // The first probe 30 s after the connection fell quiet.
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  // The lower bound leaves room for the time the timer has counted down while the test waited.
  EXPECT_GT(timer->ticks, 25 * ticks_per_second);
  EXPECT_LE(timer->ticks, 30 * ticks_per_second);
}

// ---- addresses and headers -------------------------------------------------

TEST_F(HttpSessionTest, CharactersThatMayNotStandInAnAddressAreEscaped) {
  struct Case {
    const char* name;
    std::string target;    // as given to the session
    std::string received;  // as the server receives it
  };
  const std::vector<Case> cases = {
      {"blank", "/api/timedtext?v=a b", "/api/timedtext?v=a%20b"},
      {"line break and header", "/api/timedtext?v=a\r\nX-Injected: 1",
       "/api/timedtext?v=a%0D%0AX-Injected:%201"},
      {"tab, NUL-free controls and DEL", "/api/timedtext?v=\t\x01\x7F",
       "/api/timedtext?v=%09%01%7F"},
      {"non-ASCII", "/api/timedtext?v=\xC3\xA9\xFF",
       "/api/timedtext?v=%C3%A9%FF"},
      {"ASCII outside the allowed set", "/api/timedtext?v=\"<>\\^`{|}",
       "/api/timedtext?v=%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"reserved and unreserved characters stay",
       "/api/timedtext?v=a-._~:/@!$&'()*+,;=[]",
       "/api/timedtext?v=a-._~:/@!$&'()*+,;=[]"},
      {"escapes stay", "/api/timedtext?v=%41%2f%zz",
       "/api/timedtext?v=%41%2f%zz"},
      {"fragment is not sent", "/api/timedtext?v=1#t=10", "/api/timedtext?v=1"},
  };
  HttpSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared each case so received holds only this case's request.
    youtube.clear_requests();
    const Response response = session.get("https://www.youtube.com" + c.target);
    const auto received = youtube.requests();
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].target, c.received);
    // A line break in the address never becomes a header of its own.
    EXPECT_FALSE(received[0].has_header("X-Injected"));
    EXPECT_EQ(response.status_code, 200);
  }
}

TEST_F(HttpSessionTest, ExtraHeadersAreSentAndCannotCarryLineBreaks) {
  const RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  HttpSession session;
  // An empty value is still sent as a header.
  session.get(server.local_url(),
              {{"Accept-Language", "en-US"}, {"X-Empty", ""}});
  const auto received = server.requests();
  ASSERT_EQ(received.size(), 1U);
  EXPECT_EQ(received[0].header("Accept-Language"), "en-US");
  EXPECT_TRUE(received[0].has_header("X-Empty"));
  EXPECT_EQ(received[0].header("X-Empty"), "");

  struct Case {
    const char* name;
    std::pair<std::string, std::string> header;
    std::string expected;
  };
  // Each message names the header, even an empty name, but never its value.
  const std::vector<Case> cases = {
      {"line break in value",
       {"Accept-Language", "en\r\nX-Injected: 1"},
       "cannot send header Accept-Language to https://www.youtube.com/: "
       "invalid name or value"},
      {"colon in name",
       {"X-A: b", "c"},
       "cannot send header X-A: b to https://www.youtube.com/: invalid name "
       "or value"},
      {"empty name",
       {"", "c"},
       "cannot send header  to https://www.youtube.com/: invalid name or "
       "value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      session.get("https://www.youtube.com/", {c.header});
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
  }
  // Refused headers stop the request before anything is sent.
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// ---- POST ------------------------------------------------------------------

TEST_F(HttpSessionTest, PostSendsTheBodyByteForByteWithItsType) {
  youtube.on_post("/echo", [](const httplib::Request& request,
                              httplib::Response& response) {
    test_support::send_exactly(response, "got " + request.body,
                               "application/json");
  });
  struct Case {
    const char* name;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"JSON", R"({"videoId":"Čeština"})"},
      {"empty", ""},
      {"NUL byte inside", std::string("a\0b", 3)},
      // curl would ask for "100 Continue" before a body this large.
      {"large", std::string(200000, 'x')},
  };
  HttpSession session;
  // The cookie must go with every POST too.
  session.set_cookie("SID", "s1d", ".youtube.com");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    const Response response =
        session.post("https://www.youtube.com/echo?v=a b", c.body,
                     "application/json", {{"Accept-Language", "en-US"}});
    EXPECT_EQ(response.status_code, 200);
    EXPECT_EQ(response.text, "got " + c.body);
    const auto received = youtube.requests();
    ASSERT_EQ(received.size(), 1U);
    EXPECT_EQ(received[0].method, "POST");
    // The blank in the query is escaped as for GET.
    EXPECT_EQ(received[0].target, "/echo?v=a%20b");
    EXPECT_EQ(received[0].body, c.body);
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("Accept-Language"), "en-US");
    // No Expect header, even for 200,000 bytes.
    EXPECT_FALSE(received[0].has_header("Expect"));
    EXPECT_THAT(received[0].cookies(), ElementsAre(Pair("SID", "s1d")));
  }
}

TEST_F(HttpSessionTest, GetAfterPostIsAGetOnTheSameConnection) {
  youtube.on_post("/", [](const httplib::Request&, httplib::Response& res) {
    test_support::send_exactly(res, "posted", "text/plain");
  });
  HttpSession session;
  EXPECT_EQ(session.get("https://www.youtube.com/").text, "root");
  EXPECT_EQ(
      session.post("https://www.youtube.com/", "{}", "application/json").text,
      "posted");
  EXPECT_EQ(session.get("https://www.youtube.com/").text, "root");

  const auto received = youtube.requests();
  ASSERT_EQ(received.size(), 3U);
  EXPECT_EQ(received[2].method, "GET");
  EXPECT_EQ(received[2].body, "");
  // Nothing of the POST carries over into the GET.
  EXPECT_FALSE(received[2].has_header("Content-Type"));
  // All three requests share one connection.
  EXPECT_EQ(youtube.tls_handshakes(), 1);
}

TEST_F(HttpSessionTest, PostRedirectedBy302Or303ContinuesWithGet) {
  for (const int status : {302, 303}) {
    SCOPED_TRACE(status);
    youtube.clear_requests();
    // The handler is replaced for each status.
    youtube.on_post("/form",
                    [status](const httplib::Request&, httplib::Response& res) {
                      res.set_redirect("/", status);
                    });
    HttpSession session;
    const Response response =
        session.post("https://www.youtube.com/form", "{}", "application/json");
    EXPECT_EQ(response.text, "root");
    EXPECT_EQ(response.url, "https://www.youtube.com/");
    const auto received = youtube.requests();
    ASSERT_EQ(received.size(), 2U);
    // The redirected request is a GET without a body.
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_EQ(received[1].body, "");
  }
}

TEST_F(HttpSessionTest, PostFailuresAreThoseOfGet) {
  HttpSession session;
  youtube.on_post("/denied", [](const httplib::Request&,
                                httplib::Response& res) { res.status = 403; });
  const Response denied =
      session.post("https://www.youtube.com/denied", "{}", "application/json");
  EXPECT_EQ(denied.status_code, 403);
  EXPECT_THROW(raise_for_status(denied), HttpError);

  try {
    // Port 1 again, refusing; the message says "post".
    session.post("http://127.0.0.1:1/player", "{}", "application/json");
    ADD_FAILURE() << "no exception";
  } catch (const TransportError& e) {
    EXPECT_THAT(e.what(),
                MatchesRegex("cannot post http://127\\.0\\.0\\.1:1/player: "
                             "Failed to connect to .*"));
  }

  // Cleared so the final check sees only what the refused requests sent.
  youtube.clear_requests();
  struct Case {
    const char* name;
    std::string content_type;
    Headers headers;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"line break in the content type",
       "application/json\r\nX-Injected: 1",
       {},
       "cannot send header Content-Type to https://www.youtube.com/: invalid "
       "name or value"},
      {"line break in a header",
       "application/json",
       {{"Accept-Language", "en\nX-Injected: 1"}},
       "cannot send header Accept-Language to https://www.youtube.com/: "
       "invalid name or value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      session.post("https://www.youtube.com/", "{}", c.content_type, c.headers);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
  }
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// An override naming a CA file that cannot be read must throw and leave the earlier overrides in
// force.
TEST_F(HttpSessionTest, UnreadableCaFileIsRefusedAndKeepsTheOverrides) {
  try {
    sublimo::detail::set_transport_overrides_for_testing(
        sublimo::detail::TransportOverrides{{}, "/no/such/ca.pem"});
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_THAT(e.what(),
                ::testing::StartsWith("cannot load CA certificates from "
                                      "/no/such/ca.pem: "));
  }
  HttpSession session;
  // The session still trusts the test CA, so the failed call changed nothing.
  EXPECT_EQ(session.get("https://www.youtube.com/").text, "root");
}

}  // namespace
