#include "writer/writer_output_copy.h"

#include <sstream>
#include <vector>

#include "job/messages.h"
#include "job/output_copy.h"
#include "office/office_process.h"
#include "platform/file_queries.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The fields of an office lock file: name, user, host, date, profile URL.
std::vector<std::string> LockFields(const std::string& content) {
  std::string line = content.substr(0, content.find(';'));
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

class OfficelessWriterBackend : public Backend {
 public:
  explicit OfficelessWriterBackend(Job& job) : job_(job) {}
  void Open() override {
    if (CopyTemplateToOutput(job_)) {
      RemoveStaleOfficeLock(NativePath(job_.settings.FileOut));
      job_.Fail(messages::kWriterCannotOpen);
    }
  }
  void Walk() override { job_.run.RepeatWalk = false; }
  void Print() override {}
  void ExportPdf() override {}
  void Close() override {}

 private:
  Job& job_;
};

// The folder part of `document` with its slash ("" for a bare name) and the
// name.
std::pair<std::string, std::string> SplitPath(const std::string& document) {
  const std::size_t slash = document.find_last_of('/');
  if (slash == std::string::npos) return {"", document};
  return {document.substr(0, slash + 1), document.substr(slash + 1)};
}

std::string LockPath(const std::string& document) {
  const auto [folder, name] = SplitPath(document);
  return folder + ".~lock." + name + "#";
}

// The content of an office lock file; empty when there is none, or what is
// there is too large to be one.
std::string ReadLock(const std::string& path) {
  constexpr std::uint64_t kMaxLockSize = 64 * 1024;
  return CreateFileSystem()->ReadFile(Utf16FromUtf8(path), kMaxLockSize).bytes;
}

// True when "lu<rest>.tmp" names a temporary file that only the office
// `office` can have made: <rest> is its process id and a token of 1 to 6
// letters or digits, and no running process has an id made of the office's
// followed by the token's leading digits.
bool OfficeTemporaryName(const std::string& name, ProcessId office) {
  const std::string prefix = "lu" + std::to_string(office);
  const std::string suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  const std::string token = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (token.size() > 6) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  // Process ids stay below 2^22 on Linux.
  ProcessId other = office;
  for (std::size_t i = 0; i + 1 < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    other = other * 10 + (token[i] - '0');
    if (other > (1L << 22)) break;
    if (ProcessAlive(other)) return false;
  }
  return true;
}

bool NotBefore(const EntryFacts& facts, const FileTime& start) {
  return facts.modified_seconds > start.seconds ||
         (facts.modified_seconds == start.seconds &&
          facts.modified_nanoseconds >= start.nanoseconds);
}

}  // namespace

void RemoveEndedOfficeLeftovers(const std::string& document, const std::string& profile_url,
                                ProcessId office, const FileTime& started) {
  const std::string lock = LockPath(document);
  const std::vector<std::string> fields = LockFields(ReadLock(lock));
  if (fields.size() >= 5 && fields[2] == HostName() && fields[4] == profile_url) {
    RemoveFile(lock);
  }
  if (office <= 0) return;
  const std::string folder = SplitPath(document).first;
  std::vector<std::string> leftovers;
  for (const std::string& name : FolderEntryNames(folder)) {
    if (!OfficeTemporaryName(name, office)) continue;
    const std::string path = folder + name;
    const std::optional<EntryFacts> facts = FactsOfEntry(path);
    if (!facts || !facts->regular || !facts->owned_by_this_user || !NotBefore(*facts, started)) {
      continue;
    }
    leftovers.push_back(path);
  }
  for (const std::string& path : leftovers) RemoveFile(path);
}

void RemoveStaleOfficeLock(const std::string& document) {
  const std::string lock = LockPath(document);
  const std::vector<std::string> fields = LockFields(ReadLock(lock));
  if (fields.size() < 5 || fields[1] != ThisUserName() || fields[2] != HostName()) return;
  if (ProfileOfEndedRun(fields[4])) RemoveFile(lock);
}

std::unique_ptr<Backend> CreateOfficelessWriterBackend(Job& job) {
  return std::make_unique<OfficelessWriterBackend>(job);
}

}  // namespace ormi
