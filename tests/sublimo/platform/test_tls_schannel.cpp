// Tests of the Windows form of the tests' CA override: the file is read
// where it is named, and a file that cannot serve fails there with the
// system's reason. (The connection through Schannel is tested end to end
// in tests/windows.)
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "http/session.hpp"
#include "http/transport_overrides.hpp"
#include "textfs/windows.hpp"

namespace {

namespace fs = std::filesystem;
using sublimo::detail::set_transport_overrides_for_testing;
using sublimo::detail::TransportOverrides;

const char CERTIFICATE[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBszCCAVmgAwIBAgIUEXAMPLE\n"
    "-----END CERTIFICATE-----\n";

class CaOverride : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    _folder = fs::temp_directory_path() /
              ("test_tls_schannel." + std::to_string(random()));
    fs::create_directories(_folder);
  }
  void TearDown() override {
    set_transport_overrides_for_testing(std::nullopt);
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }

  // Writes `content` to `name` (UTF-8) in the folder; its UTF-8 path.
  std::string write(const std::string& name, const std::string& content) {
    const fs::path file = _folder / std::u8string(name.begin(), name.end());
    std::ofstream(file, std::ios::binary) << content;
    const std::u8string path = file.u8string();
    return std::string(path.begin(), path.end());
  }

  std::string path(const std::string& name) const {
    const std::u8string text =
        (_folder / std::u8string(name.begin(), name.end())).u8string();
    return std::string(text.begin(), text.end());
  }

  fs::path _folder;
};

TEST_F(CaOverride, PemFileIsAccepted) {
  const std::string file = write("Certifikační autorita.pem", CERTIFICATE);
  EXPECT_NO_THROW(
      set_transport_overrides_for_testing(TransportOverrides{{}, file}));
}

TEST_F(CaOverride, FileThatCannotServeFailsWhereItIsNamed) {
  struct Case {
    const char* name;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"missing file", path("absent.pem"),
       textfs::windows_error_text(ERROR_FILE_NOT_FOUND)},
      {"missing folder", path("absent/ca.pem"),
       textfs::windows_error_text(ERROR_PATH_NOT_FOUND)},
      {"no certificate", write("empty.pem", "not a certificate\n"),
       "no PEM certificate in the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      set_transport_overrides_for_testing(TransportOverrides{{}, c.file});
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "cannot load CA certificates from " + c.file + ": " + c.reason);
    }
  }
}

}  // namespace
