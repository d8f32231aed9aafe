/*
 * Maps selection trait ids to value-table columns and sizes tables from the G-E system's trait
 * count plus the composite count.
 */
#include "Tallis_ValueTable.h"

#include "GESystem.h"
#include "StrategySet.h"

namespace tallis {

int first_value_column() { return brlib::ge_system().MarkerSwitch == 1 ? 0 : 1; }

int last_value_column() { return brlib::ge_system().NumTraits + composite_traits().NumCompositeTraits; }

int value_column(std::int32_t trait_id) {
  const int num_traits = brlib::ge_system().NumTraits;
  // Example: with 5 traits, id 3 gives column 3 and id 102 gives column 5 + 102 - 100 = 7.
  return trait_id <= num_traits ? trait_id : num_traits + trait_id - kCompositeTraitIDBase;
}

void make_value_table(ValueTable& table, int rows, int first_column) {
  table.make(1, rows, first_column, last_value_column(), 0.0f);
}

}  // namespace tallis
