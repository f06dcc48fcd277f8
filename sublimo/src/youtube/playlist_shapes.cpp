// The shapes the playlist reader reads through. Where the reader passes
// over a value of the wrong type (it looks members up only in objects,
// null counting as absent), the value need not be kept; where a type
// decides a failure (a title that is not a string), it is kept, emptied of
// what does not count.
#include "youtube/playlist_shapes.hpp"

#include <string>
#include <string_view>

namespace sublimo::detail {

using nlohmann::json;

namespace {

using Keep = JsonShape::Keep;
using Sequence = JsonShape::Sequence;

const json* non_null_member(const json* value, const char* key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto found = value->find(key);
  if (found == value->end() || found->is_null()) return nullptr;
  return &*found;
}

// ---- continuation endpoints ------------------------------------------------
// Each object or array inside an endpoint is cut down, once read, to a
// stand-in with the same deciding token: {"continuationCommand": {"token":
// T}} (in an array for an array), or nothing when none decides. The value
// of a continuationCommand keeps its own token, which its parent reads.

// A stand-in for a value of `type` whose deciding token is `token`.
json decided_by(json token, bool as_array) {
  json command = json::object(
      {{"continuationCommand", json::object({{"token", std::move(token)}})}});
  return as_array ? json::array({std::move(command)}) : command;
}

bool finish_endpoint(json& value, std::string_view) {
  const json* token = deciding_continuation_token(&value);
  if (token == nullptr) return false;
  value = decided_by(*token, value.is_array());
  return true;
}

// A token that is an object or an array fails as one: it stays one.
bool finish_token(json& value, std::string_view name) {
  if (!finish_endpoint(value, name)) value = json(value.type());
  return true;
}

bool finish_command(json& value, std::string_view name) {
  if (const json* token = non_null_member(&value, "token")) {
    value = json::object({{"token", json(*token)}});
    return true;
  }
  return finish_endpoint(value, name);
}

extern const JsonShape ENDPOINT;
extern const JsonShape COMMAND;
extern const JsonShape TOKEN;
constexpr JsonField ENDPOINT_FIELDS[] = {{"continuationCommand", &COMMAND},
                                         {"token", &TOKEN}};
const JsonShape ENDPOINT{
    Keep::by_finish, ENDPOINT_FIELDS,      &ENDPOINT,
    &ENDPOINT,       Sequence::first_kept, finish_endpoint};
const JsonShape COMMAND{Keep::by_finish, ENDPOINT_FIELDS,      &ENDPOINT,
                        &ENDPOINT,       Sequence::first_kept, finish_command};
const JsonShape TOKEN{
    Keep::by_finish,      ENDPOINT_FIELDS, &ENDPOINT, &ENDPOINT,
    Sequence::first_kept, finish_token,    true};

// ---- texts and videos ------------------------------------------------------

// Kept as it is; an object or array emptied, as only its type counts.
constexpr JsonShape LEAF{};

constexpr JsonField RUN_FIELDS[] = {{"text", &LEAF}};
constexpr JsonShape RUN{Keep::always, RUN_FIELDS};
constexpr JsonShape RUNS{Keep::always, {}, nullptr, &RUN, Sequence::text_runs};
constexpr JsonField TEXT_FIELDS[] = {{"simpleText", &LEAF}, {"runs", &RUNS}};
constexpr JsonShape TEXT{Keep::when_filled, TEXT_FIELDS};

constexpr JsonField INDEX_FIELDS[] = {{"simpleText", &LEAF}};
constexpr JsonShape INDEX{Keep::when_filled, INDEX_FIELDS};
constexpr JsonField VIDEO_FIELDS[] = {{"videoId", &LEAF},
                                      {"title", &TEXT},
                                      {"index", &INDEX},
                                      {"isPlayable", &LEAF}};
constexpr JsonShape VIDEO{Keep::always, VIDEO_FIELDS};

constexpr JsonField MORE_FIELDS[] = {{"continuationEndpoint", &ENDPOINT}};
constexpr JsonShape MORE{Keep::when_filled, MORE_FIELDS};

constexpr JsonField ITEM_FIELDS[] = {{"playlistVideoRenderer", &VIDEO},
                                     {"continuationItemRenderer", &MORE}};
constexpr JsonShape ITEM{Keep::when_filled, ITEM_FIELDS};
constexpr JsonShape ITEMS{
    Keep::always, {}, nullptr, &ITEM, Sequence::up_to_non_object};

// A shape that keeps one member, `field`, and drops itself when it holds
// nothing: a step on the way to what the reader wants.
#define STEP(NAME, field, shape)                          \
  constexpr JsonField NAME##_FIELDS[] = {{field, shape}}; \
  constexpr JsonShape NAME { Keep::when_filled, NAME##_FIELDS }
// An array whose elements are `shape`, dropped when none is kept.
#define STEPS(NAME, shape) \
  constexpr JsonShape NAME { Keep::when_filled, {}, nullptr, shape }

// ---- the page --------------------------------------------------------------

// The list counts wherever it is not null, whatever it holds.
constexpr JsonField LIST_FIELDS[] = {{"contents", &ITEMS}};
constexpr JsonShape LIST{Keep::always, LIST_FIELDS};
STEP(SECTION_ITEM, "playlistVideoListRenderer", &LIST);
STEPS(SECTION_ITEMS, &SECTION_ITEM);
STEP(ITEM_SECTION, "contents", &SECTION_ITEMS);
STEP(SECTION, "itemSectionRenderer", &ITEM_SECTION);
STEPS(SECTIONS, &SECTION);
STEP(SECTION_LIST, "contents", &SECTIONS);
STEP(TAB_CONTENT, "sectionListRenderer", &SECTION_LIST);
STEP(TAB_RENDERER, "content", &TAB_CONTENT);
STEP(TAB, "tabRenderer", &TAB_RENDERER);
STEPS(TABS, &TAB);
STEP(BROWSE, "tabs", &TABS);
STEP(CONTENTS, "twoColumnBrowseResultsRenderer", &BROWSE);

// An alert's renderer of either kind stops the search for the other.
constexpr JsonField ALERT_RENDERER_FIELDS[] = {{"type", &LEAF},
                                               {"text", &TEXT}};
constexpr JsonShape ALERT_RENDERER{Keep::always, ALERT_RENDERER_FIELDS};
constexpr JsonField ALERT_FIELDS[] = {
    {"alertRenderer", &ALERT_RENDERER},
    {"alertWithButtonRenderer", &ALERT_RENDERER}};
constexpr JsonShape ALERT{Keep::when_filled, ALERT_FIELDS};
STEPS(ALERTS, &ALERT);

// A metadata or header renderer tells that the page is a playlist's,
// whatever it holds.
constexpr JsonField METADATA_RENDERER_FIELDS[] = {{"title", &LEAF}};
constexpr JsonShape METADATA_RENDERER{Keep::always, METADATA_RENDERER_FIELDS};
STEP(METADATA, "playlistMetadataRenderer", &METADATA_RENDERER);
constexpr JsonField OLD_HEADER_FIELDS[] = {{"title", &TEXT}};
constexpr JsonShape OLD_HEADER{Keep::always, OLD_HEADER_FIELDS};
constexpr JsonField NEW_HEADER_FIELDS[] = {{"pageTitle", &LEAF}};
constexpr JsonShape NEW_HEADER{Keep::always, NEW_HEADER_FIELDS};
constexpr JsonField HEADER_FIELDS[] = {{"playlistHeaderRenderer", &OLD_HEADER},
                                       {"pageHeaderRenderer", &NEW_HEADER}};
constexpr JsonShape HEADER{Keep::when_filled, HEADER_FIELDS};

constexpr JsonField PAGE_FIELDS[] = {{"contents", &CONTENTS},
                                     {"alerts", &ALERTS},
                                     {"metadata", &METADATA},
                                     {"header", &HEADER}};

// ---- the browse service's answer -------------------------------------------

// A command counts wherever it is not null, whatever it holds.
constexpr JsonField COMMAND_FIELDS[] = {{"continuationItems", &ITEMS}};
constexpr JsonShape ITEMS_COMMAND{Keep::always, COMMAND_FIELDS};
constexpr JsonField ACTION_FIELDS[] = {
    {"appendContinuationItemsAction", &ITEMS_COMMAND},
    {"reloadContinuationItemsCommand", &ITEMS_COMMAND}};
constexpr JsonShape ACTION{Keep::when_filled, ACTION_FIELDS};
constexpr JsonShape ACTIONS{Keep::always, {}, nullptr, &ACTION};
constexpr JsonField ANSWER_FIELDS[] = {{"onResponseReceivedActions", &ACTIONS}};

#undef STEP
#undef STEPS

}  // namespace

const JsonShape PLAYLIST_PAGE_SHAPE{Keep::always, PAGE_FIELDS};
const JsonShape CONTINUATION_ANSWER_SHAPE{Keep::always, ANSWER_FIELDS};

const json* deciding_continuation_token(const json* endpoint) {
  if (endpoint == nullptr || !endpoint->is_structured()) return nullptr;
  if (const json* token = non_null_member(
          non_null_member(endpoint, "continuationCommand"), "token")) {
    if (token->is_string() && token->get_ref<const std::string&>().empty()) {
      return nullptr;
    }
    return token;
  }
  for (const json& inner : *endpoint) {
    if (const json* token = deciding_continuation_token(&inner)) return token;
  }
  return nullptr;
}

}  // namespace sublimo::detail
