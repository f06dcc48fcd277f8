// Requests to the video service and their status test.
#include "youtube/request.hpp"

#include "sublimo/errors.hpp"

namespace sublimo::detail {

const Response& _raise_http_errors(const Response& response,
                                   const std::string& video_id) {
  try {
    raise_for_status(response);
  } catch (const HttpError& http_error) {
    throw YouTubeRequestFailed(video_id, http_error);
  }
  return response;
}

Response _request(HttpSession& http_client, const std::string& url,
                  const std::string& video_id) {
  static const Headers REQUEST_HEADERS = {{"Accept-Language", "en-US"}};
  Response response = http_client.get(url, REQUEST_HEADERS);
  _raise_http_errors(response, video_id);
  return response;
}

}  // namespace sublimo::detail
