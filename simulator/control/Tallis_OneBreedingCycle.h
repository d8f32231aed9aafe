#pragma once

#include <cstdint>

#include "Population.h"
#include "StrategySet.h"
#include "Tallis_FindCrossParents.h"

namespace tallis {

// Runs one breeding cycle of a strategy: its generations and their selection rounds from the
// crossing block and the cycle's cross parents table, continuing the cycle's ".res" and ".cro"
// rows, and hands back one plant of every family that still has plants as the selected lines.
void TALLIS_ONEBREEDINGCYCLE(int model, int strategy_number, int run, int cycle, brlib::Population& crossing_block,
                             const CrossParentsTable& cross_parents, Strategy& strategy,
                             brlib::Population& selected_lines);

// Gives back the storage that the families keep from cycle to cycle (close-down).
void release_cycle_storage();

}  // namespace tallis
