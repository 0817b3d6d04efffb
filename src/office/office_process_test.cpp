#include "office/office_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ormi {
namespace {

TEST(OfficeProcessTest, CommandLineIsPrivateAndHeadlessUnlessVisible) {
  OfficeStartOptions options;
  options.program_dir = "/opt/office/program";
  std::vector<std::string> headless =
      OfficeProcess::CommandLine(options, "file:///tmp/p", "ormi_1_ab");
  std::vector<std::string> expected = {
      "/opt/office/program/soffice.bin",
      "-env:UserInstallation=file:///tmp/p",
      "--headless",
      "--invisible",
      "--norestore",
      "--nologo",
      "--nodefault",
      "--nolockcheck",
      "--accept=pipe,name=ormi_1_ab;urp;StarOffice.ComponentContext"};
  EXPECT_EQ(headless, expected);

  options.visible = true;
  std::vector<std::string> visible = OfficeProcess::CommandLine(options, "file:///tmp/p", "x");
  EXPECT_EQ(std::count(visible.begin(), visible.end(), "--headless"), 0);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), "--invisible"), 0);
}

TEST(OfficeProcessTest, SeededProfileSkipsTheFirstStart) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ormi-seed-test-" + std::to_string(getpid()));
  std::filesystem::path program = dir / "program";
  std::filesystem::create_directories(program);
  std::ofstream(program / "versionrc") << "[Version]\r\nbuildid=40(Build:2)\r\n";
  std::ofstream(program / "bootstraprc") << "[Bootstrap]\nProductKey=LibreOffice 7.4\n";
  ASSERT_TRUE(OfficeProcess::SeedProfile((dir / "profile").string(), program.string()));

  std::stringstream settings;
  settings << std::ifstream(dir / "profile/user/registrymodifications.xcu").rdbuf();
  EXPECT_NE(settings.str().find("ooSetupInstCompleted"), std::string::npos);
  EXPECT_NE(settings.str().find("FirstStartWizardCompleted"), std::string::npos);
  EXPECT_NE(settings.str().find(
                "<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>7.4</value>"),
            std::string::npos);
  std::stringstream build_id;
  build_id << std::ifstream(dir / "profile/user/extensions/buildid").rdbuf();
  EXPECT_EQ(build_id.str(), "40(Build:2)\n");
  std::filesystem::remove_all(dir);
}

TEST(OfficeProcessTest, OfficeMemoryIsCapped) {
  // An office that writes down its limits.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ormi-cap-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path program = dir / "soffice.bin";
  std::ofstream(program) << "#!/bin/sh\ncat /proc/self/limits > \"$(dirname \"$0\")/limits.tmp\"\n"
                            "mv \"$(dirname \"$0\")/limits.tmp\" \"$(dirname \"$0\")/limits\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  OfficeStartOptions options;
  options.program_dir = dir.string();
  std::unique_ptr<OfficeProcess> office = OfficeProcess::Start(options);
  ASSERT_NE(office, nullptr);
  ASSERT_TRUE(office->WaitForExit(std::chrono::seconds(30)));
  std::ifstream limits(dir / "limits");
  std::string line, data;
  while (std::getline(limits, line)) {
    if (line.rfind("Max data size", 0) == 0) data = line;
  }
  std::istringstream fields(data.substr(std::string("Max data size").size()));
  std::uint64_t soft = 0, hard = 0;
  fields >> soft >> hard;
  EXPECT_EQ(soft, kOfficeMemoryLimit) << data;
  EXPECT_EQ(hard, kOfficeMemoryLimit) << data;
  office.reset();
  std::filesystem::remove_all(dir);
}

TEST(OfficeProcessTest, MissingOfficeDoesNotStart) {
  OfficeStartOptions options;
  options.program_dir = "/nonexistent/office/program";
  EXPECT_EQ(OfficeProcess::Start(options), nullptr);
}

}  // namespace
}  // namespace ormi
