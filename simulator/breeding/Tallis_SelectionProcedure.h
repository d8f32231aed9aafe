#pragma once
// The selection procedure shared by within- and among-family selection: the entries of a
// selection specification act in turn on the rows of a value table that survived the entries
// before them, and the rows that survive all of them keep their selection flag 1.

#include <cstdint>
#include <span>
#include <string_view>

#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// The nine selection modes, as the strategy file spells them.
enum class SelectionModeKind {
  Top,             // "T":  proportion, highest values
  TopNumber,       // "TN": number, highest values
  Bottom,          // "B":  proportion, lowest values
  BottomNumber,    // "BN": number, lowest values
  Middle,          // "M":  proportion, a block from the middle of the ascending order
  Random,          // "R":  proportion, a random sample from the run stream
  RandomNumber,    // "RN": number, a random sample
  TopThreshold,    // "TV": values at or above the threshold
  BottomThreshold, // "BV": values at or below the threshold
};

// The kind of a 6-character blank-padded SelectionMode (compared on the whole field); ends the
// program with a message for any other text.
SelectionModeKind selection_mode_kind(std::string_view mode);

// How many of m candidates a proportion or number mode keeps: m x value (proportions) or value
// (numbers) rounded half away from zero, negative counting as 0, at most m. Threshold modes count
// their candidates themselves and are not handled here.
int number_to_select(SelectionModeKind kind, float value, int m);

// Applies the selection specification to rows 1..n of the table. Every flag(1..n) is 1 on entry; on return
// the rows dropped by some entry have flag 0. Random modes draw from the run stream only when
// they keep some but not all of their candidates. A TraitID whose column the table lacks ends
// the program with a message.
void selection_procedure(int n, int first_value_column, const ValueTable& values,
                         std::span<std::int32_t> flags, const SelectionSpecification& specification);

}  // namespace tallis
