/*
 * Turns one template row into as many rows as the variable in its first cell has entries. The row
 * is selected first, because its size and position are read through the selection. Each cell's
 * reference is then recorded as a TemplateColumn, the extra rows are inserted, and the cells are
 * filled through TemplateCellText. A row in a false block, or whose first reference finds no
 * variable, is deleted instead.
 */
#include "word/word_table_rows.h"

#include <string_view>
#include <vector>

#include "template/lookup.h"
#include "template/render.h"

namespace ormi::word {
namespace {

// The text strictly between the first '&' and the next one, or nothing.
std::optional<std::u16string> FirstReferenceName(std::u16string_view text) {
  const std::size_t open = text.find(u'&');
  if (open == std::u16string_view::npos) return std::nullopt;
  const std::size_t close = text.find(u'&', open + 1);
  if (close == std::u16string_view::npos) return std::nullopt;
  // "&&" gives an empty name, which is not the same as no name.
  return std::u16string(text.substr(open + 1, close - open - 1));
}

// The template row and everything in it goes: a dropped branch, or a first
// reference that names no variable.
void DeleteTemplateRow(Range& range) {
  if (range.Information(kWithInTable)) {
    range.Rows(1).Delete();
  } else {
    range.Delete();
  }
}

}  // namespace

std::u16string TemplateCellText(const VariableTable& variables, const TemplateColumn& column,
                                int offset) {
  if (column.FirstEntry == 0) return u"";
  // A single variable has one entry of its own, a multi-row one EntryCount.
  const int own_entries = column.EntryCount > 0 ? column.EntryCount : 1;
  // With FirstEntry 5 and EntryCount 3, offsets 0 to 2 read entries 5 to 7 and offset 3 gives an
  // empty text.
  if (offset < 0 || offset >= own_entries) return u"";
  const int entry = column.FirstEntry + offset;
  // Entries count from 1, so Count() itself is still a valid index.
  if (entry > variables.Count()) return u"";
  return RenderValue(variables[entry], column.Sign < 0);
}

void ExpandWordTableRows(WordBackendState& state) {
  Job& job = state.job;
  std::vector<TemplateColumn> columns;

  if (state.blocks.InFalseBlock()) return DeleteTemplateRow(*state.CurrentRange);

  const std::optional<std::u16string> first_name = FirstReferenceName(state.CurrentRange->Text());
  const int found = first_name ? FindVariable(job.variables, *first_name).entry : 0;
  if (found == 0) return DeleteTemplateRow(*state.CurrentRange);

  // Counted once for the row, however many references it holds or rows it becomes.
  ++job.run.ResolvedCount;

  Selection& selection = state.WordApplication->GetSelection();
  state.CurrentRange->Rows(1).Select();
  const int column_count = selection.Information(kEndOfRangeColumnNumber);
  const int template_row = selection.Information(kEndOfRangeRowNumber);

  for (int c = 1; c <= column_count; ++c) {
    Range cell = selection.Tables(1).GetCell(template_row, c).GetRange();
    const std::optional<std::u16string> name = FirstReferenceName(cell.Text());
    if (!name) {
      columns.push_back(TemplateColumn{u"", 0, c, 0, 1});
      continue;
    }
    const Lookup lookup = FindVariable(job.variables, *name);
    cell.SetText(u"");
    columns.push_back(TemplateColumn{job.variables[lookup.entry].Name, lookup.row_count, c,
                                     lookup.entry, IsNegatedName(*name) ? -1 : 1});
  }

  // The first column alone sets the number of rows. If it has 3 entries and the second column 2,
  // two rows are inserted and the second column's last cell is empty.
  const int rows = columns.empty() ? 0 : columns.front().EntryCount;
  if (rows > 1) selection.InsertRows(rows - 1);

  if (rows < 1) return;
  // Filling cells leaves the selection where it is: its table is taken once.
  const Table table = selection.Tables(1);
  for (int r = 0; r < rows; ++r) {
    for (const TemplateColumn& column : columns) {
      state.FormattedValue = TemplateCellText(job.variables, column, r);
      table.GetCell(template_row + r, column.ColumnNumber).GetRange().SetText(state.FormattedValue);
    }
  }

  if (!columns.empty() && job.table_names.IsTableName(columns.front().VariableName)) {
    // Starts at 1 so that the template row keeps its own bold and shading.
    for (int r = 1; r < rows; ++r) {
      for (const TemplateColumn& column : columns) {
        Cell cell = table.GetCell(template_row + r, column.ColumnNumber);
        cell.GetRange().SetBold(false);
        cell.SetShadingTexture(0);
        cell.SetShadingBackgroundPatternColorIndex(0);
      }
    }
  }
}

}  // namespace ormi::word
