// Files by UTF-8 names: the names Windows refuses (checked as text on every
// platform, enforced on Windows only) and paths longer than Windows' plain
// limit of 260 characters.
#include "textfs/file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using sublimo::detail::file_path;
using sublimo::detail::is_refused_file_name;
using sublimo::detail::open_file;
using sublimo::detail::windows_refuses_file_name;

TEST(FileNames, WhatWindowsRefuses) {
  struct Case {
    const char* name;
    std::string path;
    bool refused;
  };
  const Case cases[] = {
      {"device", "NUL", true},
      {"device with an extension", "nul.txt", true},
      {"device in another case", "Com1.srt", true},
      {"last printer port", "LPT9", true},
      {"console with two extensions", "CON.tar.srt", true},
      {"device with blanks before the dot", "aux  .srt", true},
      {"superscript port", "COM\u00b9.srt", true},
      {"device in a folder", "C:\\Users\\x\\prn.srt", true},
      {"device after a slash", "titulky/NUL.srt", true},
      {"device after a drive", "D:/nul.srt", true},
      {"drive without a separator", "C:a.srt", true},
      {"question mark", "a?b.srt", true},
      {"colon after the drive", "a:b.srt", true},
      {"each refused character", "a<b>c\"d|e*f.srt", true},
      {"control character", "a\tb.srt", true},
      {"final dot", "konec.", true},
      {"final space", "konec ", true},
      {"full path", "C:\\Users\\x\\a.srt", false},
      {"forward slashes", "C:/Users/x/a.srt", false},
      {"Czech name", "Přednáška č. 3.srt", false},
      {"device name inside a longer name", "console.srt", false},
      {"COM10", "COM10.srt", false},
      {"COM0", "COM0.srt", false},
      {"device name as a folder", "NUL\\a.srt", false},
      {"refused character in a folder", "a?b\\c.srt", false},
      {"dot in the middle", "a.b.srt", false},
      {"leading space", " a.srt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windows_refuses_file_name(c.path), c.refused);
#ifdef _WIN32
    EXPECT_EQ(is_refused_file_name(c.path), c.refused);
#else
    EXPECT_FALSE(is_refused_file_name(c.path));
#endif
  }
}

TEST(FilePaths, LongPathIsWrittenAndRead) {
  const auto stamp =
      std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("titulky-long-" + std::to_string(stamp));
  std::string folder = base.string();
  // Past 260 characters in all, in folders of at most 60 characters each.
  while (folder.size() < 280) folder += "/" + std::string(60, 'd');
  const std::string path = folder + "/titulky s dlouhou cestou.srt";
  ASSERT_GT(path.size(), 300U);

  std::error_code error;
  std::filesystem::create_directories(file_path(folder), error);
  ASSERT_FALSE(error) << error.message();
  {
    const sublimo::detail::FilePtr file = open_file(path, "w", error);
    ASSERT_TRUE(file) << error.message();
    ASSERT_GE(std::fputs("1\n", file.get()), 0);
  }
  {
    const sublimo::detail::FilePtr file = open_file(path, "rb", error);
    ASSERT_TRUE(file) << error.message();
    char text[8] = {};
    const std::size_t read = std::fread(text, 1, sizeof text, file.get());
#ifdef _WIN32
    EXPECT_EQ(std::string(text, read), "1\r\n");
#else
    EXPECT_EQ(std::string(text, read), "1\n");
#endif
  }
  std::filesystem::remove_all(file_path(base.string()), error);
}

#ifdef _WIN32
// Wine opens long paths in either form; Windows needs the \\?\ one, so the
// form itself is checked here.
TEST(FilePaths, LongPathsTakeTheExtendedForm) {
  const std::wstring folder = L"C:\\" + std::wstring(260, L'd');
  struct Case {
    const char* name;
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {"short stays", L"C:\\x\\a.srt", L"C:\\x\\a.srt"},
      {"short relative stays", L"a.srt", L"a.srt"},
      {"long", folder + L"\\a.srt", L"\\\\?\\" + folder + L"\\a.srt"},
      {"long, with slashes and dots", folder + L"/x/../a.srt",
       L"\\\\?\\" + folder + L"\\a.srt"},
      {"long share", L"\\\\server\\share\\" + std::wstring(250, L's'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L's')},
      {"already extended", L"\\\\?\\" + folder, L"\\\\?\\" + folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::system_path(c.path), c.expected);
  }
}
#endif

}  // namespace
