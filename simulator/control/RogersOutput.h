#pragma once
// The ".rog" rows of a breeding cycle: the parents of its crosses with their Rogers distance, the
// number of families of every cross after each generation, and how many selected lines of each
// cross beat their mid-parent and their better parent.

#include <cstdint>

#include "Families.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"

namespace tallis {

struct RogersRowStart {
  int model, strategy, run, cycle;
};

void write_cross_parent_rows(const RogersRowStart& start, const brlib::Population& crossing_block,
                             const CrossParentsTable& cross_parents);

void write_family_count_row(const RogersRowStart& start, const SelectionRound& first_round,
                            const CrossNumberArray& cross_numbers);

// `line_cross` holds the cross number of each selected line (1..PopSize of the lines).
void write_transgression_rows(const RogersRowStart& start, brlib::Population& crossing_block,
                              const CrossParentsTable& cross_parents, brlib::Population& selected_lines,
                              const brlib::Array1<std::int32_t>& line_cross);

}  // namespace tallis
