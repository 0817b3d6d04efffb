/*
 * Replaces the variable references in one paragraph's text and works out how to carry the result
 * back into that paragraph. SubstituteInText rewrites the string one reference at a time and can
 * log each replacement. PlanParagraphEdits replays that log over the original to express the
 * changes in original positions. The logged offsets refer to the changing text, so the log must be
 * replayed in the order it was made.
 */
#include "writer/writer_substitution.h"

#include "platform/text.h"
#include "template/lookup.h"
#include "template/reference.h"
#include "template/render.h"

namespace ormi {

int SubstituteInText(Job& job, std::u16string& text, int column, CntMarks* marks,
                     std::vector<TextEdit>* edits) {
  return SubstituteInText(job.variables, job.run, text, column, marks, edits);
}

int SubstituteInText(const VariableTable& variables, RunState& run, std::u16string& text,
                     int column, CntMarks* marks, std::vector<TextEdit>* edits) {
  int row_count = 0;
  std::size_t from = 0;
  const std::size_t length_limit = text.size() + kMaxParagraphGrowth;
  const int budget = ReferenceBudget(text);
  // The budget is taken from the text as given, because values can bring in new references: when
  // PING holds "&PONG&" and PONG holds "&PING&", the length stays at 6 and only the count ends the
  // loop. The length is tested before each replacement, so the last one may pass the limit.
  for (int handled = 0; handled < budget && text.size() <= length_limit; ++handled) {
    std::optional<ReferenceSpan> span = NextReference(text, from);
    if (!span) break;
    std::u16string name = text.substr(span->NameStart(), span->NameLength());
    Lookup found = FindVariable(variables, name);
    // The prefix alone decides, in either case and even for an undefined name, which marks the row
    // with entry 0. A later CNT reference in the same cell overwrites the column's marks and the
    // returned count.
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
      replacement = WriterText(RenderValue(variables[found.entry], name));
      ++run.ResolvedCount;
    } else {
      replacement = name;
      ++run.UnresolvedCount;
    }
    // The length takes in both ampersands: a reference open at 2 and closed at 8 counts 7.
    if (edits != nullptr)
      edits->push_back({span->open, span->close - span->open + 1, replacement.size()});
    text.replace(span->open, span->close - span->open + 1, replacement);
  }
  return row_count;
}

std::optional<std::vector<ParagraphEdit>> PlanParagraphEdits(std::u16string_view original,
                                                             std::u16string_view result,
                                                             const std::vector<TextEdit>& edits) {
  // Where each character of the text being changed comes from: an original
  // character (its index), or a new one, told by the original index of the
  // reference's first character that brought it in (-1 - that index).
  std::vector<std::ptrdiff_t> origin(original.size());
  for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = static_cast<std::ptrdiff_t>(i);
  std::vector<bool> first_of_edit(original.size(), false);
  for (const TextEdit& edit : edits) {
    if (edit.at >= origin.size() || edit.length == 0 || edit.at + edit.length > origin.size())
      return std::nullopt;
    const std::ptrdiff_t from = origin[edit.at];
    // With META as "x&CI", "&META&TTA&" first becomes "x&CITTA&"; the second edit then starts at
    // 1, on a new character of origin -1, so its text is anchored at 0 as well.
    const std::ptrdiff_t anchor = from >= 0 ? from : -1 - from;
    first_of_edit[static_cast<std::size_t>(anchor)] = true;
    const auto at = origin.begin() + static_cast<std::ptrdiff_t>(edit.at);
    origin.erase(at, at + static_cast<std::ptrdiff_t>(edit.length));
    origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(edit.at), edit.replacement_length,
                  -1 - anchor);
  }
  if (origin.size() != result.size()) return std::nullopt;

  // Each edit runs from the first character of a reference to the next
  // character kept or the next such first character; its text is what the
  // references starting there brought in.
  std::vector<bool> kept(original.size(), false);
  std::vector<std::u16string> brought(original.size());
  std::ptrdiff_t last_kept = -1;
  std::ptrdiff_t last_anchor = -1;
  for (std::size_t k = 0; k < origin.size(); ++k) {
    const std::ptrdiff_t from = origin[k];
    if (from >= 0) {
      // A kept character must lie to the right of everything before it, while several new
      // characters may share one anchor.
      if (from <= last_kept || from <= last_anchor) return std::nullopt;
      kept[static_cast<std::size_t>(from)] = true;
      last_kept = from;
    } else {
      const std::ptrdiff_t anchor = -1 - from;
      if (anchor < last_kept || anchor < last_anchor) return std::nullopt;
      last_anchor = anchor;
      brought[static_cast<std::size_t>(anchor)].push_back(result[k]);
    }
  }
  std::vector<ParagraphEdit> plan;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (kept[i]) continue;
    // Tested apart from the text brought in, so that a reference with an empty value still gets
    // its edit, and adjoining references get one each: in "&CITTA&&CITTA&" the second starts at 7
    // instead of lengthening the first.
    if (first_of_edit[i]) {
      plan.push_back({i, 1, std::move(brought[i])});
    } else if (!plan.empty() && plan.back().start + plan.back().length == i) {
      ++plan.back().length;
    } else {
      return std::nullopt;  // a character removed by no reference
    }
  }
  // The plan must give the result.
  std::u16string check;
  std::size_t next = 0;
  for (const ParagraphEdit& edit : plan) {
    check.append(original.substr(next, edit.start - next));
    check += edit.text;
    next = edit.start + edit.length;
  }
  check.append(original.substr(next));
  if (check != result) return std::nullopt;
  return plan;
}

std::u16string WriterText(std::u16string_view value) {
  std::u16string text;
  text.reserve(value.size());
  for (char16_t c : value) {
    // Codes from 0x20 up all pass, 0x7f and 0x9d included.
    if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
      text.push_back(c);
    } else if (c == u'\v') {
      text.push_back(u'\n');
    }
  }
  return text;
}

}  // namespace ormi
