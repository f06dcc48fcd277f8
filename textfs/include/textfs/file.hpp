// Opening files by UTF-8 names. Linux takes the bytes of a name as they
// are; Windows reads a narrow name in the ANSI code page, so there the name
// goes to _wfopen in UTF-16 (in the \\?\ form when the full path is too
// long for the plain one), and a failure carries the system's own error.
// Also: which names Windows refuses for a file, and the platform's parts
// of replacing a file whole (a new file beside it, renamed over it).
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace textfs {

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

// `name` (UTF-8) in the form in which this platform's file systems compare
// the names of one folder: on Windows upper-cased by the system's own
// table, as NTFS compares names (Unicode simple case folding: "úvod" and
// "ÚVOD" are one file); on Linux the name itself, byte for byte. Names
// with equal keys are one file.
std::string file_name_key(std::string_view name);

// Which file `path` (UTF-8) names, symbolic links followed: equal texts
// for two names of one file (its device or volume and its file number),
// empty when there is no such file.
std::string file_identity(const std::string& path);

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

// What `path` names. On Linux a symbolic link planted in a shared folder
// (is_planted_link) is refused with std::system_error ("cannot open file
// x: Permission denied"). On Windows, names it refuses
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

// Whether `name` (a last part) is one new_file_name() makes.
bool is_new_file_name(std::string_view name);

// How long a new file may stay before it counts as left behind by a
// writer that was killed (a power cut, kill -9).
inline constexpr std::chrono::hours STALE_AFTER{24};

// Removes from `folder` (empty, or ending in a separator) the new files
// (is_new_file_name) of this user last written more than STALE_AFTER ago.
// Failures are not reported. Looks at each folder once per process;
// create_file_beside calls it.
void remove_stale_new_files(const std::string& folder);

// Removes the new files being written at this moment (made by
// create_file_beside, not yet renamed or removed), for a handler that is
// about to let the process end: the second Ctrl+C on Windows, whose
// default handler ends the process without a signal. Async-signal-safe.
void remove_new_files_now() noexcept;

// Whether the file `path` belongs to the user running the program (on
// Windows: always, the folder's permissions decide).
bool is_own_file(const std::string& path);

// Where a symbolic link lies, for the decision whether to follow it.
struct LinkPlace {
  bool folder_sticky;              // only owners may delete or rename
  bool folder_writable_by_others;  // world-writable, as /tmp
  unsigned folder_owner;
  unsigned link_owner;
  unsigned user;  // the effective user, who would follow it
};

// True for a link another user planted in a shared folder (sticky and
// writable by all, as /tmp): owned neither by the user nor by the folder's
// owner. The kernel's protected_symlinks refuses to follow such a link for
// a plain open; examine_file refuses it too (std::system_error, "cannot
// open file x: Permission denied"), never renaming onto its target.
bool is_planted_link(const LinkPlace& place);

// A signal that ends the program (SIGTERM, SIGHUP, the Ctrl+C that ends
// it; on Windows the console's close, log-off and shut-down events) first
// removes the new files create_file_beside made and that were not yet
// renamed or removed. For tests: `hook` runs in replace_file before the
// rename.
void set_before_replace_for_testing(void (*hook)());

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

}  // namespace textfs
