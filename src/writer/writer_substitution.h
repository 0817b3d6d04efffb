// Variable references in the text of one Writer paragraph, handled as a string
// that the caller reads from the paragraph. The replacements made are noted,
// so that the caller can change only the characters of each reference in the
// paragraph (PlanParagraphEdits), and the rest of the paragraph (its
// formatting, notes, fields, frames) stays as it is. Inside table cells the
// substitution also marks the columns that refer to a multi-row ("CNT")
// variable, for the row expansion of the table handler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job/job.h"

namespace ormi {

// The row-expansion marks of one table. Created by the table handler once the
// column count is known; filled by SubstituteInText for the row at hand.
struct CntMarks {
  bool row_found = false;
  // Indexed by column from 1: the variable table entry of the first entry of
  // the CNT variable referenced in that column (0: none), and -1 when the
  // reference ends in "-", else 1.
  std::vector<int> column_index;
  std::vector<int> column_sign;

  explicit CntMarks(int columns = 0)
      : column_index(static_cast<std::size_t>(columns) + 1, 0),
        column_sign(static_cast<std::size_t>(columns) + 1, 0) {}
};

// One replacement of SubstituteInText, in the text as it stood when it was
// made: `length` characters from `at` gave way to `replacement_length` new ones.
struct TextEdit {
  std::size_t at = 0;
  std::size_t length = 0;
  std::size_t replacement_length = 0;
};

// Replaces every reference of `text` by its rendered value (a defined name)
// or by the bare name (an undefined one), counting them in the run's
// statistics. `column` is 0 outside tables, otherwise the cell's column from
// 1; then `marks` receives the CNT references of the text. Returns the entry
// count of the last CNT reference met in a cell (0 when none). `edits`, when
// given, receives the replacements in the order they were made.
int SubstituteInText(Job& job, std::u16string& text, int column, CntMarks* marks,
                     std::vector<TextEdit>* edits = nullptr);
// The same over a variable table and the statistics it counts in, without
// the rest of a job (the walk that runs inside the office).
int SubstituteInText(const VariableTable& variables, RunState& run, std::u16string& text,
                     int column, CntMarks* marks, std::vector<TextEdit>* edits = nullptr);

// A change of the paragraph as it was read: `length` characters from `start`
// (the first of them the opening "&" of a reference) give way to `text`, which
// takes the formatting of that first character.
struct ParagraphEdit {
  std::size_t start = 0;
  std::size_t length = 0;
  std::u16string text;
  bool operator==(const ParagraphEdit&) const = default;
};

// The replacements that turned `original` into `result`, as changes of
// `original`, left to right, none overlapping. A text a value brought in is
// scanned again, so a later reference may begin or end within an earlier
// value: its characters count as those of the reference that brought them.
// Nothing when the replacements do not give `result` (the caller then writes
// the whole text).
std::optional<std::vector<ParagraphEdit>> PlanParagraphEdits(std::u16string_view original,
                                                             std::u16string_view result,
                                                             const std::vector<TextEdit>& edits);

// A rendered value as Writer text: the control characters a document cannot
// hold are dropped, but for the tab, the line feed and the carriage return
// (a paragraph break); a vertical tab is a line break and a form feed a page
// break (written by WriteWriterText), as in Word.
std::u16string WriterText(std::u16string_view value);

}  // namespace ormi
