#include "writer/writer_output_copy.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"
#include "writer/office_process.h"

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
    if (CopyTemplateToOutput(job_)) job_.Fail(u"Errore - Write non apre il documento");
  }
  void Walk() override { job_.run.RepeatWalk = false; }
  void Print() override {}
  void Close() override {}

 private:
  Job& job_;
};

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

void RemoveStaleOfficeLock(const std::string& document) {
  const std::size_t slash = document.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : document.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? document : document.substr(slash + 1);
  const std::string lock = folder + ".~lock." + name + "#";
  std::ifstream in(lock, std::ios::binary);
  if (!in) return;
  std::stringstream content;
  content << in.rdbuf();
  const std::vector<std::string> fields = LockFields(content.str());
  if (fields.size() < 5 || fields[2] != HostName()) return;
  const std::string marker = "/ormi-writer-";
  const std::size_t at = fields[4].find(marker);
  if (at == std::string::npos) return;
  const pid_t run = static_cast<pid_t>(std::atol(fields[4].c_str() + at + marker.size()));
  if (run <= 0 || ProcessAlive(run)) return;
  unlink(lock.c_str());
}

bool CopyTemplateToOutput(Job& job) {
  JobSettings& settings = job.settings;
  settings.FileIn = Trim(settings.FileIn);
  if (settings.FileIn.empty()) {
    job.Fail(u"Errore - Manca il nome del file di Input");
    return false;
  }
  if (!job.files.FileExists(settings.FileIn)) {
    job.Fail(u"Errore - File di Input inesistente");
    return false;
  }
  settings.FileOut = Trim(settings.FileOut);
  if (settings.FileOut.empty()) {
    job.Fail(u"Errore - Manca il nome del file di Output");
    return false;
  }
  if (!job.files.CopyFile(settings.FileIn, settings.FileOut)) {
    job.Fail(u"Errore - Copia nel file di Output non riuscita");
    return false;
  }
  RemoveStaleOfficeLock(NativePath(settings.FileOut));
  return true;
}

std::unique_ptr<Backend> CreateOfficelessWriterBackend(Job& job) {
  return std::make_unique<OfficelessWriterBackend>(job);
}

}  // namespace ormi
