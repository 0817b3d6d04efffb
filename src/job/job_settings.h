// The settings of one job, as the job parameter file gives them.
#pragma once

#include <string>

namespace ormi {

struct JobSettings {
  std::u16string Ident;
  std::u16string FileIn;
  std::u16string FileOut;
  std::u16string FileLog;
  // The PDF the merged document is exported to; empty for no export.
  std::u16string FilePdf;
  char16_t LogMode = u'O';  // 'O' overwrite, 'A' append
  bool Visible = false;
  bool Update = false;
  bool WordOpen = false;
  bool WordSave = false;
  bool Print = false;
  bool OoEvaluateCmdCell = false;
  bool OoNoShape = false;
  bool PdfA = false;  // the PDF export claims PDF/A-2b
};

}  // namespace ormi
