#include "office/office_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ormi {
namespace {

namespace fs = std::filesystem;

// A folder with offices laid out as installs lay them out, built on disk.
class OfficeLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ormi-office-location-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // A program folder with the office's program and bootstrap file, and the
  // `soffice` starter beside them.
  std::string MakeProgramDir(const std::string& relative) {
    fs::path dir = root_ / relative;
    fs::create_directories(dir);
    for (const char* program : {"soffice.bin", "soffice"}) {
      std::ofstream(dir / program) << "#!/bin/sh\n";
      fs::permissions(dir / program, fs::perms::owner_all);
    }
    std::ofstream(dir / "fundamentalrc") << "[Bootstrap]\n";
    return dir.string();
  }
  std::string MakeFolder(const std::string& relative) {
    fs::create_directories(root_ / relative);
    return (root_ / relative).string();
  }

  fs::path root_;
};

TEST_F(OfficeLocationTest, SofficeOnPathIsFollowedToItsRealProgramFolder) {
  std::string real = MakeProgramDir("elsewhere/lo/program");
  // The office's folder itself reached through a folder symlink, and its
  // starter through a file symlink in a PATH folder, as distributions do.
  fs::create_directory_symlink(root_ / "elsewhere/lo", root_ / "lo-link");
  std::string bin = MakeFolder("bin");
  fs::create_symlink(root_ / "lo-link/program/soffice", root_ / "bin/soffice");
  std::string empty = MakeFolder("empty");
  EXPECT_EQ(FindOfficeProgramDirIn(empty + "::" + bin, {}), fs::canonical(real).string());
}

TEST_F(OfficeLocationTest, InstallFoldersWhenPathHasNoOffice) {
  std::string installed = MakeProgramDir("opt/libreoffice/program");
  // A soffice on PATH that is not an office's (a wrapper script elsewhere).
  std::string bin = MakeFolder("bin");
  std::ofstream(root_ / "bin/soffice") << "#!/bin/sh\n";
  fs::permissions(root_ / "bin/soffice", fs::perms::owner_all);
  std::string half = MakeFolder("half/program");  // no soffice.bin
  std::ofstream(root_ / "half/program/fundamentalrc") << "[Bootstrap]\n";

  struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> install_dirs;
    std::string expected;
  } cases[] = {
      {"wrapper on PATH, then install folders", bin, {half, installed}, installed},
      {"no PATH", "", {(root_ / "missing").string(), installed}, installed},
      {"nothing anywhere", bin, {half, (root_ / "missing").string()}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected = c.expected.empty() ? "" : fs::canonical(c.expected).string();
    EXPECT_EQ(FindOfficeProgramDirIn(c.path, c.install_dirs), expected);
  }
}

TEST_F(OfficeLocationTest, VersionFromTheBootstrapFiles) {
  std::string dir = MakeProgramDir("lo/program");
  std::ofstream(dir + "/bootstraprc") << "[Bootstrap]\r\nProductKey=LibreOffice 7.4\r\n";
  std::ofstream(dir + "/versionrc") << "[Version]\nbuildid=40(Build:2)\n";
  EXPECT_EQ(OfficeVersion(dir), "7.4");
  EXPECT_EQ(OfficeBuildId(dir), "40(Build:2)");
  std::ofstream(dir + "/bootstraprc") << "[Bootstrap]\nProductKey=Office\n";
  EXPECT_EQ(OfficeVersion(dir), "");
}

}  // namespace
}  // namespace ormi
