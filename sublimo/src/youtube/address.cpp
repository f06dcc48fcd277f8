// Query parameters of addresses, by splitting an address into the part
// before its query, the query and the fragment.
#include "youtube/address.hpp"

#include <algorithm>
#include <optional>
#include <vector>

namespace sublimo::detail {

namespace {

// An address in three parts: up to its query, the query (without '?'),
// and the fragment (with '#').
struct AddressParts {
  std::string_view base;
  std::optional<std::string_view> query;  // none: no '?'
  std::string_view fragment;
};

// Example: "v?a=1#f?x" gives base "v", query "a=1" and fragment "#f?x"; with no '#', find's npos
// is clamped to the size, leaving the fragment empty.
AddressParts address_parts(std::string_view url) {
  const std::size_t hash = std::min(url.find('#'), url.size());
  const std::string_view before_fragment = url.substr(0, hash);
  AddressParts parts{before_fragment, std::nullopt, url.substr(hash)};
  const std::size_t question = before_fragment.find('?');
  if (question != std::string_view::npos) {
    parts.base = before_fragment.substr(0, question);
    parts.query = before_fragment.substr(question + 1);
  }
  return parts;
}

// The query's parameters, "name=value" each, as written.
std::vector<std::string_view> query_parameters(std::string_view query) {
  std::vector<std::string_view> parameters;
  // An empty query yields no parameters, "a&&b" yields "a", "" and "b", and a trailing '&' adds no
  // empty last entry because the loop ends on the empty rest.
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    parameters.push_back(query.substr(0, amp));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return parameters;
}

}  // namespace

bool has_query_parameter(std::string_view url, std::string_view parameter) {
  const std::vector<std::string_view> parameters =
      query_parameters(address_parts(url).query.value_or(""));
  // Whole entries are compared, so "exp=xpe" does not match "exp=xpe2" or a bare "exp".
  return std::find(parameters.begin(), parameters.end(), parameter) !=
         parameters.end();
}

std::string with_query_parameter(std::string_view url, std::string_view name,
                                 std::string_view value) {
  const AddressParts parts = address_parts(url);
  std::string result(parts.base);
  result += '?';
  // Examples: "v?a=1" becomes "v?a=1&tlang=de", both "v?" and "v" become "v?tlang=de", and
  // "v?a=1&" gets no second '&'.
  if (parts.query && !parts.query->empty()) {
    result += *parts.query;
    if (!parts.query->ends_with('&')) result += '&';
  }
  result += name;
  result += '=';
  result += value;
  result += parts.fragment;
  return result;
}

std::string without_query_parameter(std::string_view url,
                                    std::string_view parameter) {
  const AddressParts parts = address_parts(url);
  std::vector<std::string_view> kept =
      query_parameters(parts.query.value_or(""));
  // std::erase returns the count removed; when it is zero the address comes back unchanged,
  // fragment and all.
  if (std::erase(kept, parameter) == 0) return std::string(url);
  std::string result(parts.base);
  // Example: "v?fmt=srv3&a=1#x" becomes "v?a=1#x", and "v?fmt=srv3" becomes plain "v".
  for (std::size_t i = 0; i < kept.size(); ++i) {
    result += i == 0 ? '?' : '&';
    result += kept[i];
  }
  result += parts.fragment;
  return result;
}

}  // namespace sublimo::detail
