// Rows and cells by number, as Word counts them through content controls and
// custom XML.
#include <algorithm>

#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {

// Counts from 1 and gives -1 if the row is not among those RowsOf finds in its table.
int DocumentState::RowNumber(pugi::xml_node row) {
  pugi::xml_node table = EnclosingInStory(row, "w:tbl");
  std::vector<pugi::xml_node> rows = RowsOf(table);
  auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin()) + 1;
}

int DocumentState::CellCount(pugi::xml_node row) { return static_cast<int>(CellsOf(row).size()); }

// The same count within the cell's own row, again with -1 for a cell that is not found.
int DocumentState::CellNumber(pugi::xml_node cell) {
  std::vector<pugi::xml_node> cells = CellsOf(EnclosingInStory(cell, "w:tr"));
  auto it = std::find(cells.begin(), cells.end(), cell);
  return it == cells.end() ? -1 : static_cast<int>(it - cells.begin()) + 1;
}

const std::vector<pugi::xml_node>& DocumentState::RowsOfTable(pugi::xml_node table) {
  // The structure generation is passed along with the table, which ties a list to the structure it
  // was built from.
  return rows_of_table_.Get(structure_generation_, table,
                            [&](std::vector<pugi::xml_node>& rows) { rows = RowsOf(table); });
}

const std::vector<pugi::xml_node>& DocumentState::CellsOfRow(pugi::xml_node row) {
  return cells_of_row_.Get(structure_generation_, row, [&](std::vector<pugi::xml_node>& cells) {
    // Emptied first so that cells already in the vector do not stay ahead of those collected.
    cells.clear();
    CollectChildren(row, "w:tc", cells);
  });
}

// Both numbers start at 1 and are checked before indexing. The column limit is that of the chosen
// row: with rows of three and two cells, (1, 3) is found and (2, 3) throws.
pugi::xml_node DocumentState::CellAt(pugi::xml_node table, int row, int column) {
  const std::vector<pugi::xml_node>& rows = RowsOfTable(table);
  if (row < 1 || row > static_cast<int>(rows.size())) throw WordError("no such table row");
  const std::vector<pugi::xml_node>& cells = CellsOfRow(rows[row - 1]);
  if (column < 1 || column > static_cast<int>(cells.size())) throw WordError("no such table cell");
  return cells[column - 1];
}

// A table without rows gives a null node.
pugi::xml_node DocumentState::LastRow(pugi::xml_node table) {
  std::vector<pugi::xml_node> rows = RowsOf(table);
  return rows.empty() ? pugi::xml_node() : rows.back();
}

}  // namespace ormi::word::engine
