// In-memory stand-ins for the platform seams, for tests: a display that
// records what would be shown, and a file system held in a map.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/file_system.h"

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

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::u16string, std::string> files;
  bool fail_copies = false;

  bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }
  bool CopyFile(const std::u16string& from, const std::u16string& to) override {
    auto it = files.find(from);
    if (fail_copies || it == files.end()) return false;
    files[to] = it->second;
    return true;
  }
  std::optional<std::string> ReadFile(const std::u16string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace ormi::testing
