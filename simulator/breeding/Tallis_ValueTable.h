#pragma once
// The value tables on which selection works: one row per plant, family or crossing-block
// individual (1..n) and one column per value, from FirstValueColumn to NumTraits +
// NumCompositeTraits. Column 0, the marker score, exists only when the G-E system has markers;
// columns 1..NumTraits hold the traits and column NumTraits + k composite trait k.

#include <cstdint>

#include "Bounded.h"

namespace tallis {

using ValueTable = brlib::Array2<float>;  // (1:rows, FirstValueColumn:last_value_column())

// 0 when the G-E system has markers (MarkerSwitch 1), else 1.
int first_value_column();
// NumTraits + NumCompositeTraits.
int last_value_column();
// The column a selection entry's TraitID names: TraitID itself up to NumTraits, else
// NumTraits + TraitID - 100 (101 is the first composite). Not checked against the table.
int value_column(std::int32_t trait_id);
// Makes the table with `rows` rows and the columns first_column..last_value_column(), all 0.
void make_value_table(ValueTable& table, int rows, int first_column);

}  // namespace tallis
