// ormi <job parameter file> [#WORD | #SWRITER]
#include <string>

#include "main/editor_detection.h"
#include "main/run_sequence.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "word/engine/xml_memory.h"

int main(int argc, char** argv) {
  ormi::word::engine::UseChunkedXmlMemory();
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
