// Printing a document file on the default printer by rendering it in a private
// office, for back-ends that have no renderer of their own. The office is
// started for the one job and ended afterwards.
#pragma once

#include <string>

namespace ormi {

// Loads `path` hidden in a private headless office, prints it on the default
// printer and waits for the print job's outcome. False when no office or no
// printer is available, the file does not load, or the job fails.
bool PrintFileWithOffice(const std::u16string& path);

}  // namespace ormi
