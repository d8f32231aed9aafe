#pragma once
// The frame that the five generation operations share: the environment types of the test
// locations, the values and within-family selection of one family, among-family selection and
// the gathering of the families that go on.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Families.h"
#include "Propagation.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// The ".16" output, whose open line the operations extend with their test locations.
inline constexpr int kTestLocationsUnit = 46;

// The environment type of every test location of the round into UsedETs: its TestLocationETs
// entry, or where that is 0 one drawn from the TPE frequencies with the run-time uniform
// generator (one draw per such location, in location order). Each is appended to the open line
// of unit 46 as an (I4) item.
void fix_test_locations(SelectionRound& round);

// The environment type that a uniform draw u picks: 1 + the number of cumulative frequencies
// ETFreq(1) + ... + ETFreq(k), k = 1..NumETs - 1, summed as 32-bit reals, that are <= u.
int drawn_environment_type(float u);

// PlotsPerLocation x PlantsPerPlot x NumTestLocations.
int plants_per_family(const SelectionRound& round);

// The start of every round: fixes its test locations, makes the family value table (one row per
// family, all 0) and returns the first value column.
int start_round(SelectionRound& round, int families, ValueTable& family_values);
// The same for a round over the families array, after checking that the cross numbers (and the
// pedigree strings when they are kept) are one per family.
int start_round(SelectionRound& round, const Families& families, const CrossNumberArray& cross_numbers,
                const PedigreeArray& pedigrees, ValueTable& family_values);

// Makes the round's plants of one family (plants_per_family of them) from the plants of `seed`
// by the round's PropagationType; `cross` is the family's cross number.
void propagate_round(const brlib::Population& seed, brlib::Population& progeny, const SelectionRound& round,
                     std::int32_t cross, const CrossSources& sources);

// Values the plants of a freshly made family at the round's test locations, stores the means of
// their phenotypic values (all plants, before selection) as row `row` of family_values, then
// selects within the family, which may leave it empty.
void value_and_select(brlib::Population& family, const SelectionRound& round, int first_column,
                      ValueTable& family_values, int row);

// Among-family selection over the rows of family_values: true for every family kept.
std::vector<std::uint8_t> select_families(int first_column, const ValueTable& family_values,
                                  const SelectionSpecification& specification);

// Keeps the families (and their cross numbers, and their pedigree strings when `history`)
// whose keep entry is true, in order.
void gather_families(std::span<const std::uint8_t> keep, Families& families, CrossNumberArray& cross_numbers,
                     PedigreeArray& pedigrees, bool history);

// The propagation of the crossing-block generation, which raises plants from one individual.
enum class StockPropagation { Clone, Self };

// The type that round 1 of generation 0 names; any other ends the program after the run-log
// line "Propagation Type for CB generation out of range!".
StockPropagation stock_propagation(std::string_view field);

// Every individual of `to` gets the genotype (every gene, both homologues) of individual
// `individual` of `from`, which must be one of its individuals.
void copy_individual(const brlib::Population& from, int individual, brlib::Population& to);

// The pedigree string that starts a family: the letter, a blank and the 4-character number.
PedigreeString first_pedigree(char letter, int number);

// Ends the program when the cross numbers (and, with `history`, the pedigree strings) are not
// one per family.
void check_parallel_arrays(const Families& families, const CrossNumberArray& cross_numbers,
                           const PedigreeArray& pedigrees, bool history);

// Whether pedigree strings are kept (SelectionHistoryOutput = 1).
bool selection_history();

}  // namespace tallis
