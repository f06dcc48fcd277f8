// What the playlist reader keeps of the service's JSON: the paths to the
// list, its videos, the title and the alerts, and of a continuation
// endpoint only what decides its token. The reader finds in what is kept
// exactly what it would find in the whole value, failures included.
#pragma once

#include <nlohmann/json.hpp>

#include "youtube/json_shape.hpp"

namespace sublimo::detail {

// The ytInitialData of a playlist's page.
extern const JsonShape PLAYLIST_PAGE_SHAPE;
// An answer of the browse service to a continuation request.
extern const JsonShape CONTINUATION_ANSWER_SHAPE;

// The token that decides a continuation endpoint: that of its own
// continuationCommand (when it has one that is not null), else the first
// one found among the values inside it, in order, each searched the same
// way. None when the deciding token is an empty string, or there is none.
// Not necessarily a string: the caller's conversion fails for another.
const nlohmann::json* deciding_continuation_token(
    const nlohmann::json* endpoint);

}  // namespace sublimo::detail
