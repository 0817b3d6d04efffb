/*
 * Tests the process starter with real shells: scripts write what they see, or the id of a
 * background helper, into a folder of the test, and the test reads it back. Ends of processes that
 * are not the test's own children are polled for with a bound. The last test covers the lookup of
 * local sockets from platform/process.h.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process.h"

namespace ormi {
namespace {

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run in parallel out of one another's
    // folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("ormi-child-test-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // /bin/sh running `script`, with `word` as its $0.
  static ChildStart Shell(const std::string& script, const std::string& word = "sh") {
    ChildStart start;
    start.arguments = {"/bin/sh", "-c", script, word};
    return start;
  }
  std::string Read(const std::string& name) {
    std::stringstream content;
    content << std::ifstream(folder_ / name).rdbuf();
    return content.str();
  }
  // Waits until the file `name` in the folder has a whole line.
  std::string WaitForLine(const std::string& name) {
    // 2000 rounds of 5 ms: gives up after about 10 seconds with an empty string.
    for (int i = 0; i < 2000; ++i) {
      const std::string content = Read(name);
      // The closing newline shows that echo has written the whole line; without it a half-written
      // number could be read.
      if (!content.empty() && content.back() == '\n') return content;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
  }

  std::filesystem::path folder_;
};

TEST_F(ChildProcessTest, StartsInItsOwnGroupFolderAndEnvironment) {
  // The fifth field of /proc/<pid>/stat is the process group. The result is written under another
  // name and then renamed, so "seen" never exists half-written.
  ChildStart start = Shell(
      "read pid comm state ppid group rest < /proc/$$/stat; "
      "echo \"$(pwd)|$ORMI_CHILD_TEST|$HOME|$group\" > seen.tmp; mv seen.tmp seen");
  start.working_folder = folder_.string();
  // One variable is new and HOME normally exists already, so both adding and replacing are
  // covered.
  start.environment = {{"ORMI_CHILD_TEST", "valore"}, {"HOME", "/altrove"}};
  std::unique_ptr<ChildProcess> child = SystemProcesses().Start(start);
  ASSERT_NE(child, nullptr);
  ASSERT_TRUE(child->WaitFor(std::chrono::seconds(30)));
  EXPECT_TRUE(child->ExitedCleanly());
  EXPECT_FALSE(child->Running());
  // The group the shell saw must equal the child's process id, which shows that it leads a group
  // of its own.
  EXPECT_EQ(Read("seen"),
            folder_.string() + "|valore|/altrove|" + std::to_string(child->Id()) + "\n");
}

TEST_F(ChildProcessTest, OnlyASuccessfulEndIsClean) {
  struct Case {
    const char* script;
    // The three ends are success, a non-zero exit code and death by a signal; the shell kills
    // itself through $$.
    bool clean;
  } cases[] = {{"exit 0", true}, {"exit 3", false}, {"kill -9 $$", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::unique_ptr<ChildProcess> child = SystemProcesses().Start(Shell(c.script));
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->WaitFor(std::chrono::seconds(30)));
    EXPECT_EQ(child->ExitedCleanly(), c.clean);
  }
}

TEST_F(ChildProcessTest, KillGroupEndsTheProgramAndItsHelpers) {
  const std::string word = "ormi-child-test-" + std::to_string(getpid());
  // The shell starts a sleep in the background, writes its id from $! and stays in wait, so leader
  // and helper both run until the kill. The word becomes the shell's $0 and thus part of its
  // command line, where it can be searched for.
  std::unique_ptr<ChildProcess> child = SystemProcesses().Start(
      Shell("sleep 60 & echo $! > " + (folder_ / "helper").string() + "; wait", word));
  ASSERT_NE(child, nullptr);
  // A timeout gives an empty string, which atoll turns into 0; the next check then stops the test.
  const ProcessId helper = std::atoll(WaitForLine("helper").c_str());
  ASSERT_GT(helper, 0);
  EXPECT_FALSE(child->WaitFor(std::chrono::milliseconds(20)));
  EXPECT_TRUE(child->Running());
  EXPECT_TRUE(ProcessAlive(helper));
  EXPECT_TRUE(ProcessRunningWith(word));
  // KillGroup also reaps the leader, so the checks on the child hold at once, without polling.
  child->KillGroup();
  EXPECT_FALSE(child->Running());
  EXPECT_FALSE(child->ExitedCleanly());
  EXPECT_FALSE(ProcessRunningWith(word));
  // The helper is the shell's child, not this process's: another process reaps it, at a time the
  // test cannot control. Polls for up to 2 seconds.
  for (int i = 0; i < 400 && ProcessAlive(helper); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(ProcessAlive(helper));
}

// A fatal signal ends the program's group, then goes on to the handler the
// process had before (a sanitizer's, which reports the fault, or a caller's).
TEST_F(ChildProcessTest, AFatalSignalEndsTheGroupThenReachesTheHandlerBefore) {
  // Each death test runs in a new process, whose first start installs the
  // hooks over the handler it has then.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // That process runs this test afresh: it writes into this test's folder.
  setenv("ORMI_CHILD_TEST_FOLDER", folder_.c_str(), 0);
  // setenv was told not to overwrite, so the new process, which inherits the variable, gets the
  // first process's folder here, while its own folder_ carries another process id.
  const std::filesystem::path folder = std::getenv("ORMI_CHILD_TEST_FOLDER");
  for (int signal_number : {SIGSEGV, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    const std::filesystem::path helper = folder / ("helper-" + std::to_string(signal_number));
    // The earlier handler must be in place before Start, which saves it when installing the hooks.
    // Exit code 42 can come only from that handler; 1 would mean that raise() returned.
    EXPECT_EXIT(
        {
          if (folder_ != folder) std::filesystem::remove_all(folder_);
          struct sigaction before {};
          before.sa_handler = [](int) { _exit(42); };
          sigaction(signal_number, &before, nullptr);
          std::unique_ptr<ChildProcess> child = SystemProcesses().Start(
              Shell("sleep 60 & echo $! > " + helper.string() + ".tmp; mv " + helper.string() +
                    ".tmp " + helper.string() + "; wait"));
          for (int i = 0; i < 2000 && !std::filesystem::exists(helper); ++i) {
            // The signal waits until the helper's id is on disk, since the outer process needs it
            // afterwards. The rename makes the file appear complete.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
          raise(signal_number);
          _exit(1);
        },
        ::testing::ExitedWithCode(42), "");
    std::stringstream content;
    content << std::ifstream(helper).rdbuf();
    const ProcessId pid = std::atoll(content.str().c_str());
    ASSERT_GT(pid, 0);
    // The helper would sleep for 60 seconds; gone within 2, it was ended with the group.
    for (int i = 0; i < 400 && ProcessAlive(pid); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(ProcessAlive(pid));
  }
  unsetenv("ORMI_CHILD_TEST_FOLDER");
}

TEST_F(ChildProcessTest, OnlyRunnableProgramsStart) {
  // A file made by ofstream has no execute permission, so this one is refused in spite of its
  // script line.
  std::ofstream(folder_ / "plain") << "#!/bin/sh\n";
  struct Case {
    std::string path;
    bool runnable;
  } cases[] = {{"/bin/sh", true},
               {folder_.string(), false},
               {(folder_ / "missing").string(), false},
               {(folder_ / "plain").string(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ProgramRunnable(c.path), c.runnable);
    ChildStart start;
    start.arguments = {c.path};
    // The shell that does start reads the null device as its input and ends by itself; its handle
    // is dropped at once.
    EXPECT_EQ(SystemProcesses().Start(start) != nullptr, c.runnable);
  }
}

TEST_F(ChildProcessTest, LocalSocketsAreListedWithTheirHolder) {
  // The process id in the prefix keeps sockets of other test runs out of the lists.
  const std::string prefix = "/tmp/ormi-socket-test-" + std::to_string(getpid());
  const std::string path = prefix + "-a";
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(socket_fd, 1), 0);
  EXPECT_EQ(BoundLocalSockets(prefix), std::vector<std::string>{path});
  EXPECT_EQ(LocalSocketsHeldBy(ThisProcessId(), prefix), std::vector<std::string>{path});
  // The parent does not hold the socket, so the list must really depend on the process asked
  // about.
  EXPECT_EQ(LocalSocketsHeldBy(getppid(), prefix), std::vector<std::string>{});
  close(socket_fd);
  // Closing the socket is enough to take it off the list, although its file stays until the unlink
  // below.
  EXPECT_EQ(BoundLocalSockets(prefix), std::vector<std::string>{});
  unlink(path.c_str());
}

}  // namespace
}  // namespace ormi
