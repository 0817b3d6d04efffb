#include "writer/writer_substitution.h"

#include "platform/text.h"
#include "template/lookup.h"
#include "template/reference.h"
#include "template/render.h"

namespace ormi {

int SubstituteInText(Job& job, std::u16string& text, int column, CntMarks* marks) {
  int row_count = 0;
  std::size_t from = 0;
  const std::size_t length_limit = text.size() + kMaxParagraphGrowth;
  const int budget = ReferenceBudget(text);
  for (int handled = 0; handled < budget && text.size() <= length_limit; ++handled) {
    std::optional<ReferenceSpan> span = NextReference(text, from);
    if (!span) break;
    std::u16string name = text.substr(span->NameStart(), span->NameLength());
    Lookup found = FindVariable(job.variables, name);
    if (column != 0 && marks != nullptr && ToUpper(name.substr(0, 3)) == u"CNT") {
      marks->row_found = true;
      row_count = found.row_count;
      std::size_t at = static_cast<std::size_t>(column);
      if (at >= marks->column_index.size()) {
        marks->column_index.resize(at + 1, 0);
        marks->column_sign.resize(at + 1, 0);
      }
      marks->column_index[at] = found.entry;
      marks->column_sign[at] = (!name.empty() && name.back() == u'-') ? -1 : 1;
    }
    std::u16string replacement;
    if (found.entry != 0) {
      replacement = RenderValue(job.variables[found.entry], name);
      ++job.run.ResolvedCount;
    } else {
      replacement = name;
      ++job.run.UnresolvedCount;
    }
    text.replace(span->open, span->close - span->open + 1, replacement);
  }
  return row_count;
}

}  // namespace ormi
