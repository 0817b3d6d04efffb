// Looking names up in the sorted variable table.
#pragma once

#include <string_view>

#include "job/variable_table.h"

namespace ormi {

struct Lookup {
  int entry = 0;      // VariableTable entry, 0 when the name is not defined
  int row_count = 0;  // entries of a multi-row ("CNT") name, else 0
};

// Upper-cases `name`, drops one final '-', and bisects the table with the
// probe sequence the table's order was built for. A multi-row name (one that
// contains "CNT") answers its first entry and the number of its entries.
Lookup FindVariable(const VariableTable& table, std::u16string_view name);

// True for a name that asks for the negated number (a final '-').
bool IsNegatedName(std::u16string_view name);
// True when the upper-cased name contains "CNT".
bool IsMultiRowName(std::u16string_view name);

}  // namespace ormi
