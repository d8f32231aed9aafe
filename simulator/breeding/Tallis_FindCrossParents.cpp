/*
 * Fills the cross parents table either from the parents file or by random draws from the crossing
 * block's master lists. TALLIS_FINDCROSSPARENTS chooses the path. A given file unit, unless
 * random_parents() holds, goes to read_parents_file, whose range check asks
 * cross_parent_column_used which columns matter. Otherwise draw_parents finds strategy 1's
 * crossing-block round, builds the female and male master lists from its two selection
 * specifications, and fills the columns from positions drawn on the run stream. The order of the
 * draws fixes which random numbers each column gets.
 */
#include "Tallis_FindCrossParents.h"

#include <string>
#include <vector>

#include "StrategySet.h"
#include "Tallis_FindMasterList.h"
#include "numerics/Random.h"
#include "runtime/Console.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

using brlib::Array1;

// An unmade table counts as zero rows, so both the reader and the draws then do nothing.
int num_rows(const CrossParentsTable& table) { return table.made() ? int(table.extent(1)) : 0; }

// Reads the next model's block of the parents file into the table; true when every entry names
// an individual of the crossing block.
bool read_parents_file(int unit_number, int pop_size, CrossParentsTable& table) {
  rt::Unit& unit = rt::unit(unit_number);
  const int crosses = num_rows(table);
  for (int c = 1; c <= crosses; ++c) {
    std::int32_t model_id = 0, cross_id = 0;
    // Each record holds two leading numbers and then the six parents of one cross, one record per
    // table row.
    rt::ListRead record(unit);
    record >> model_id >> cross_id;
    for (int column = 1; column <= kCrossParentColumns; ++column) record >> table(c, column);
  }
  // The check runs only after the whole block is read, so the unit has passed this model's records
  // even when an entry fails; entries of unused columns may hold any value.
  for (int c = 1; c <= crosses; ++c)
    for (int column = 1; column <= kCrossParentColumns; ++column)
      if (cross_parent_column_used(CrossParent(column)) && (table(c, column) < 1 || table(c, column) > pop_size))
        return false;
  return true;
}

// Positions in 1..list_size for every cross, from the run stream.
std::vector<int> draw_positions(int crosses, int list_size) {
  std::vector<int> positions(static_cast<std::size_t>(crosses));
  num::RNUND(crosses, list_size, positions.data());
  return positions;
}

// A male position that names the cross's female moves once to the next entry of the male list.
void avoid_selfs(const Array1<std::int32_t>& females, const std::vector<int>& female_positions,
                 const Array1<std::int32_t>& males, std::vector<int>& male_positions) {
  const int num_males = int(males.size());
  // Worked example with 5 males: a clashing position 5 wraps to 1, and a clashing position 2
  // becomes 3.
  for (std::size_t c = 0; c < male_positions.size(); ++c)
    if (females(female_positions[c]) == males(male_positions[c]))
      male_positions[c] = male_positions[c] % num_males + 1;
}

void fill_column(CrossParentsTable& table, CrossParent column, const Array1<std::int32_t>& list,
                 const std::vector<int>& positions) {
  for (std::size_t c = 0; c < positions.size(); ++c) cross_parent(table, int(c) + 1, column) = list(positions[c]);
}

// Stops the run when strategy 1 has no round 1 in generation 0, because the master lists come from
// that round's selection specifications.
const SelectionRound& crossing_block_round() {
  const StrategySet& set = pellam();
  if (set.NumStrategies < 1 || !set.Strategies.made() || !set.Strategies(1).Generations.made() ||
      set.Strategies(1).Generations(0).NumRounds < 1)
    rt::stop("--No crossing-block round in strategy 1: the master lists cannot be made");
  return set.Strategies(1).Generations(0).Rounds(1);
}

void draw_parents(brlib::Population& crossing_block, CrossParentsTable& table, std::int32_t& found) {
  const SelectionRound& round = crossing_block_round();
  Array1<std::int32_t> females, males;
  // The among-family specification gives the female list and the within-family specification the
  // male list.
  TALLIS_FINDMASTERLIST(crossing_block, round.AmongFamilySelection, females, round.WithinFamilySelection, males);
  const int num_females = int(females.size()), num_males = int(males.size());
  // With either list empty no position can be drawn, so found becomes 0 and the table keeps its
  // previous entries.
  if (num_females == 0 || num_males == 0) {
    found = 0;
    return;
  }
  const int crosses = num_rows(table);
  const std::vector<int> female = draw_positions(crosses, num_females);
  std::vector<int> male = draw_positions(crosses, num_males);
  avoid_selfs(females, female, males, male);
  fill_column(table, CrossParent::FemaleParent, females, female);
  fill_column(table, CrossParent::MaleParent, males, male);
  // The backcross column reuses the female positions, so each cross's recurrent parent is its own
  // female parent; the topcross column gets a fresh draw from the female list.
  fill_column(table, CrossParent::BackcrossParent, females, female);
  fill_column(table, CrossParent::TopcrossParent, females, draw_positions(crosses, num_females));
  // The second single cross of a double cross gets its own pair of draws and the same shift of a
  // male equal to his female.
  const std::vector<int> second_female = draw_positions(crosses, num_females);
  std::vector<int> second_male = draw_positions(crosses, num_males);
  avoid_selfs(females, second_female, males, second_male);
  fill_column(table, CrossParent::DblcrossFemale, females, second_female);
  fill_column(table, CrossParent::DblcrossMale, males, second_male);
}

}  // namespace

// Female and male columns count as used without consulting the strategies; any other column is
// used when some round of any generation of any strategy, generation 0 included, has the matching
// propagation type.
bool cross_parent_column_used(CrossParent column) {
  const char* type = nullptr;
  switch (column) {
    case CrossParent::FemaleParent:
    case CrossParent::MaleParent:
      return true;
    case CrossParent::BackcrossParent:
      type = "backcross";
      break;
    case CrossParent::TopcrossParent:
      type = "topcross";
      break;
    case CrossParent::DblcrossFemale:
    case CrossParent::DblcrossMale:
      type = "doublecross";
      break;
  }
  const StrategySet& set = pellam();
  for (int s = 1; s <= set.NumStrategies && set.Strategies.made(); ++s) {
    const Strategy& strategy = set.Strategies(s);
    for (int g = 0; g <= strategy.NumGenerations && strategy.Generations.made(); ++g) {
      const Generation& generation = strategy.Generations(g);
      for (int r = 1; r <= generation.NumRounds && generation.Rounds.made(); ++r)
        if (text_is(generation.Rounds(r).PropagationType, type)) return true;
    }
  }
  return false;
}

const char* cross_parent_column_name(CrossParent column) {
  constexpr const char* kNames[kCrossParentColumns] = {"FemaleParent",   "MaleParent",     "BackcrossParent",
                                                       "TopcrossParent", "DblcrossFemale", "DblcrossMale"};
  // The enum starts at 1, so FemaleParent maps to kNames[0] and DblcrossMale to kNames[5].
  return kNames[static_cast<int>(column) - 1];
}

void make_cross_parents_table(CrossParentsTable& table, int num_crosses) {
  table.make(1, num_crosses, 1, kCrossParentColumns, 0);
}

void TALLIS_FINDCROSSPARENTS(brlib::Population& crossing_block, CrossParentsTable& table, std::int32_t& found,
                             std::optional<int> parents_unit) {
  // found starts at 1, and only the failures below lower it.
  found = 1;
  // A table that has rows but fewer than six columns stops the run before any read or draw.
  if (num_rows(table) > 0 && table.extent(2) < std::size_t(kCrossParentColumns))
    rt::stop("--The cross parents table needs " + std::to_string(kCrossParentColumns) + " columns");
  // After reading, the function returns without drawing, whether or not the range check passed.
  if (parents_unit && !random_parents()) {
    if (!read_parents_file(*parents_unit, crossing_block.PopSize, table)) {
      rt::pause(kParentsOutOfRange);
      found = 0;
    }
    return;
  }
  draw_parents(crossing_block, table, found);
}

}  // namespace tallis
