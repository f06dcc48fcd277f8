// libcurl's C handles and the helpers of checked curl calls.
#include "platform/curl_handles.hpp"

#include <new>

namespace sublimo::detail {

EasyHandle new_easy_handle() {
  EasyHandle handle(curl_library().easy_init());
  if (!handle) throw std::runtime_error("cannot create a curl handle");
  return handle;
}

void append(Slist& list, const std::string& line) {
  curl_slist* head = curl_library().slist_append(list.get(), line.c_str());
  if (head == nullptr) throw std::bad_alloc();
  static_cast<void>(list.release());  // `head` now owns the old nodes too
  list.reset(head);
}

std::string option_name(CURLoption option) {
  const curl_easyoption* known = curl_library().easy_option_by_id(option);
  return known != nullptr ? std::string("CURLOPT_") + known->name
                          : "curl option " + std::to_string(option);
}

}  // namespace sublimo::detail
