// Where LibreOffice lives on this machine, found when a run needs it and not
// when ORMI was built: the folder of `soffice` on PATH (symlinks followed to
// the real program folder), then the usual install folders. Editor detection,
// the Writer back-end, printing and --version all ask here, so every part of a
// run uses the same office.
#pragma once

#include <string>
#include <vector>

namespace ormi {

// LibreOffice's program folder (it holds soffice.bin, fundamentalrc and the UNO
// libraries), or empty when none is installed. Looked up once per process.
std::string FindOfficeProgramDir();

// The lookup itself: the real folder of the first `soffice` on `path_variable`
// that is an office's program folder, else the first such folder of
// `install_dirs`.
std::string FindOfficeProgramDirIn(const std::string& path_variable,
                                   const std::vector<std::string>& install_dirs);

// The usual program folders of an installed LibreOffice, most likely first.
std::vector<std::string> UsualOfficeProgramDirs();

// The first value of `key` in an office bootstrap file ("key=value" lines),
// or empty.
std::string BootstrapValue(const std::string& file, const std::string& key);

// The office's version as "major.minor" from its product key ("LibreOffice
// 7.4"), or empty when the key does not hold a plausible one.
std::string OfficeVersion(const std::string& program_dir);

// The office's build id, which its extension manager compares with the one it
// wrote on the last start.
std::string OfficeBuildId(const std::string& program_dir);

}  // namespace ormi
