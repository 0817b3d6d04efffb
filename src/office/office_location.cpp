/*
 * Finds the LibreOffice program folder and reads single values from the text files inside it.
 * FindOfficeProgramDir searches once, PATH first and the install folders after it, and accepts a
 * folder only if IsOfficeProgramDir does. OfficeVersion and OfficeBuildId take such a folder from
 * the caller and read it through BootstrapValue.
 */
#include "office/office_location.h"

#include <algorithm>
#include <fstream>

#include "platform/file_queries.h"
#include "platform/file_system.h"
#include "platform/program_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A folder an office can be started and reached from: its program, and the
// bootstrap file the UNO client is pointed at.
bool IsOfficeProgramDir(const std::string& dir) {
  // Without the empty test, an empty dir would look for /soffice.bin in the root folder.
  return !dir.empty() && IsExecutableFile(dir + "/soffice.bin") &&
         CreateFileSystem()->FileExists(Utf16FromUtf8(dir + "/fundamentalrc"));
}

}  // namespace

std::vector<std::string> UsualOfficeProgramDirs() {
  std::vector<std::string> dirs = {"/usr/lib/libreoffice/program", "/usr/lib64/libreoffice/program",
                                   "/usr/local/lib/libreoffice/program"};
  // The Document Foundation's own packages: /opt/libreoffice<version>/, the
  // newest version first.
  std::vector<std::string> opt;
  // Only the start of the name is checked here; folders that hold no office are refused later by
  // IsOfficeProgramDir.
  for (const std::string& name : FolderEntryNames("/opt")) {
    if (name.rfind("libreoffice", 0) == 0) opt.push_back("/opt/" + name + "/program");
  }
  std::sort(opt.rbegin(), opt.rend());
  dirs.insert(dirs.end(), opt.begin(), opt.end());
  return dirs;
}

std::string FindOfficeProgramDirIn(const std::string& path_variable,
                                   const std::vector<std::string>& install_dirs) {
  std::string soffice = FindProgramOnPath("soffice", path_variable);
  if (!soffice.empty()) {
    std::string dir = soffice.substr(0, soffice.rfind('/'));
    // A soffice that lies outside an office folder, such as a wrapper script, does not end the
    // search; the install folders are tried next.
    if (IsOfficeProgramDir(dir)) return dir;
  }
  for (const std::string& candidate : install_dirs) {
    std::string dir = RealPath(candidate);
    if (IsOfficeProgramDir(dir)) return dir;
  }
  return {};
}

std::string FindOfficeProgramDir() {
  // An empty result is kept as well, so an office installed or a PATH changed later is not noticed
  // by this process.
  static const std::string dir = [] {
    return FindOfficeProgramDirIn(EnvironmentValue("PATH").value_or(""), UsualOfficeProgramDirs());
  }();
  return dir;
}

std::string BootstrapValue(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The '=' belongs to the comparison, so a longer key with the same beginning does not match. A
    // file that cannot be opened gives no lines and ends like a missing key.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

std::string OfficeVersion(const std::string& program_dir) {
  std::string key = BootstrapValue(program_dir + "/bootstraprc", "ProductKey");
  std::size_t blank = key.rfind(' ');
  // "LibreOffice 7.4" gives "7.4". A key without a blank is tested whole, and a last word with
  // anything but digits and points gives an empty version.
  std::string version = blank == std::string::npos ? key : key.substr(blank + 1);
  bool plausible =
      !version.empty() && version.find_first_not_of("0123456789.") == std::string::npos;
  return plausible ? version : std::string();
}

std::string OfficeBuildId(const std::string& program_dir) {
  return BootstrapValue(program_dir + "/versionrc", "buildid");
}

}  // namespace ormi
