// The service's JSON read with a bound on nesting: a hostile page or player
// answer nested 200,000 levels deep is refused as malformed, on a worker
// thread with the platform's default stack as the window's worker has,
// while what stays within the bound reads and copies as before.
#include "youtube/json.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "sublimo/transcripts.hpp"
#include "youtube/player.hpp"
#include "youtube/watch_page.hpp"

namespace {

using nlohmann::json;
using sublimo::detail::MAX_JSON_DEPTH;

const std::string VIDEO_ID = "abcdefghijk";

// Gives text nested to the given depth, 2 * levels bytes long, such as "[[[]]]" for 3.
std::string nested_arrays(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// A watch page whose caption description holds `value` beside its tracks:
// the description itself takes two levels.
std::string page_holding(const std::string& value) {
  // The JSON object ends before ";</script>", so the reader has to stop at its closing brace.
  return R"(<script>var r = {"playabilityStatus":{"status":"OK"},"captions":)"
         R"({"playerCaptionsTracklistRenderer":{"captionTracks":[],"x":)" +
         value + R"(}},"videoDetails":{}};</script>)";
}

// A player answer with `value` under its renderer, three levels down.
std::string answer_holding(const std::string& value) {
  return R"({"playabilityStatus":{"status":"OK"},"captions":)"
         R"({"playerCaptionsTracklistRenderer":{"captionTracks":[],"x":)" +
         value + "}}}";
}

// Runs `work` on a new thread, whose stack is the platform's default (8 MiB
// on Linux, 2 MiB for a MinGW program), and hands back what it threw.
template <typename Work>
std::exception_ptr on_worker(Work work) {
  // An exception may not leave a std::thread's function, or std::terminate is called, so it is
  // caught inside and carried out as an exception_ptr. join makes that write visible before
  // failure is returned.
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  worker.join();
  return failure;
}

void expect_refused(const std::exception_ptr& failure) {
  // ASSERT_TRUE returns only from this helper. A refusal must be a json::parse_error whose text
  // names the bound; any other std::exception is reported as unexpected.
  ASSERT_TRUE(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const json::parse_error& error) {
    EXPECT_NE(std::string(error.what())
                  .find("nesting deeper than " +
                        std::to_string(MAX_JSON_DEPTH) + " levels"),
              std::string::npos)
        << error.what();
  } catch (const std::exception& other) {
    ADD_FAILURE() << "unexpected failure: " << other.what();
  }
}

TEST(ServiceJsonNesting, HostileNestingIsRefusedOnBothRoads) {
  // 200,000 levels, far above the bound, are sent down both roads: a watch page and a player
  // answer.
  const std::string deep = nested_arrays(200'000);
  expect_refused(on_worker([&] {
    sublimo::detail::extract_captions_json(page_holding(deep), VIDEO_ID);
  }));
  expect_refused(on_worker(
      [&] { sublimo::detail::read_player_answer(answer_holding(deep)); }));
}

// At the bound, the value plus the levels above it total MAX_JSON_DEPTH, call it D: D - 2 levels
// are read in a page and D - 3 in an answer. The copy and the catalogue built from that
// description must not fail either. One level more, D - 1 and D - 2, is refused at the end of the
// test.
TEST(ServiceJsonNesting, NestingUpToTheBoundReadsBuildsAndCopies) {
  // Two levels of the description above the value; three in an answer.
  const std::exception_ptr failure = on_worker([] {
    const json description = sublimo::detail::extract_captions_json(
        page_holding(nested_arrays(MAX_JSON_DEPTH - 2)), VIDEO_ID);
    const json copy = description;
    EXPECT_EQ(copy, description);
    sublimo::TranscriptList::build(nullptr, VIDEO_ID, description);

    const sublimo::detail::PlayerAnswer answer =
        sublimo::detail::read_player_answer(
            answer_holding(nested_arrays(MAX_JSON_DEPTH - 3)));
    ASSERT_TRUE(answer.captions);
    EXPECT_EQ(answer.captions->at("x"),
              json::parse(nested_arrays(MAX_JSON_DEPTH - 3)));
  });
  // failure is empty only when nothing inside the lambda threw.
  EXPECT_FALSE(failure);

  expect_refused(on_worker([] {
    sublimo::detail::extract_captions_json(
        page_holding(nested_arrays(MAX_JSON_DEPTH - 1)), VIDEO_ID);
  }));
  expect_refused(on_worker([] {
    sublimo::detail::read_player_answer(
        answer_holding(nested_arrays(MAX_JSON_DEPTH - 2)));
  }));
}

TEST(ServiceJsonNesting, DepthCountsArraysAndObjectsOutsideStrings) {
  // i runs from 0 to D inclusive, so D + 1 objects open and D + 1 braces close them, one level
  // past the bound.
  const std::string too_deep_objects = [] {
    std::string text;
    for (std::size_t i = 0; i <= MAX_JSON_DEPTH; ++i) text += R"({"a":)";
    text += "1";
    return text + std::string(MAX_JSON_DEPTH + 1, '}');
  }();
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const std::string brackets(MAX_JSON_DEPTH + 10, '[');
  // Only brackets outside strings count. D + 10 brackets inside a string are read, even after an
  // escaped quote, but after an escaped backslash the next quote ends the string and the brackets
  // open real levels. Two sibling arrays, each D - 1 deep inside one array, reach D, not 2D - 1.
  const Case cases[] = {
      {"objects past the bound", too_deep_objects, true},
      {"mixed, at the bound",
       "{\"a\":" + nested_arrays(MAX_JSON_DEPTH - 1) + "}", false},
      {"brackets inside a string", "[\"" + brackets + "\"]", false},
      {"after an escaped quote", "[\"\\\"" + brackets + "\"]", false},
      {"after an escaped backslash", "[\"\\\\\"," + brackets, true},
      {"siblings do not add up",
       "[" + nested_arrays(MAX_JSON_DEPTH - 1) + "," +
           nested_arrays(MAX_JSON_DEPTH - 1) + "]",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      sublimo::detail::parse_service_json(c.text);
      // Any json::parse_error is taken as a refusal in this loop, not only the one naming the
      // bound.
      EXPECT_FALSE(c.refused);
    } catch (const json::parse_error& error) {
      EXPECT_TRUE(c.refused) << error.what();
    }
  }
}

TEST(ServiceJsonNesting, RefusalNamesWhereTheTooDeepLevelOpens) {
  try {
    sublimo::detail::parse_service_json(" " +
                                        nested_arrays(MAX_JSON_DEPTH + 1));
    ADD_FAILURE() << "no failure";
  } catch (const json::parse_error& error) {
    // Worked number: with one leading space, byte 1 is the space and byte k + 1 is the k-th '['.
    // So the (D + 1)-th bracket, the first level past the bound, is byte D + 2, counting bytes
    // from 1.
    EXPECT_EQ(error.byte, MAX_JSON_DEPTH + 2);
    EXPECT_EQ(std::string(error.what()),
              "[json.exception.parse_error.101] parse error at byte " +
                  std::to_string(MAX_JSON_DEPTH + 2) +
                  ": nesting deeper than " + std::to_string(MAX_JSON_DEPTH) +
                  " levels");
  }
}

}  // namespace

// ---- JSON embedded in a page ------------------------------------------------

TEST(LeadingServiceJson, TheFirstValueIsReadAndWhatFollowsIgnored) {
  struct Case {
    const char* name;
    std::string text;
    json expected;
  };
  // parse_leading_service_json reads the first object or array after leading white space and stops
  // at its end, so later text, even unbalanced brackets, is ignored. Braces and brackets inside
  // strings and keys, and escaped quotes, do not end it.
  const Case cases[] = {
      {"object before a script's end", R"({"a":[1,{"b":"}"}]};</script>)",
       json::parse(R"({"a":[1,{"b":"}"}]})")},
      {"white space before", " \n\t{\"a\":1} {\"b\":2}", {{"a", 1}}},
      {"array", "[1,[2]]]]", json::parse("[1,[2]]")},
      {"escaped quote and backslash in a string", R"({"a":"\"}\\"} x)",
       json::parse(R"({"a":"\"}\\"})")},
      {"brackets in a key", R"({"}]":1}])", json::parse(R"({"}]":1})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::parse_leading_service_json(c.text), c.expected);
  }
}

TEST(LeadingServiceJson, WhatDoesNotReadIsTheParseError) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Anything but white space before the first bracket gives "expected an object or an array" at
  // its 1-based byte: 3 for "  x{}", and byte 1 for empty text. Broken JSON inside gives the json
  // library's own syntax error, with line and column.
  const Case cases[] = {
      {"no bracket first", "  x{}",
       "[json.exception.parse_error.101] parse error at byte 3: expected an "
       "object or an array"},
      {"a string first", R"("{}")",
       "[json.exception.parse_error.101] parse error at byte 1: expected an "
       "object or an array"},
      {"empty", "",
       "[json.exception.parse_error.101] parse error at byte 1: expected an "
       "object or an array"},
      {"unclosed", R"({"a":[1,2)",
       "[json.exception.parse_error.101] parse error at line 1, column 10: "
       "syntax error while parsing array - unexpected end of input; expected "
       "']'"},
      {"broken inside", R"({"a":x};)",
       "[json.exception.parse_error.101] parse error at line 1, column 6: "
       "syntax error while parsing value - invalid literal; last read: "
       "'\"a\":x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      sublimo::detail::parse_leading_service_json(c.text);
      ADD_FAILURE() << "no failure";
    } catch (const json::parse_error& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
  // The depth bound holds on this road too, checked on a worker thread with the default stack
  // size.
  expect_refused(on_worker([] {
    sublimo::detail::parse_leading_service_json(nested_arrays(200'000) +
                                                ";</script>");
  }));
}

TEST(LeadingObjectString, OnlyTheTopLevelMemberIsTakenAndNothingAfterIt) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
  };
  const std::string deep = nested_arrays(200'000);
  const Case cases[] = {
      {"plain", R"({"videoId":"x","title":"Dnešní díl"})", "Dnešní díl"},
      {"escapes decoded",
       R"({"title":"Tom \u0026 \"Jerry\"\n\ud83d\ude00 \/ \\"})",
       "Tom & \"Jerry\"\n😀 / \\"},
      {"white space before", " \n{\"title\":\"a\"}", "a"},
      {"broken after the member", R"({"title":"a","x":nonsense)", "a"},
      {"nested too deep after the member", R"({"title":"a","x":)" + deep, "a"},
      {"nested member skipped",
       R"({"thumbnail":{"title":"inner"},"title":"outer"})", "outer"},
      {"member of another kind, then a string",
       R"({"title":{"runs":[]},"title":"later"})", "later"},
      {"no such member", R"({"videoId":"x"} {"title":"next"})", std::nullopt},
      {"not a string", R"({"title":5})", std::nullopt},
      {"broken before the member", R"({"x":nonsense,"title":"a"})",
       std::nullopt},
      {"nested too deep before the member", R"({"x":)" + deep, std::nullopt},
      {"an array", R"([{"title":"a"}])", std::nullopt},
      {"a string", R"("title")", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::leading_object_string(c.text, "title"),
              c.expected);
  }
}
