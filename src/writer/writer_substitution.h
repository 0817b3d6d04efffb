// Variable references in the text of one Writer paragraph, handled as a string
// that the caller reads from the paragraph and writes back once. Inside table
// cells the substitution also marks the columns that refer to a multi-row
// ("CNT") variable, for the row expansion of the table handler.
#pragma once

#include <string>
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

// Replaces every reference of `text` by its rendered value (a defined name)
// or by the bare name (an undefined one), counting them in the run's
// statistics. `column` is 0 outside tables, otherwise the cell's column from
// 1; then `marks` receives the CNT references of the text. Returns the entry
// count of the last CNT reference met in a cell (0 when none).
int SubstituteInText(Job& job, std::u16string& text, int column, CntMarks* marks);

}  // namespace ormi
