// libcurl opened at run time (Linux): a library that cannot be loaded
// gives CurlLibraryMissing, every time. The probe runs in a mount
// namespace of its own in which libcurl's file is /dev/null, so nothing
// outside that process changes; where the system allows no such namespace
// the test is skipped.
#include <dlfcn.h>
#include <link.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct PipeCloser {
  void operator()(std::FILE* pipe) const noexcept { ::pclose(pipe); }
};

// Runs `command` through the shell; its output (both streams) and whether
// it exited with 0.
std::pair<std::string, bool> run(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"cannot start " + command, false};
  std::string output;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    output.append(buffer.data(), got);
  }
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The file the loader opens for libcurl.so.4, links followed.
std::string curl_file() {
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return "";
  link_map* map = nullptr;
  std::string file;
  if (::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(map->l_name, nullptr), &std::free);
    if (real) file = real.get();
  }
  ::dlclose(library);
  return file;
}

TEST(CurlLibrary, UnloadableLibraryIsCurlLibraryMissingEveryTime) {
  const std::string library = curl_file();
  ASSERT_FALSE(library.empty()) << "libcurl.so.4 not found here";
  // A user namespace (-r) lets any user mount inside it.
  const std::string in_namespace = "unshare -r -m sh -c ";
  if (!run(in_namespace + "'mount --bind /dev/null \"$0\"' " + library)
           .second) {
    GTEST_SKIP() << "no mount namespace for this user here";
  }
  const auto [output, ok] =
      run(in_namespace + "'mount --bind /dev/null \"$0\" && exec \"$1\"' " +
          library + " " + CURL_LIBRARY_PROBE);
  EXPECT_TRUE(ok) << output;
  const std::string line =
      "CurlLibraryMissing: cannot load libcurl\\.so\\.4: "
      "[^\n]*libcurl\\.so\\.4: "
      "file too short\n";
  EXPECT_THAT(output, ::testing::MatchesRegex(line + line));
}

}  // namespace
