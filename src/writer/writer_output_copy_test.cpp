/*
 * Runs the two removal functions on real files in a temporary folder and checks which files go and
 * which stay. Each test holds a table of cases, writes each case's file and compares its existence
 * afterwards with the expected outcome. The first test calls the function once per case over a
 * single lock path; the second creates all its files, then makes one call for them together.
 * Process ids come from real processes, since the outcome depends on which ones are alive.
 */
#include "writer/writer_output_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace ormi {
namespace {

std::string HostName() {
  // Zeroed and one byte longer than the size passed on, so the name stays terminated even when it
  // is cut short.
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST(RemoveStaleOfficeLockTest, OnlyLocksOfEndedOrmiRunsGo) {
  // The runs' temporary folder named as a run's private folder begins.
  char dir[] = "/tmp/ormi-writer-e2e-lock-XXXXXX";
  // mkdtemp writes the real name over the X's, so paths may be built from dir only after this.
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string document = std::string(dir) + "/uscita.odt";
  const std::string lock = std::string(dir) + "/.~lock.uscita.odt#";
  // A process id that surely has ended: a child reaped at once.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  // Until it is reaped, an exited child keeps its process id and could still pass for a running
  // process.
  waitpid(ended, nullptr, 0);
  const std::string host = HostName();
  const std::string user = ThisUserName();
  auto profile = [&](pid_t pid) {
    return "file://" + std::string(dir) + "/ormi-writer-" + std::to_string(pid) + "-abcdef/profile";
  };
  struct Case {
    const char* name;
    // Split at commas up to the semicolon: the user is field 1, the host field 2 and the profile
    // URL field 4, counting from 0. "garbage" yields one field, short of the five required.
    std::string content;
    bool removed;
  } cases[] = {
      {"an ended run of ours",
       "," + user + "," + host + ",22.12.2026 07:40," + profile(ended) + ";", true},
      {"a run still going",
       "," + user + "," + host + ",22.12.2026 07:40," + profile(getpid()) + ";", false},
      {"another machine", "," + user + ",altro-host,22.12.2026 07:40," + profile(ended) + ";",
       false},
      {"another user", ",altro-" + user + "," + host + ",22.12.2026 07:40," + profile(ended) + ";",
       false},
      {"a user's own office",
       "Mario,mario," + host + ",22.12.2026 07:40,file:///home/mario/.config;", false},
      {"not a lock", "garbage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening truncates the previous case's lock if it stayed, and the unnamed stream closes at
    // the end of the statement, so the content is written before the call.
    std::ofstream(lock, std::ios::binary) << c.content;
    RemoveStaleOfficeLock(document);
    EXPECT_EQ(!std::filesystem::exists(lock), c.removed);
  }
  std::filesystem::remove_all(dir);
}

TEST(RemoveEndedOfficeLeftoversTest, OnlyWhatTheEndedOfficeLeftGoes) {
  char dir[] = "/tmp/ormi-leftovers-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string folder = std::string(dir) + "/";
  const std::string document = folder + "uscita.odt";
  const std::string profile = "file:///tmp/ormi-writer-41-abcdef/profile";
  timespec started{};
  clock_gettime(CLOCK_REALTIME, &started);
  // Puts the start in the past, so files created below count as newer; the case made before the
  // start is set back another 100 seconds.
  started.tv_sec -= 100;
  // The office's id is this process's without its last digit, so that a
  // temporary name can also be read as this running process's.
  ASSERT_GE(getpid(), 10);
  // With process id 4321 the office is 432, and "lu4321ab.tmp" also reads as office 432 with token
  // "1ab". As 4321 is alive, that file must stay.
  const std::string office = std::to_string(getpid() / 10);
  struct Case {
    const char* what;
    std::string name;
    bool made_before_start;
    bool removed;
  } cases[] = {
      {"the office's temporary file", "lu" + office + "k3x.tmp", false, true},
      {"one whose token ends in digits", "lu" + office + "z09.tmp", false, true},
      {"one made before the office started", "lu" + office + "q1.tmp", true, false},
      {"one a running process may have made", "lu" + std::to_string(getpid()) + "ab.tmp", false,
       false},
      {"a token too long", "lu" + office + "abcdefg.tmp", false, false},
      {"a token that is none", "lu" + office + "A_b.tmp", false, false},
      {"another extension", "lu" + office + "ab.odt", false, false},
  };
  for (const auto& c : cases) {
    std::ofstream(folder + c.name) << "";
    if (c.made_before_start) {
      timespec times[2] = {started, started};
      times[0].tv_sec -= 100;
      times[1].tv_sec -= 100;
      utimensat(AT_FDCWD, (folder + c.name).c_str(), times, 0);
    }
  }
  const std::string lock = folder + ".~lock.uscita.odt#";
  std::ofstream(lock) << "," + ThisUserName() + "," + HostName() +
                             ",22.12.2026 07:40,file:///tmp/other/profile;";
  const FileTime start{started.tv_sec, started.tv_nsec};
  RemoveEndedOfficeLeftovers(document, profile, std::atoi(office.c_str()), start);
  EXPECT_TRUE(std::filesystem::exists(lock)) << "the lock of another office";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(!std::filesystem::exists(folder + c.name), c.removed);
  }
  // Same user and host as before; only the profile URL now matches, and that alone lets the second
  // call remove the lock.
  std::ofstream(lock) << "," + ThisUserName() + "," + HostName() + ",22.12.2026 07:40," + profile +
                             ";";
  RemoveEndedOfficeLeftovers(document, profile, std::atoi(office.c_str()), start);
  EXPECT_FALSE(std::filesystem::exists(lock)) << "the office's own lock";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ormi
