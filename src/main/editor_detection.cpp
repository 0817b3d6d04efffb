#include "main/editor_detection.h"

#include "office/office_location.h"

namespace ormi {
namespace {

// The Word back-end is ORMI's own .docx engine, linked into the program.
constexpr bool kWordEngineBuiltIn = true;

}  // namespace

std::u16string DetectEditor() {
  if (kWordEngineBuiltIn) return u"WORD";
  if (!FindOfficeProgramDir().empty()) return u"SWRITER";
  return {};
}

}  // namespace ormi
