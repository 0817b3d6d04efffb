// Printing a document file on the default printer by rendering it in a private
// office, for back-ends that have no renderer of their own. The office is
// started for the one job and ended afterwards.
#pragma once

#include <string>
#include <string_view>

namespace ormi {

// The kinds of the private folders (platform/temporary_files.h) that hold the
// copy of a document an office prints or exports, which a killed run leaves
// to the next run that starts an office.
inline constexpr std::u16string_view kPrintCopyFolder = u"print";
inline constexpr std::u16string_view kPdfCopyFolder = u"pdf";

// Loads `path` hidden in a private headless office, prints it on the default
// printer and waits for the print job's outcome. False when no office or no
// printer is available, the file does not load, or the job fails.
bool PrintFileWithOffice(const std::u16string& path);

}  // namespace ormi
