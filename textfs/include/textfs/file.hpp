// Opening files by UTF-8 names. Linux takes the bytes of a name as they
// are; Windows reads a narrow name in the ANSI code page, so there the name
// goes to _wfopen in UTF-16 (in the \\?\ form when the full path is too
// long for the plain one), and a failure carries the system's own error.
// Also: which names Windows refuses for a file, and the platform's parts
// of replacing a file whole (a new file beside it, renamed over it).
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace sublimo::detail {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file named `path` (UTF-8) with an fopen `mode` ("w" is text
// mode: each "\n" written becomes CR LF on Windows). On failure returns
// null and sets `error` to why: errno on Linux; on Windows the system's
// error code in windows_category() (its text is the system's), or errno
// when the C library refused the call itself. Missing files compare equal
// to std::errc::no_such_file_or_directory on both.
FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error);

// Appends everything left in `file` to `content`, in large reads. False
// when a read fails (errno then says why); what was read stays appended.
bool read_rest(std::FILE* file, std::string& content);

// `path` (UTF-8) as a std::filesystem::path.
std::filesystem::path file_path(const std::string& path);

// True when Windows would not write a file by the name `path` (UTF-8) as
// its user means it. In its last part (after the last backslash or slash, and
// after a drive's "C:\" at the start): a reserved device name (CON, PRN,
// AUX, NUL, COM1-COM9, LPT1-LPT9, and COM or LPT with a superscript 1, 2 or
// 3), in any case, alone or with any extension; a character of
// < > : " | ? * or a control character; a dot or a space at the end. Such
// a name goes to a device (NUL.srt writes nowhere), is refused, or is
// silently changed. The same text rules on every platform, so they can be
// tested anywhere.
bool windows_refuses_file_name(std::string_view path);

// True when this platform cannot write a file named `path` (UTF-8) as its
// user means it: windows_refuses_file_name on Windows; never on Linux,
// where those names are ordinary names.
bool is_refused_file_name(std::string_view path);

// ---- replacing a file whole ------------------------------------------------
// A writer that must never leave half a file where a whole one was writes
// a new file beside the target and renames it over the target once the
// new one is complete. Every name here is UTF-8; every failure is given as
// open_file gives it (errno on Linux, the system's code on Windows).

// What a name stands for, symbolic links followed.
enum class FileKind {
  missing,  // nothing by that name yet (its folder may be missing too)
  regular,  // a regular file
  other,    // a folder, a device, a FIFO, ...; a name without a last part
            // ("", "x/"); or a name that cannot be examined
};

struct FileTarget {
  FileKind kind;
  // What to replace: for a symbolic link, the file it leads to (which may
  // be missing), so that the link stays a link; otherwise the name itself.
  std::string path;
};

// What `path` names. On Windows, names it refuses
// (windows_refuses_file_name) and names that are not valid UTF-8 count as
// `other`, so that opening them gives the system's reason.
FileTarget examine_file(const std::string& path);

// Whether the existing file `path` may be opened for writing, asked
// without opening or changing it; false with `error` set to why not (a
// read-only file: permission denied).
bool may_write_file(const std::string& path, std::error_code& error);

// Creates a new file in the folder of `beside` under a short name of its
// own (".titulky-1a2b3c4d.tmp", whatever the length of `beside`'s name),
// exclusively (O_EXCL, CREATE_NEW: never an existing file), and opens it
// for writing with the fopen `mode`; sets `created` to its name. On Linux
// it gets the permission bits of `beside` when that is a file. On failure
// returns null and sets `error`.
FilePtr create_file_beside(const std::string& beside, const char* mode,
                           std::string& created, std::error_code& error);

// Renames the file `from` over `to` in one step (rename; MoveFileExW with
// MOVEFILE_REPLACE_EXISTING): `to` holds either its old content or the new
// one, never a mixture. False with `error` set when it fails.
bool replace_file(const std::string& from, const std::string& to,
                  std::error_code& error);

// Removes the file `path`. A failure is not reported: callers remove
// their own new file while they report a failure of their own.
void remove_file(const std::string& path) noexcept;

// The last part of a new file's name: ".titulky-" and 8 random hex digits,
// ".tmp". For create_file_beside on each platform.
std::string new_file_name();

// How this platform's paths read: Windows takes a backslash as a
// separator as well as "/", and compares file names without regard to
// case.
#ifdef _WIN32
inline constexpr bool BACKSLASH_SEPARATES = true;
inline constexpr bool FILE_NAMES_IGNORE_CASE = true;
inline constexpr char PREFERRED_SEPARATOR = '\\';
#else
inline constexpr bool BACKSLASH_SEPARATES = false;
inline constexpr bool FILE_NAMES_IGNORE_CASE = false;
inline constexpr char PREFERRED_SEPARATOR = '/';
#endif

#ifdef _WIN32
// `path` as the system opens it: a full path of MAX_PATH (260) characters
// or more in the \\?\ form (\\?\UNC\ for a share), made from the full
// path; shorter ones as they are. Windows only.
std::wstring system_path(const std::wstring& path);
#endif

}  // namespace sublimo::detail
