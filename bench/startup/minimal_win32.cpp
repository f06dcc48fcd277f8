// The floor of the Win32 start-up measurement: the least a window like
// titulky.exe's needs (a class, a window, one edit, one button). CMake
// builds it exactly as titulky.exe: same toolchain, static runtime,
// definitions, and the same manifest and resources, so that common
// controls 6 and DPI awareness cost it what they cost the program.
#include <windows.h>

#include <commctrl.h>

namespace {

constexpr const wchar_t* CLASS_NAME = L"TitulkyMinimalWindow";
constexpr const wchar_t* TITLE = L"Minimal Win32 window";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam,
                             LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // Common controls 6, which the manifest asks for, want this call.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = CLASS_NAME;
  if (RegisterClassExW(&window_class) == 0) return 1;

  const HWND window = CreateWindowExW(0, CLASS_NAME, TITLE, WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, CW_USEDEFAULT, 400, 150,
                                      nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  // Children belong to the window, which destroys them with itself.
  CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10,
                  360, 23, window, nullptr, instance, nullptr);
  CreateWindowExW(0, WC_BUTTONW, L"OK",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 45,
                  75, 23, window, nullptr, instance, nullptr);
  ShowWindow(window, show_command);
  UpdateWindow(window);

  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
