#include "writer/writer_output_copy.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ormi {
namespace {

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST(RemoveStaleOfficeLockTest, OnlyLocksOfEndedOrmiRunsGo) {
  char dir[] = "/tmp/ormi-lock-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string document = std::string(dir) + "/uscita.odt";
  const std::string lock = std::string(dir) + "/.~lock.uscita.odt#";
  // A process id that surely has ended: a child reaped at once.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string host = HostName();
  auto profile = [](pid_t pid) {
    return "file:///tmp/ormi-writer-" + std::to_string(pid) + "-abcdef/profile";
  };
  struct Case {
    const char* name;
    std::string content;
    bool removed;
  } cases[] = {
      {"an ended run of ours", ",root," + host + ",22.12.2026 07:40," + profile(ended) + ";", true},
      {"a run still going", ",root," + host + ",22.12.2026 07:40," + profile(getpid()) + ";",
       false},
      {"another machine", ",root,altro-host,22.12.2026 07:40," + profile(ended) + ";", false},
      {"a user's own office",
       "Mario,mario," + host + ",22.12.2026 07:40,file:///home/mario/.config;", false},
      {"not a lock", "garbage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(lock, std::ios::binary) << c.content;
    RemoveStaleOfficeLock(document);
    EXPECT_EQ(!std::filesystem::exists(lock), c.removed);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ormi
