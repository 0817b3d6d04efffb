// ormi <job parameter file> [#WORD | #SWRITER]
#include <string>

#include "docx/xml_memory.h"
#include "main/backends.h"
#include "main/editor_detection.h"
#include "main/run_sequence.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  // The arguments arrive split; the run takes them as one text joined by blanks.
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments.push_back(' ');
    arguments += argv[i];
  }
  auto display = ormi::CreateDisplay();
  auto files = ormi::CreateFileSystem();
  ormi::RunServices services{*display, *files, ormi::CreateBackend, ormi::DetectEditor};
  return ormi::RunOrmi(ormi::Utf16FromUtf8(arguments), services);
}
