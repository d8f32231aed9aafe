#pragma once
// The propagation types of a selection round: how the plants of a family in the new generation
// are made from the plants of the same family in the previous step.

#include <cstdint>
#include <string>
#include <string_view>

#include "Bounded.h"
#include "Population.h"
#include "Tallis_FindCrossParents.h"

namespace tallis {

enum class PropagationType {
  Clone,        // copies of previous plants, drawn with replacement
  Random,       // random mating within the family
  Self,         // selfs of drawn plants
  NoSelf,       // random mating, a selfed pair moved to the next plant
  DH,           // doubled haploids of drawn plants
  Backcross,    // previous plant x the cross's BackcrossParent
  Topcross,     // previous plant x the cross's TopcrossParent
  Doublecross,  // previous plant x a single cross of DblcrossFemale x DblcrossMale
};

// What the crosses with the crossing block need: the operation's own arguments.
struct CrossSources {
  const brlib::Population& CrossingBlock;
  std::int32_t NumCrosses;
  const CrossParentsTable& CrossParents;
  std::int32_t CrossFamilySize;                     // plants of the single crosses of "doublecross"
};

// The type that a round's 16-character PropagationType names; any other text ends the program
// with a run-log message that names it.
PropagationType propagation_type(std::string_view field);

// Makes the plants of `next` (PopSize set, genotype and parents arrays made) from the m >= 1
// plants of `prev`; `cross` is the family's cross number (0: a cross is drawn for every plant).
// The draws come from the run stream in a fixed order, interleaved with the library's own.
void propagate_family(PropagationType type, const brlib::Population& prev, brlib::Population& next,
                      std::int32_t cross, const CrossSources& sources);

// Writes the message to the run log (when it is open) and ends the program with it.
[[noreturn]] void stop_with_run_log(const std::string& message);

}  // namespace tallis
