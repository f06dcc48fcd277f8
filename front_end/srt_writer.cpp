// The subtitle file writer: a composed file put in place of the old one
// whole, or not at all.
#include "front_end/srt_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#ifdef __unix__
#include <sys/resource.h>
#endif

#include "textfs/file.hpp"

namespace front_end {

namespace {

using File = textfs::FilePtr;

[[noreturn]] void throw_file_error(int error, const char* what,
                                   const std::string& path) {
  // Some C libraries leave errno unset on a failed stream operation.
  if (error == 0) error = EIO;
  throw std::system_error(error, std::generic_category(),
                          std::string(what) + " file " + path);
}

[[noreturn]] void throw_open_error(std::error_code error,
                                   const std::string& path) {
  if (!error) error.assign(EIO, std::generic_category());
  throw std::system_error(error, "cannot open file " + path);
}

// Created or truncated, in text mode, so "\n" becomes the platform's line
// ending.
File open_for_writing(const std::string& path) {
  std::error_code error;
  File file = textfs::open_file(path, "w", error);
  if (!file) throw_open_error(error, path);
  return file;
}

// Writes `bytes` to `output` and closes it; failures name `path`, the
// file the caller writes. One write of the whole file, which stdio hands
// to the system in large pieces.
void write_bytes(std::string_view bytes, File output, const std::string& path) {
  std::FILE* const file = output.get();
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw_file_error(errno, "cannot write", path);
  }
  // Buffered bytes reach the file only here; their failure is the
  // caller's to hear about, unlike the close in FileCloser on unwinding.
  errno = 0;
  if (std::fflush(file) != 0) {
    throw_file_error(errno, "cannot write", path);
  }
  errno = 0;
  if (std::fclose(output.release()) != 0) {
    throw_file_error(errno, "cannot close", path);
  }
}

// The file itself, truncated and written: for what cannot be replaced by
// renaming (a device, a FIFO, a folder's name, which fails as it always
// did) and where only the file itself may be written. The whole file is
// composed before, so that only a failure of the writing itself (a full
// disk) can leave a regular file cut short.
void write_in_place(std::string_view bytes, const std::string& path) {
  write_bytes(bytes, open_for_writing(path), path);
}

// Refuses, before the old file is truncated, a file larger than the
// process may write (ulimit -f): written in place, it would be cut.
void check_size_limit(std::string_view bytes, const std::string& path) {
#ifdef __unix__
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY && bytes.size() > limit.rlim_cur) {
    throw_file_error(EFBIG, "cannot write", path);
  }
#else
  static_cast<void>(bytes);
  static_cast<void>(path);
#endif
}

// A regular file written in place: the old one stays as it was unless the
// new bytes fit the process's limit.
void replace_in_place(std::string_view bytes, const std::string& path) {
  check_size_limit(bytes, path);
  write_in_place(bytes, path);
}

// A refusal that writing the file in place may not meet: the folder's
// (no new file may be made there, none renamed there) or another
// program's hold on the name (Windows).
bool is_refusal(const std::error_code& error) {
  return error == std::errc::permission_denied ||
         error == std::errc::operation_not_permitted;
}

}  // namespace

void write_subtitles(const std::vector<sublimo::TranscriptEntry>& transcript,
                     const std::string& output_filename,
                     SubtitleFormat format) {
  // A name with a NUL byte would silently name a shorter one.
  if (output_filename.find('\0') != std::string::npos) {
    throw_file_error(EINVAL, "cannot open", output_filename);
  }
  // Composed first: a time that cannot be written fails before any file
  // is touched.
  const std::string bytes = format_subtitles(transcript, format);
  const textfs::FileTarget target = textfs::examine_file(output_filename);
  if (target.kind == textfs::FileKind::other) {
    write_in_place(bytes, output_filename);
    return;
  }
  const bool exists = target.kind == textfs::FileKind::regular;
  std::error_code error;
  // A read-only file stays refused: renaming would replace it anyway.
  if (exists && !textfs::may_write_file(target.path, error)) {
    throw_open_error(error, output_filename);
  }
  std::string written;
  File file = textfs::create_file_beside(target.path, "w", written, error);
  if (!file) {
    if (exists && is_refusal(error)) {
      replace_in_place(bytes, output_filename);
      return;
    }
    throw_open_error(error, output_filename);
  }
  try {
    write_bytes(bytes, std::move(file), output_filename);
  } catch (...) {
    // The stream is closed by now; the old file was never touched.
    textfs::remove_file(written);
    throw;
  }
  if (!textfs::replace_file(written, target.path, error)) {
    textfs::remove_file(written);
    if (exists && is_refusal(error)) {
      replace_in_place(bytes, output_filename);
      return;
    }
    throw std::system_error(error, "cannot write file " + output_filename);
  }
}

void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename) {
  write_subtitles(transcript, output_filename, SubtitleFormat::srt);
}

}  // namespace front_end
