// A Writer text table: its rows and its cells by position (column first, both
// from 0, as the office counts them). A position without a cell answers
// nothing rather than throwing, because the table handler probes for cells.
#pragma once

#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "writer/uno_text.h"

namespace ormi {

class UnoCell {
 public:
  explicit UnoCell(css::uno::Reference<css::table::XCell> cell) : cell_(std::move(cell)) {}
  // The cell's own text (its paragraphs and nested tables).
  UnoText Text() const;
  UnoTextEnumeration Enumerate() const;
  // The whole text of the cell, its paragraphs joined.
  std::u16string GetString() const;
  void SetString(std::u16string_view text) const;
  void SetBackColor(sal_Int32 color) const;

 private:
  css::uno::Reference<css::table::XCell> cell_;
};

class UnoTable {
 public:
  explicit UnoTable(css::uno::Reference<css::text::XTextTable> table) : table_(std::move(table)) {}
  int RowCount() const;
  void InsertRows(int index, int count) const;
  void RemoveRows(int index, int count) const;
  // The cell at (column, row), or nothing when there is none.
  std::optional<UnoCell> Cell(int column, int row) const;
  // Sets the text colour of all cells of the rectangle from (0, 0) to
  // (columns - 1, rows - 1) at once; false when the office cannot address
  // the rectangle as one range (a table with split or merged cells).
  bool SetCharColor(int columns, int rows, sal_Int32 color) const;
  // Replaces the whole text of every cell of the rectangle whose top left
  // cell is (0, `first_row`), one row of `texts` a table row, all in one
  // call; false when the office cannot address the rectangle as one range
  // (a table with split or merged cells there), and then some cells may
  // have been written.
  bool SetCellStrings(int first_row, const std::vector<std::vector<std::u16string>>& texts) const;

 private:
  css::uno::Reference<css::text::XTextTable> table_;
};

}  // namespace ormi
