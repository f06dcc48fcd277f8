// Query parameters of the service's addresses, read, added and removed as
// query parameters: after '?', joined by '&', before any fragment (a '?'
// inside the fragment starts no query).
#pragma once

#include <string>
#include <string_view>

namespace sublimo::detail {

// True when the query of `url` holds `parameter` ("exp=xpe") as written.
bool has_query_parameter(std::string_view url, std::string_view parameter);

// `url` with `name`=`value` added at the end of its query, '?' starting a
// query it lacks; the value goes in as it is.
std::string with_query_parameter(std::string_view url, std::string_view name,
                                 std::string_view value);

// `url` without every query parameter that reads `parameter` ("fmt=srv3");
// an address without it stays exactly as it is, and one whose query held
// nothing else loses its '?'.
std::string without_query_parameter(std::string_view url,
                                    std::string_view parameter);

}  // namespace sublimo::detail
