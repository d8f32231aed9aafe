/*
 * Chooses the crossing block's female and male master lists. TALLIS_FINDMASTERLIST checks the
 * composites and builds one table of values for the whole block: the marker score, each
 * individual's genotypic value in the TPE from the population statistics, and the weighted
 * composites. It then runs among-family selection on that table twice, once per specification.
 * Both lists come from the same table, so an individual may appear in both.
 */
#include "Tallis_FindMasterList.h"

#include <algorithm>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "GESystem.h"
#include "Tallis_AmongFamilySelection.h"
#include "Tallis_CompositeValues.h"
#include "Tallis_ValueTable.h"

namespace tallis {

namespace {

using brlib::Array1;
using brlib::RecordPart;

// Fitness statistics at level 2 only: each individual's genotypic value in the TPE.
constexpr std::int32_t kTPEValuesOnly[6] = {2, 0, 0, 0, 0, 0};

ValueTable crossing_block_values(brlib::Population& block, int first_column) {
  const int n = block.PopSize;
  const int num_traits = brlib::ge_system().NumTraits;
  ValueTable values;
  make_value_table(values, n, first_column);

  if (first_column == 0) {
    brlib::BRLIB_INITIALISE(int(RecordPart::MarkerScores), block);
    brlib::BRLIB_MARKERSCORES(block);
    for (int i = 1; i <= n; ++i) values(i, 0) = block.MarkerScore(i);
    brlib::BRLIB_CLOSEDOWN(int(RecordPart::MarkerScores), block);
  }

  // The switch is copied in before the statistics part is initialised, so that only the TPE values
  // are computed; the block keeps it afterwards.
  std::copy(std::begin(kTPEValuesOnly), std::end(kTPEValuesOnly), block.StatSwitch.begin());
  brlib::BRLIB_INITIALISE(int(RecordPart::Statistics), block);
  brlib::BRLIB_CALCPOPSTATISTICS(block);
  for (int i = 1; i <= n; ++i)
    for (int t = 1; t <= num_traits; ++t) values(i, t) = block.Stats.IndTraitValue(i, t);
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::Statistics), block);

  // Indices over a family have no meaning here: their columns stay 0.
  for (int k = 1; k <= composite_traits().NumCompositeTraits; ++k) {
    const auto kind = static_cast<CompositeKind>(composite_traits().CompositeTraits(k).CompositeKind);
    if (kind == CompositeKind::WeightedSum || kind == CompositeKind::WeightedProduct) weighted_composite(k, values, n);
  }
  return values;
}

// The individuals that the selection specification keeps, ascending.
void master_list(const ValueTable& values, int n, int first_column, const SelectionSpecification& specification,
                 Array1<std::int32_t>& list) {
  Array1<std::int32_t> flags;
  // Every flag starts at 1, and the individuals still flagged 1 after selection are the kept ones.
  flags.make(1, n, 1);
  TALLIS_AMONGFAMILYSELECTION(n, first_column, values, flags, specification);
  // The list is sized by the count of kept flags, which can be 0.
  list.make(1, int(std::count(flags.begin(), flags.end(), 1)));
  int kept = 0;
  for (int i = 1; i <= n; ++i)
    if (flags(i) == 1) list(++kept) = i;
}

}  // namespace

void TALLIS_FINDMASTERLIST(brlib::Population& crossing_block, const SelectionSpecification& female_specification,
                           Array1<std::int32_t>& female_list, const SelectionSpecification& male_specification,
                           Array1<std::int32_t>& male_list) {
  const int first_column = first_value_column();
  const int n = crossing_block.PopSize;
  for (int k = 1; k <= composite_traits().NumCompositeTraits; ++k) check_composite(k, first_column);
  // Values are computed once and shared by both selections.
  const ValueTable values = crossing_block_values(crossing_block, first_column);
  master_list(values, n, first_column, female_specification, female_list);
  master_list(values, n, first_column, male_specification, male_list);
}

}  // namespace tallis
