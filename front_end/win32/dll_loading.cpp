// The window's side of the DLL search order and of a failed delay load:
// the error box (front_end/delay_load_failure.* holds the hook itself,
// shared with titulky-cli).
#include "front_end/win32/dll_loading.hpp"

#include "front_end/win32/windows.hpp"

#include <exception>
#include <string>

#include "front_end/delay_load_failure.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

unsigned show_failure_box(const DelayLoadFailure& failure) noexcept {
  std::wstring text = L"Program nemůže načíst systémovou knihovnu.";
  try {
    text = widen(described(failure, "\n\n"));
  } catch (const std::exception&) {
    // Out of memory: the text without the name still says what happened.
  }
  MessageBoxW(nullptr, text.c_str(), L"YouTube Titulky do SRT",
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  return failure.error != 0 ? failure.error : 1;
}

}  // namespace

void load_dlls_from_system32_only() { restrict_dll_loading(&show_failure_box); }

}  // namespace front_end::win32
