// Requests to the video service and their status test.
#include "youtube/request.hpp"

namespace sublimo::detail {

const Response& _raise_http_errors(const Response& response,
                                   const std::string& id, Subject subject) {
  try {
    raise_for_status(response);
  } catch (const HttpError& http_error) {
    // The HttpError is wrapped so the failure names the video or playlist `id` and its subject,
    // rather than only the status.
    throw YouTubeRequestFailed(id, http_error, subject);
  }
  return response;
}

Response _request(HttpSession& http_client, const std::string& url,
                  const std::string& id, Subject subject) {
  Response response = http_client.get(url, REQUEST_HEADERS);
  // The status test runs before the response is returned, so callers never read an error page's
  // body as content.
  _raise_http_errors(response, id, subject);
  return response;
}

}  // namespace sublimo::detail
