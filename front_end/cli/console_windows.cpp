// The console seam on Windows: the command line in UTF-16, WriteConsoleW
// of wide text to a console and UTF-8 bytes to a pipe or file, the
// console's size, ReadConsoleW for an answer, and the console's control
// handler for Ctrl+C.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>

#include "front_end/cli/console.hpp"
#include "front_end/cli/console_chunks.hpp"
#include "front_end/delay_load_failure.hpp"
#include "textfs/file.hpp"
#include "textfs/windows.hpp"

namespace front_end::cli {

namespace {

std::atomic<bool> interrupt_seen{false};
std::atomic<bool> notice_on_terminal{false};
// The thread that called catch_interrupts, and whether it waits on the
// list's pipe: a read of a pipe does not return for Ctrl+C by itself, so
// the handler cancels it. Only then: a cancelled write could cut a file.
// The handle lives as long as the process.
std::atomic<HANDLE> main_thread{nullptr};
std::atomic<bool> reading_list{false};

constexpr wchar_t NOTICE[] =
    L"Přerušeno: rozpracovaná videa se dokončí, další se nezačnou. Dalším "
    L"Ctrl+C program ukončíte ihned.\r\n";

HANDLE handle_of(Stream stream) {
  return ::GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE
                                                 : STD_ERROR_HANDLE);
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

void write_bytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (::WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 ||
        written == 0) {
      return;  // nowhere left to tell it (see the header)
    }
    bytes.remove_prefix(written);
  }
}

void write_wide(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(chunk_length(text));
    if (::WriteConsoleW(handle, text.data(), chunk, &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

// Runs on a thread the system starts for the event.
BOOL WINAPI on_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second one goes to the default handler, which ends the process:
  // the files being written go first.
  if (interrupt_seen.exchange(true)) {
    textfs::remove_new_files_now();
    return FALSE;
  }
  if (reading_list.load() && main_thread.load() != nullptr) {
    ::CancelSynchronousIo(main_thread.load());
  }
  const HANDLE error = handle_of(Stream::error);
  if (is_console(error)) {
    write_wide(error, notice_on_terminal.load() ? L"\r\n" : L"");
    write_wide(error, NOTICE);
  } else {
    write_bytes(error, textfs::to_utf8(NOTICE));
  }
  return TRUE;
}

// A system DLL the network needs cannot be loaded: a line on standard
// error, and the status of a failure.
unsigned say_delay_load_failure(const DelayLoadFailure& failure) noexcept {
  try {
    write_text(Stream::error, "titulky-cli: " + described(failure, " ") + "\n");
  } catch (const std::exception&) {
    write_text(Stream::error,
               "titulky-cli: Program nemůže načíst systémovou knihovnu.\n");
  }
  return 1;
}

struct LocalFreer {
  void operator()(wchar_t** arguments) const noexcept {
    ::LocalFree(arguments);
  }
};

}  // namespace

std::vector<std::string> program_arguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> wide(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide) {
    throw std::system_error(static_cast<int>(::GetLastError()),
                            textfs::windows_category(),
                            "cannot read the command line");
  }
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) {
    result.push_back(textfs::to_utf8(wide.get()[i]));
  }
  return result;
}

void load_dlls_from_system32_only() {
  restrict_dll_loading(&say_delay_load_failure);
}

bool is_terminal(Stream stream) { return is_console(handle_of(stream)); }

bool input_is_terminal() {
  return is_console(::GetStdHandle(STD_INPUT_HANDLE));
}

std::size_t terminal_width() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(handle_of(Stream::error), &info) != 0) {
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return static_cast<std::size_t>(width);
  }
  return 80;
}

void write_text(Stream stream, std::string_view text) {
  const HANDLE handle = handle_of(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (!is_console(handle)) {
    write_bytes(handle, text);
    return;
  }
  // A console shows UTF-16 whatever its code page; its line ends are
  // CR LF.
  std::wstring wide;
  for (const wchar_t c : textfs::to_utf16(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  write_wide(handle, wide);
}

std::optional<std::string> read_answer() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring line;
  if (is_console(input)) {
    wchar_t buffer[256];
    DWORD got = 0;
    if (::ReadConsoleW(input, buffer, 256, &got, nullptr) == 0 ||
        interrupted()) {
      return std::nullopt;
    }
    line.assign(buffer, got);
  } else {
    std::string bytes;
    char c = 0;
    DWORD got = 0;
    bool ended = false;
    while (true) {
      if (::ReadFile(input, &c, 1, &got, nullptr) == 0 || got == 0) {
        ended = true;
        break;
      }
      if (c == '\n') break;
      bytes += c;
    }
    if (ended && bytes.empty()) return std::nullopt;
    return bytes;
  }
  while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) {
    line.pop_back();
  }
  return textfs::to_utf8(line);
}

std::string read_list(const std::string& name, std::size_t limit) {
  std::string bytes;
  char buffer[65536];
  if (name != "-") {
    // A file does not keep a read waiting; its name may be long or not
    // in the ANSI code page, which open_file takes care of.
    std::error_code error;
    const textfs::FilePtr file = textfs::open_file(name, "rb", error);
    if (!file) throw ListUnreadable(true, error);
    while (bytes.size() <= limit && !interrupted()) {
      const std::size_t got = std::fread(
          buffer, 1, std::min(sizeof buffer, limit + 1 - bytes.size()),
          file.get());
      bytes.append(buffer, got);
      if (got == 0) {
        if (std::ferror(file.get())) {
          throw ListUnreadable(false, {errno, std::generic_category()});
        }
        break;
      }
    }
    return bytes;
  }
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  reading_list.store(true);
  struct Reading {
    ~Reading() { reading_list.store(false); }
  } reading;
  while (bytes.size() <= limit && !interrupted()) {
    DWORD got = 0;
    const DWORD wanted =
        static_cast<DWORD>(std::min(sizeof buffer, limit + 1 - bytes.size()));
    if (::ReadFile(input, buffer, wanted, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      // The writer closed its end of the pipe: the end of the input.
      if (error == ERROR_BROKEN_PIPE) break;
      // Ctrl+C cancelled the read (on_control).
      if (error == ERROR_OPERATION_ABORTED && interrupted()) break;
      throw ListUnreadable(
          false, {static_cast<int>(error), textfs::windows_category()});
    }
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  return bytes;
}

void catch_interrupts(bool terminal) {
  notice_on_terminal.store(terminal);
  HANDLE thread = nullptr;
  if (main_thread.load() == nullptr &&
      ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(),
                        ::GetCurrentProcess(), &thread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) != 0) {
    main_thread.store(thread);
  }
  if (::SetConsoleCtrlHandler(on_control, TRUE) == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()),
                            textfs::windows_category(), "cannot catch Ctrl+C");
  }
}

bool interrupted() { return interrupt_seen.load(); }

}  // namespace front_end::cli
