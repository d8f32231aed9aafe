#pragma once
// The parents of a breeding cycle's crosses, from the parents file or drawn at random from the
// master lists of the crossing block, and the cross parents table that holds them.

#include <cstdint>
#include <optional>

#include "Bounded.h"
#include "Population.h"

namespace tallis {

// The columns of the cross parents table.
enum class CrossParent : int {
  FemaleParent = 1,     // female parent of the single cross
  MaleParent = 2,       // male parent of the single cross
  BackcrossParent = 3,  // recurrent parent of a "backcross" propagation
  TopcrossParent = 4,   // tester of a "topcross" propagation
  DblcrossFemale = 5,   // female parent of the second single cross of a "doublecross"
  DblcrossMale = 6,     // male parent of that second single cross
};
inline constexpr int kCrossParentColumns = 6;

// (1:NumCrosses, 1:6): row c holds the parents of cross c, as crossing-block individual numbers.
using CrossParentsTable = brlib::Array2<std::int32_t>;

// Makes the table with num_crosses rows (none when num_crosses < 1), all 0.
void make_cross_parents_table(CrossParentsTable& table, int num_crosses);

// Entry (c, column) of the table.
inline std::int32_t& cross_parent(CrossParentsTable& table, int c, CrossParent column) {
  return table(c, static_cast<int>(column));
}
inline std::int32_t cross_parent(const CrossParentsTable& table, int c, CrossParent column) {
  return table(c, static_cast<int>(column));
}

inline constexpr char kParentsOutOfRange[] = "--Parents in POX file out of range, and the program stops!";

// Whether some strategy reads the column: the single cross's two parents always, the backcross,
// topcross and double-cross parents only where a round of a strategy propagates by that type.
bool cross_parent_column_used(CrossParent column);

// The name of a column, as the parents file's layout calls it.
const char* cross_parent_column_name(CrossParent column);

// Fills every row of the table. With the unit of the open parents file, and ParentsFile not
// "random", reads the next model's block of records (ModelID, CrossID, six parents per cross);
// an entry of a used column outside 1..PopSize of the crossing block shows kParentsOutOfRange
// with a pause and gives found = 0. Otherwise draws the parents from the
// master lists of strategy 1's crossing-block round, by RNUND in the order of columns 1, 2, 4, 5,
// 6; a male drawn equal to his female moves once to the next entry of the male list. An empty
// master list gives found = 0 and leaves the table as it was. Else found = 1.
void TALLIS_FINDCROSSPARENTS(brlib::Population& crossing_block, CrossParentsTable& table, std::int32_t& found,
                             std::optional<int> parents_unit = std::nullopt);

}  // namespace tallis
