/*
 * Wraps a Writer text table and its cells in thin handles that hold one UNO reference each and ask
 * the office anew on every call. Single cells are reached through Cell, and their content is read
 * and written through UnoText, so a cell's text follows the same rules as any other text. The two
 * rectangle calls, SetCharColor and SetCellStrings, put the work of many cells into one call and
 * answer false when the office refuses it, which lets a caller go cell by cell instead; an office
 * that is gone still throws.
 */
#include "writer/uno_table.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>

#include "office/uno_string.h"

namespace ormi {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

UnoText UnoCell::Text() const {
  return UnoText(Reference<css::text::XText>(cell_, UNO_QUERY_THROW));
}

UnoTextEnumeration UnoCell::Enumerate() const {
  Reference<css::container::XEnumerationAccess> access(cell_, UNO_QUERY_THROW);
  return UnoTextEnumeration(access->createEnumeration());
}

std::u16string UnoCell::GetString() const { return FromOUString(Text().Get()->getString()); }

void UnoCell::SetString(std::u16string_view text) const { Text().SetString(text); }

void UnoCell::SetBackColor(sal_Int32 color) const {
  Reference<css::beans::XPropertySet> properties(cell_, UNO_QUERY_THROW);
  properties->setPropertyValue("BackColor", Any(color));
}

bool UnoTable::SetCharColor(int columns, int rows, sal_Int32 color) const {
  // An empty rectangle would ask for a last column or row of -1, so it counts as done without a
  // call.
  if (columns <= 0 || rows <= 0) return true;
  try {
    Reference<css::table::XCellRange> table(table_, UNO_QUERY_THROW);
    // Both corners belong to the range: 3 columns and 2 rows give (0, 0) to (2, 1).
    Reference<css::beans::XPropertySet> range(
        table->getCellRangeByPosition(0, 0, columns - 1, rows - 1), UNO_QUERY_THROW);
    range->setPropertyValue("CharColor", Any(color));
    return true;
  } catch (const css::lang::DisposedException&) {
    throw;  // the office is gone
  } catch (...) {
    return false;
  }
}

bool UnoTable::SetCellStrings(int first_row,
                              const std::vector<std::vector<std::u16string>>& texts) const {
  if (texts.empty() || texts[0].empty()) return true;
  const int rows = static_cast<int>(texts.size());
  // The first row sets the width for all: every other row must hold at least that many strings,
  // because texts[r][c] is read unchecked.
  const int columns = static_cast<int>(texts[0].size());
  css::uno::Sequence<css::uno::Sequence<Any>> data(rows);
  for (int r = 0; r < rows; ++r) {
    css::uno::Sequence<Any> row(columns);
    for (int c = 0; c < columns; ++c) row.getArray()[c] <<= ToOUString(texts[r][c]);
    data.getArray()[r] = row;
  }
  try {
    Reference<css::table::XCellRange> table(table_, UNO_QUERY_THROW);
    // The data must have exactly the shape of the range: with `first_row` 2 and three rows of
    // texts it spans rows 2 to 4.
    Reference<css::sheet::XCellRangeData> range(
        table->getCellRangeByPosition(0, first_row, columns - 1, first_row + rows - 1),
        UNO_QUERY_THROW);
    range->setDataArray(data);
    return true;
  } catch (const css::lang::DisposedException&) {
    throw;  // the office is gone
  } catch (...) {
    // Cells the office wrote before it failed are written again by the
    // caller, cell by cell.
    return false;
  }
}

int UnoTable::RowCount() const { return table_->getRows()->getCount(); }

void UnoTable::InsertRows(int index, int count) const {
  table_->getRows()->insertByIndex(index, count);
}

void UnoTable::RemoveRows(int index, int count) const {
  table_->getRows()->removeByIndex(index, count);
}

std::optional<UnoCell> UnoTable::Cell(int column, int row) const {
  Reference<css::table::XCellRange> range(table_, UNO_QUERY_THROW);
  try {
    Reference<css::table::XCell> cell = range->getCellByPosition(column, row);
    // An empty reference and an index out of bounds both become nothing; other exceptions reach
    // the caller.
    if (!cell.is()) return std::nullopt;
    return UnoCell(cell);
  } catch (const css::lang::IndexOutOfBoundsException&) {
    return std::nullopt;
  }
}

}  // namespace ormi
