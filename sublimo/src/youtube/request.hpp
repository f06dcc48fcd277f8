// Requests to the video service on behalf of one video, and the status test
// that turns an HTTP error status into YouTubeRequestFailed.
#pragma once

#include <string>

#include "http/session.hpp"

namespace sublimo::detail {

// Returns `response` itself, or throws YouTubeRequestFailed for an error
// status; transport failures never reach here.
const Response& _raise_http_errors(const Response& response,
                                   const std::string& video_id);

// One request to the video service on behalf of `video_id` (a watch page
// or a timed-text document): GET with the service's one header of our own,
// "Accept-Language: en-US", then the status test.
Response _request(HttpSession& http_client, const std::string& url,
                  const std::string& video_id);

}  // namespace sublimo::detail
