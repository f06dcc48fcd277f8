// Requests to the video service on behalf of one video or playlist, and
// the status test that turns an HTTP error status into YouTubeRequestFailed.
#pragma once

#include <string>

#include "http/session.hpp"
#include "sublimo/errors.hpp"

namespace sublimo::detail {

using Subject = CouldNotRetrieveTranscript::Subject;

// The service's one header of our own on every request.
inline const Headers REQUEST_HEADERS = {{"Accept-Language", "en-US"}};

// Returns `response` itself, or throws YouTubeRequestFailed (concerning
// `id`, a video's or a playlist's) for an error status; transport failures
// never reach here.
const Response& _raise_http_errors(const Response& response,
                                   const std::string& id,
                                   Subject subject = Subject::video);

// One request to the video service on behalf of `id` (a watch page, a
// timed-text document, a playlist's page): GET with REQUEST_HEADERS, then
// the status test.
Response _request(HttpSession& http_client, const std::string& url,
                  const std::string& id, Subject subject = Subject::video);

}  // namespace sublimo::detail
