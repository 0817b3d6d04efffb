// In-memory stand-ins for the platform seams, for tests: a display that
// records what would be shown, a file system held in a map that fails the
// steps a test names, and processes that never start.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi::testing {

struct DisplayRecord {
  std::vector<std::u16string> message_lines;
  int message_windows = 0;
  int modal_shows = 0;
  std::vector<std::u16string> warnings;
};

class FakeDisplay : public Display {
 public:
  DisplayRecord record;

  std::unique_ptr<MessageWindow> CreateMessageWindow() override {
    ++record.message_windows;
    return std::make_unique<Window>(record);
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<Progress>();
  }
  void ShowWarningBox(const std::u16string& text) override { record.warnings.push_back(text); }
  void RunPendingEvents() override {}

 private:
  class Window : public MessageWindow {
   public:
    explicit Window(DisplayRecord& record) : record_(record) {}
    void PrintLine(const std::u16string& line) override { record_.message_lines.push_back(line); }
    void ShowModal() override { ++record_.modal_shows; }

   private:
    DisplayRecord& record_;
  };
  class Progress : public ProgressWindow {
   public:
    void SetCaption(const std::u16string&) override {}
    void Show() override {}
    void UpdateProgress(float, bool) override {}
    void Close() override {}
  };
};

// A file system held in a map, that fails on request: the Nth opening for
// appending, write, flush, rename or append (counted from 1) fails with
// `reason`, as a full disk or a lost server would fail it. A failed write,
// flush or rename leaves the target as it was, as the real one does; a failed
// append adds nothing.
enum class FileStep { kOpen, kWrite, kSync, kRename, kAppend };

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::u16string, std::string> files;

  // The `nth` step of `step` from now on fails, and every one after it when
  // `and_after`. Faults add up.
  void FailStep(FileStep step, int nth, std::string reason = "No space left on device",
                bool and_after = false) {
    faults_[step].push_back({counts_[step] + nth, and_after, std::move(reason)});
  }
  // Every copy fails, as a template that cannot be copied.
  void FailCopies() { FailStep(FileStep::kWrite, 1, "Permission denied", true); }

  bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }
  // A file has one name here.
  bool SameFile(const std::u16string& a, const std::u16string& b) override {
    return a == b && files.count(a) != 0;
  }
  FileContent ReadFile(const std::u16string& path, std::uint64_t max_size = kAnySize) override {
    auto it = files.find(path);
    if (it == files.end()) return {{}, Native(path) + ": No such file or directory"};
    if (it->second.size() > max_size) {
      return {{}, Native(path) + ": larger than " + std::to_string(max_size) + " bytes"};
    }
    return {it->second, {}};
  }
  FileStatus WriteFile(const std::u16string& path, std::string_view bytes) override {
    for (FileStep step : {FileStep::kWrite, FileStep::kSync, FileStep::kRename}) {
      if (FileStatus failed = Step(step, path); !failed) return failed;
    }
    files[path] = std::string(bytes);
    return {};
  }
  FileStatus CopyFile(const std::u16string& from, const std::u16string& to) override {
    auto it = files.find(from);
    if (it == files.end()) return FileStatus::Failed(Native(from) + ": No such file or directory");
    if (from == to) return FileStatus::Failed(Native(to) + ": the same file as " + Native(from));
    return WriteFile(to, std::string(it->second));
  }
  OpenedAppendFile OpenForAppend(const std::u16string& path, bool truncate) override {
    if (FileStatus failed = Step(FileStep::kOpen, path); !failed) return {nullptr, failed.error};
    if (truncate || files.count(path) == 0) files[path].clear();
    return {std::make_unique<Appender>(*this, path), {}};
  }

 private:
  struct Fault {
    int at = 0;
    bool and_after = false;
    std::string reason;
  };
  class Appender : public AppendFile {
   public:
    Appender(MemoryFileSystem& owner, std::u16string path)
        : owner_(owner), path_(std::move(path)) {}
    FileStatus Append(std::string_view bytes) override {
      if (FileStatus failed = owner_.Step(FileStep::kAppend, path_); !failed) return failed;
      owner_.files[path_] += bytes;
      return {};
    }

   private:
    MemoryFileSystem& owner_;
    std::u16string path_;
  };

  static std::string Native(const std::u16string& path) { return Utf8FromUtf16(path); }

  FileStatus Step(FileStep step, const std::u16string& path) {
    const int count = ++counts_[step];
    for (const Fault& fault : faults_[step]) {
      if (count == fault.at || (fault.and_after && count > fault.at)) {
        return FileStatus::Failed(Native(path) + ": " + fault.reason);
      }
    }
    return {};
  }

  std::map<FileStep, int> counts_;
  std::map<FileStep, std::vector<Fault>> faults_;
};

// Processes that never start, as where the program cannot be run or the
// system has no process left: each start is recorded, and fails.
class NeverStartingProcesses : public ProcessStarter {
 public:
  std::vector<ChildStart> starts;

  std::unique_ptr<ChildProcess> Start(const ChildStart& start) override {
    starts.push_back(start);
    return nullptr;
  }
};

}  // namespace ormi::testing
