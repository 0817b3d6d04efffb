// Table rows that refer to a multi-row ("CNT") variable: the template row is
// repeated once per entry of the variable in its first cell, and each cell is
// filled from the entry at the same position of its own variable.
#pragma once

#include <string>
#include <vector>

#include "job/variable_table.h"
#include "word/word_backend_state.h"

namespace ormi::word {

// One cell of the template row.
struct TemplateColumn {
  std::u16string VariableName;  // empty when the cell names no known variable
  int EntryCount = 0;           // entries of a multi-row variable, else 0
  int ColumnNumber = 0;         // from 1
  int FirstEntry = 0;           // VariableTable entry, 0 when none
  int Sign = 1;                 // -1 when the reference ends in '-'
};

// Works on state.CurrentRange and moves the Word selection to the row.
void ExpandWordTableRows(WordBackendState& state);

// The text of `column` in the row at `offset` (0 for the template row) of the
// expanded block. A column shows only its own variable's entries: past them,
// the cell is empty.
std::u16string TemplateCellText(const VariableTable& variables, const TemplateColumn& column,
                                int offset);

}  // namespace ormi::word
