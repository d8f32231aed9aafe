/*
 * Holds the steps of one selection round and the helpers they share. start_round fixes each test
 * location's environment type and makes the table of family values, returning the first value
 * column. propagate_round makes each family's progeny, value_and_select writes that family's row
 * of means into the table and selects within the family, select_families turns the among-family
 * selection's flags into keep flags, and gather_families applies them to the families and their
 * cross numbers and pedigree strings. stock_propagation, copy_individual and first_pedigree serve
 * the crossing-block generation.
 */
#include "GenerationFrame.h"

#include <cstring>
#include <limits>
#include <string>

#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Propagation.h"
#include "Tallis_IntToString.h"
#include "Text.h"
#include "runtime/Stop.h"
#include "Tallis_AmongFamilySelection.h"
#include "Tallis_FindGPValues.h"
#include "Tallis_WithinFamilySelection.h"
#include "runtime/Format.h"
#include "runtime/Uniform.h"
#include "runtime/Units.h"

namespace tallis {

// Sums the frequencies of the first NumETs - 1 types; the type is 1 plus how many running sums are
// at most u. With frequencies 0.2, 0.5 and 0.3 and u = 0.6, 0.2 counts but 0.7 does not, giving
// type 2. The last frequency is never added, so the result stays within 1..NumETs, and it is 1
// when NumETs is at most 1.
int drawn_environment_type(float u) {
  const brlib::GESystem& ge = brlib::ge_system();
  int type = 1;
  float cumulative = 0.0f;
  for (int k = 1; k <= ge.NumETs - 1; ++k) {
    cumulative += ge.ETs(k).ETFreq;
    if (cumulative <= u) ++type;
  }
  return type;
}

void fix_test_locations(SelectionRound& round) {
  // A negative NumTestLocations is taken as 0.
  const std::size_t locations = std::size_t(round.NumTestLocations > 0 ? round.NumTestLocations : 0);
  if (round.TestLocationETs.size() < locations || round.UsedETs.size() < locations)
    rt::stop("*** Error in the generation operations *** : the round has fewer test-location entries than " +
             std::to_string(round.NumTestLocations) + " test locations");
  rt::Unit& out = rt::unit(kTestLocationsUnit);
  for (int t = 1; t <= round.NumTestLocations; ++t) {
    const std::int32_t given = round.TestLocationETs(t);
    // A given type of 0 means one is drawn, each draw taking a random number; each used type goes
    // to the test-locations unit in an I4 field through write_partial.
    round.UsedETs(t) = given != 0 ? given : drawn_environment_type(rt::random_number());
    out.write_partial(rt::format_I(4, round.UsedETs(t)));
  }
}

int plants_per_family(const SelectionRound& round) {
  // The product is taken in 64 bits: 4 plots x 10 plants x 3 locations give 120 plants.
  const std::int64_t plants =
      std::int64_t(round.PlotsPerLocation) * round.PlantsPerPlot * std::int64_t(round.NumTestLocations);
  // The resources plan refuses such a round at start-up.
  if (plants > std::numeric_limits<std::int32_t>::max())
    rt::stop("*** Error in the generation operations *** : a family of " + std::to_string(plants) +
             " plants is more than a population holds");
  return int(plants);
}

int start_round(SelectionRound& round, int families, ValueTable& family_values) {
  fix_test_locations(round);
  const int first_column = first_value_column();
  make_value_table(family_values, families, first_column);
  return first_column;
}

int start_round(SelectionRound& round, const Families& families, const CrossNumberArray& cross_numbers,
                const PedigreeArray& pedigrees, ValueTable& family_values) {
  // The parallel arrays are checked before their count sizes the table.
  check_parallel_arrays(families, cross_numbers, pedigrees, selection_history());
  return start_round(round, families.count(), family_values);
}

void propagate_round(const brlib::Population& seed, brlib::Population& progeny, const SelectionRound& round,
                     std::int32_t cross, const CrossSources& sources) {
  // The progeny's size is set before BRLIB_INITIALISE and propagation.
  progeny.PopSize = plants_per_family(round);
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), progeny);
  propagate_family(propagation_type(round.PropagationType), seed, progeny, cross, sources);
}

void value_and_select(brlib::Population& family, const SelectionRound& round, int first_column,
                      ValueTable& family_values, int row) {
  ValueTable genotypic, phenotypic;
  TALLIS_FINDGPVALUES(family, round, first_column, genotypic, phenotypic);
  const int n = family.PopSize;
  // The row holds, for every column from first_column to the last, the family's mean phenotypic
  // value, summed in double and stored as float.
  for (int c = first_column; c <= last_value_column(); ++c) {
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += phenotypic(i, c);
    family_values(row, c) = float(sum / n);
  }
  // Within-family selection comes after the means, so they describe the whole family.
  TALLIS_WITHINFAMILYSELECTION(family, first_column, phenotypic, round.WithinFamilySelection);
}

std::vector<std::uint8_t> select_families(int first_column, const ValueTable& family_values,
                                  const SelectionSpecification& specification) {
  const int nf = int(family_values.extent(1));
  brlib::Array1<std::int32_t> flags;
  // Every family's flag starts at 1; after the among-family selection only a flag still equal to 1
  // keeps the family.
  flags.make(1, nf, 1);
  TALLIS_AMONGFAMILYSELECTION(nf, first_column, family_values, flags, specification);
  std::vector<std::uint8_t> keep(std::size_t(nf), 0);
  for (int f = 1; f <= nf; ++f) keep[std::size_t(f - 1)] = flags(f) == 1 ? 1 : 0;
  return keep;
}

void gather_families(std::span<const std::uint8_t> keep, Families& families, CrossNumberArray& cross_numbers,
                     PedigreeArray& pedigrees, bool history) {
  int kept = 0;
  // keep holds one flag per family in family order; any nonzero flag keeps.
  for (std::uint8_t k : keep) kept += k ? 1 : 0;
  CrossNumberArray crosses;
  crosses.make(1, kept);
  PedigreeArray strings;
  if (history) strings.make(1, kept);
  int j = 0;
  for (int f = 1; f <= int(keep.size()); ++f) {
    if (!keep[std::size_t(f - 1)]) continue;
    ++j;
    // The old arrays are read by old family number before being replaced.
    crosses(j) = cross_numbers(f);
    if (history) strings(j) = pedigrees(f);
  }
  // retain ends the program when the flags do not number the families.
  families.retain(keep);
  cross_numbers = std::move(crosses);
  if (history) pedigrees = std::move(strings);
}

StockPropagation stock_propagation(std::string_view field) {
  // Trailing blanks are trimmed; any text other than "clone" or "self" stops the run.
  const std::string_view text = brlib::trim_right(field);
  if (text == "clone") return StockPropagation::Clone;
  if (text == "self") return StockPropagation::Self;
  stop_with_run_log("Propagation Type for CB generation out of range!");
}

void copy_individual(const brlib::Population& from, int individual, brlib::Population& to) {
  if (individual < 1 || individual > from.PopSize)
    rt::stop("*** Error in the generation operations *** : crossing-block individual " + std::to_string(individual) +
             " outside 1.." + std::to_string(from.PopSize));
  // The row length comes from the destination's genotype array; every one of its PopSize plants
  // gets the same genotype.
  const std::int8_t* source = from.Genotype.homologue(individual, 1).data();
  const std::size_t row = std::size_t(to.Genotype.num_genes()) * 2;
  to.Genotype.overwrite(to.PopSize);
  for (int j = 1; j <= to.PopSize; ++j) std::memcpy(to.Genotype.homologue(j, 1).data(), source, row);
}

PedigreeString first_pedigree(char letter, int number) {
  // The letter, a blank, then the number's text from TALLIS_INTTOSTRING, blank-padded to 80
  // characters.
  return PedigreeString(std::string(1, letter) + " " + TALLIS_INTTOSTRING(number));
}

void check_parallel_arrays(const Families& families, const CrossNumberArray& cross_numbers,
                           const PedigreeArray& pedigrees, bool history) {
  const std::size_t nf = std::size_t(families.count());
  // Pedigree strings are only counted when history is on.
  if (cross_numbers.size() != nf || (history && pedigrees.size() != nf))
    rt::stop("*** Error in the generation operations *** : " + std::to_string(nf) + " families but " +
             std::to_string(cross_numbers.size()) + " cross numbers and " + std::to_string(pedigrees.size()) +
             " pedigree strings");
}

// Any value of SelectionHistoryOutput other than 1 turns history off.
bool selection_history() { return common_settings().SelectionHistoryOutput == 1; }

}  // namespace tallis
