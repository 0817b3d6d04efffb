#include "office/office_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fakes.h"
#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The whole list is compared, so order and additional arguments count too; services_url stays
// empty, which keeps -env:URE_MORE_SERVICES out.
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
  // CRLF here, LF in bootstraprc: the build id must come back without the carriage return. The
  // newline in the "40(Build:2)\n" expected at the end is the one SeedProfile adds.
  std::ofstream(program / "versionrc") << "[Version]\r\nbuildid=40(Build:2)\r\n";
  std::ofstream(program / "bootstraprc") << "[Bootstrap]\nProductKey=LibreOffice 7.4\n";
  // What a user watching needs (spelling, completion, the status bar) only
  // where there is no user.
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless);
    const std::filesystem::path profile = dir / (headless ? "headless" : "visible");
    ASSERT_TRUE(OfficeProcess::SeedProfile(profile.string(), program.string(), headless));
    std::stringstream settings;
    settings << std::ifstream(profile / "user/registrymodifications.xcu").rdbuf();
    // These fragments must match the text in SeedProfile character for character. If only that
    // text were reworded, the headless pass would fail, but the visible pass, which expects their
    // absence, would still succeed.
    for (const char* off : {"<prop oor:name=\"IsSpellAuto\" oor:op=\"fuse\"><value>false</value>",
                            "<prop oor:name=\"CollectWords\" oor:op=\"fuse\"><value>false</value>",
                            "<node oor:name=\"private:resource/statusbar/statusbar\" "
                            "oor:op=\"replace\"><prop oor:name=\"Visible\" "
                            "oor:op=\"fuse\"><value>false</value>"}) {
      EXPECT_EQ(settings.str().find(off) != std::string::npos, headless) << off;
    }
  }

  ASSERT_TRUE(OfficeProcess::SeedProfile((dir / "profile").string(), program.string(), true));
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
  // The script finds its own folder through $0, so the result lands beside it, and it renames the
  // finished copy, so a file named limits is complete once it exists.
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
  // After the name come the soft limit, the hard limit and the unit. Cutting the 13 characters of
  // the name leaves the numbers, both 2147483648 for a cap of 2ull << 30. The word "unlimited"
  // would not parse and would leave 0, which fails the comparison.
  std::istringstream fields(data.substr(std::string("Max data size").size()));
  std::uint64_t soft = 0, hard = 0;
  fields >> soft >> hard;
  EXPECT_EQ(soft, kOfficeMemoryLimit) << data;
  EXPECT_EQ(hard, kOfficeMemoryLimit) << data;
  office.reset();
  std::filesystem::remove_all(dir);
}

// Start gives up at its ProgramRunnable check, before it makes a folder or uses a process starter.
TEST(OfficeProcessTest, MissingOfficeDoesNotStart) {
  OfficeStartOptions options;
  options.program_dir = "/nonexistent/office/program";
  EXPECT_EQ(OfficeProcess::Start(options), nullptr);
}

// The private folders of this process's runs in the temporary folder.
std::vector<std::string> OwnRunFolders() {
  // The closing hyphen keeps other ids out: for process 12, "ormi-writer-12-" does not match a
  // folder of process 123.
  const std::string prefix = "ormi-writer-" + std::to_string(getpid()) + "-";
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(Utf8FromUtf16(TemporaryFolder()))) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      folders.push_back(entry.path().string());
    }
  }
  return folders;
}

TEST(OfficeProcessTest, OfficeThatNeverStartsLeavesNothing) {
  // A program folder whose office could run, on processes that never start.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ormi-never-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "soffice.bin") << "#!/bin/sh\n";
  std::filesystem::permissions(dir / "soffice.bin", std::filesystem::perms::owner_all);
  OfficeStartOptions options;
  options.program_dir = dir.string();
  testing::NeverStartingProcesses processes;
  EXPECT_EQ(OfficeProcess::Start(options, processes), nullptr);

  // One recorded start shows that Start got past the program check and the profile seeding, so
  // there was a folder to remove. ASSERT stops the test here because starts[0] is read next.
  ASSERT_EQ(processes.starts.size(), 1u);
  const ChildStart& start = processes.starts[0];
  ASSERT_FALSE(start.arguments.empty());
  EXPECT_EQ(start.arguments[0], options.program_dir + "/soffice.bin");
  EXPECT_EQ(start.memory_limit, kOfficeMemoryLimit);
  EXPECT_TRUE(start.ends_with_ormi);
  // The office's temporary files were to go into the run's own folder, which
  // went with the failed start.
  ASSERT_EQ(start.environment.size(), 1u);
  EXPECT_EQ(start.environment[0].first, "TMPDIR");
  // A failed start returns no object to ask, so the folder's path is taken from the environment it
  // passed on. The destructor of Start's local OfficeProcess removes that folder on return.
  const std::string folder = start.environment[0].second;
  EXPECT_EQ(folder.rfind(Utf8FromUtf16(TemporaryFolder()) + "/ormi-writer-", 0), 0u) << folder;
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(OwnRunFolders(), std::vector<std::string>{});
  std::filesystem::remove_all(dir);
}

TEST(ProfileOfEndedRunTest, OnlyEndedRunsAndOfficesOfOurs) {
  // The root's own name starts like a run folder's, with e2e where the process id belongs. The run
  // must be read from the last folder before /profile, and the root itself must not pass for one.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("ormi-writer-e2e-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  // A process id that surely has ended: a child reaped at once.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  // Until it is reaped, an ended child still occupies its process id.
  waitpid(ended, nullptr, 0);
  auto profile = [&](pid_t run, const std::string& random) {
    return "file://" + root.string() + "/ormi-writer-" + std::to_string(run) + "-" + random +
           "/profile";
  };
  // The folder of an ended run whose office was left running (this process
  // stands for it).
  const std::filesystem::path kept = root / ("ormi-writer-" + std::to_string(ended) + "-kept00");
  std::filesystem::create_directories(kept);
  std::ofstream(kept / "office.pid") << getpid() << "\n";
  // An ended run whose office still runs with its profile, its folder gone.
  const std::string running_profile = profile(ended, "runnin");
  pid_t office = fork();
  if (office == 0) {
    // A shell that names the profile among its words, as $0.
    execl("/bin/sh", "sh", "-c", "while :; do sleep 1; done",
          ("-env:UserInstallation=" + running_profile).c_str(), nullptr);
    _exit(127);
  }
  ASSERT_GT(office, 0);
  // Until its exec the child still has the test's own command line, so the profile argument
  // appears only after a while. The wait is bounded: 400 steps of 5 ms, about 2 seconds.
  for (int i = 0; i < 400 && !ProcessRunningWith("-env:UserInstallation=" + running_profile); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  struct Case {
    const char* what;
    std::string url;
    bool ended;
  } cases[] = {
      {"an ended run, its folder gone, under a folder named like a run's", profile(ended, "abcdef"),
       true},
      {"this run", profile(getpid(), "abcdef"), false},
      {"a run still going", profile(getppid(), "abcdef"), false},
      {"an ended run whose office was left running", "file://" + kept.string() + "/profile", false},
      {"an ended run whose office runs with the profile", running_profile, false},
      {"a user's own profile", "file:///home/mario/.config/libreoffice/4", false},
      {"below a run's profile", profile(ended, "abcdef") + "/user", false},
      {"not a run's folder", "file://" + root.string() + "/profile", false},
      {"not a file URL", "/tmp/ormi-writer-" + std::to_string(ended) + "-abcdef/profile", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.url);
    EXPECT_EQ(ProfileOfEndedRun(c.url), c.ended);
  }
  // The shell is reaped as well as killed, since a zombie keeps its process entry. The same URL
  // then turns from false to true, which shows that the running process alone had held it back.
  kill(office, SIGKILL);
  waitpid(office, nullptr, 0);
  EXPECT_TRUE(ProfileOfEndedRun(running_profile)) << "once the office has ended";
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace ormi
