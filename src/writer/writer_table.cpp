// A text table met by the Writer walk: cell substitution, expansion of the
// rows that refer to a multi-row ("CNT") variable, the colour reset, and the
// plain look of the data rows of a declared table.
#include <algorithm>

#include "platform/text.h"
#include "template/render.h"
#include "writer/uno_table.h"
#include "writer/writer_session.h"
#include "writer/writer_substitution.h"

namespace ormi {
namespace {

constexpr sal_Int32 kBlack = 0;
constexpr sal_Int32 kWhite = 16777215;
constexpr float kNormalWeight = 100.0f;

int ColumnCount(const UnoTable& table) {
  int rows = table.RowCount();
  int columns = 0;
  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (table.Cell(c, r)) ++c;
    columns = std::max(columns, c);
  }
  return columns;
}

int RowCountOrZero(const UnoTable& table) {
  try {
    return table.RowCount();
  } catch (...) {
    return 0;
  }
}

std::u16string WithoutAmpersands(const std::u16string& text) {
  std::u16string result;
  for (char16_t c : text) {
    if (c != u'&') result.push_back(c);
  }
  return result;
}

// Calls `visit` for each paragraph of the cell (nested tables are left alone).
template <typename Visit>
void ForEachCellParagraph(const UnoCell& cell, Visit visit) {
  UnoTextEnumeration paragraphs = cell.Enumerate();
  while (paragraphs.HasMoreElements()) {
    UnoTextElement paragraph = paragraphs.NextElement();
    if (paragraph.IsParagraph()) visit(paragraph);
  }
}

// Writes `count` rows of the block that starts at row `first_row` (from 1),
// one entry of each CNT column's variable per row; other columns end empty.
void FillCntRows(WriterSession& session, const UnoTable& table, const CntMarks& marks,
                 int first_row, int columns, int count) {
  const VariableTable& variables = session.job.variables;
  std::vector<std::vector<std::u16string>> values(static_cast<std::size_t>(count));
  // A page break in a value needs the cell's own text writer.
  bool page_break = false;
  for (int k = 0; k < count; ++k) {
    for (int j = 1; j <= columns; ++j) {
      std::u16string value;
      int first = j < static_cast<int>(marks.column_index.size()) ? marks.column_index[j] : 0;
      if (first != 0 && first + k <= variables.Count()) {
        const Variable& entry = variables[first + k];
        if (entry.Type == u'M' || entry.Type == u'D' || entry.Type == u'N' || entry.Type == u'C') {
          value = WriterText(RenderValue(entry, marks.column_sign[j] == -1));
        }
      }
      page_break = page_break || value.find(u'\f') != std::u16string::npos;
      values[static_cast<std::size_t>(k)].push_back(std::move(value));
    }
  }
  // The whole block in one call where its cells make one rectangle.
  if (columns == 0 || (!page_break && table.SetCellStrings(first_row - 1, values))) return;
  for (int k = 0; k < count; ++k) {
    for (int j = 1; j <= columns; ++j) {
      // A block row with fewer cells than the table's widest row keeps its shape.
      if (std::optional<UnoCell> cell = table.Cell(j - 1, first_row - 1 + k))
        cell->SetString(values[static_cast<std::size_t>(k)][static_cast<std::size_t>(j - 1)]);
    }
  }
}

}  // namespace

void ProcessWriterTable(WriterSession& session, bool evaluate_directives) {
  Job& job = session.job;
  const UnoTable table = session.current_element.AsTable();
  const int columns = ColumnCount(table);
  CntMarks marks(columns);
  int block_size = 0;
  bool named_table = false;

  int row_count = table.RowCount();
  for (int r = 0; r < row_count;) {
    marks.row_found = false;
    for (int c = 0; c < columns; ++c) {
      std::optional<UnoCell> cell = table.Cell(c, r);
      if (!cell) continue;
      // A cell without "&" holds no directive and no reference: its
      // paragraphs need a visit only to be removed in a false block, or to
      // name the table (the first cell).
      bool visit = (r == 0 && c == 0) || (evaluate_directives && session.blocks.InFalseBlock()) ||
                   cell->GetString().find(u'&') != std::u16string::npos;
      if (!visit) continue;
      // The colour of the cell paragraphs is set by the colour pass below,
      // which reaches every paragraph this one leaves.
      ForEachCellParagraph(*cell, [&](const UnoTextElement& paragraph) {
        std::u16string text = paragraph.GetString();
        const std::u16string original = text;
        if (evaluate_directives && text.compare(0, 2, u"&&") == 0) {
          DispatchWriterDirective(session, paragraph, text);
        } else if (evaluate_directives && session.blocks.InFalseBlock()) {
          session.dispose_current = true;
        } else {
          if (r == 0 && c == 0) named_table = job.table_names.IsTableName(WithoutAmpersands(text));
          std::vector<TextEdit> edits;
          block_size = std::max(block_size, SubstituteInText(job, text, c + 1, &marks, &edits));
          WriteSubstitution(paragraph, original, text, edits);
        }
        if (evaluate_directives && session.dispose_current) {
          session.dispose_current = false;
          try {
            paragraph.Dispose();
          } catch (...) {
            paragraph.SetString(u"");  // a cell keeps its last paragraph
          }
        }
      });
    }
    if (marks.row_found) {
      bool removed = false;
      if (block_size == 0) {
        table.RemoveRows(r, 1);
        removed = true;
      } else if (block_size == 1) {
        FillCntRows(session, table, marks, r + 1, columns, 1);
      } else {
        table.InsertRows(r + 1, block_size - 1);
        FillCntRows(session, table, marks, r + 1, columns, block_size);
        r += block_size - 1;
      }
      row_count = RowCountOrZero(table);
      block_size = 0;
      if (removed) continue;
    }
    ++r;
  }

  row_count = RowCountOrZero(table);
  if (!table.SetCharColor(columns, row_count, kBlack)) {
    for (int r = 0; r < row_count; ++r) {
      for (int c = 0; c < columns; ++c) {
        if (std::optional<UnoCell> cell = table.Cell(c, r)) {
          ForEachCellParagraph(*cell, [](const UnoTextElement& p) { p.SetCharColor(kBlack); });
        }
      }
    }
  }

  if (!named_table) return;
  for (int r = 1; r < row_count; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (std::optional<UnoCell> cell = table.Cell(c, r)) {
        cell->SetBackColor(kWhite);
        ForEachCellParagraph(*cell, [](const UnoTextElement& p) {
          p.SetCharColor(kBlack);
          p.SetCharWeight(kNormalWeight);
        });
      }
    }
  }
}

}  // namespace ormi
