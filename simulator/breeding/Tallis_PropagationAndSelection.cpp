#include "Tallis_PropagationAndSelection.h"

#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GenerationAdvance.h"
#include "GenerationFrame.h"
#include "Propagation.h"
#include "Tallis_ValueTable.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

namespace {

// The storage in which the next generation is built, kept from call to call: its plants then
// land in memory already in use instead of fresh pages, and the families handed in become the
// storage of the next call.
Families g_next;

}  // namespace

void TALLIS_PROPAGATIONANDSELECTION(const Population& CrossingBlock, std::int32_t NumCrosses,
                                    const CrossParentsTable& CrossParents, Families& families,
                                    CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                    SelectionRound& Round, std::int32_t CrossFamilySize) {
  ValueTable family_values;
  const int first_column = start_round(Round, families, CrossNumbers, Pedigrees, family_values);
  const int nf = families.count();

  const CrossSources sources{CrossingBlock, NumCrosses, CrossParents, CrossFamilySize};
  Families& next = g_next;
  next.clear(brlib::ge_system().NumGenes);
  Population previous, family;
  for (int i = 1; i <= nf; ++i) {
    // An emptied family stays empty: no draws, and a family value row of zeros.
    if (families.PopSize(i) == 0) {
      next.append_empty();
      continue;
    }
    families.copy_to(i, previous);
    propagate_round(previous, family, Round, CrossNumbers(i), sources);
    // Every new plant carries the crossing-block pair of the previous family's first plant.
    for (int j = 1; j <= family.PopSize; ++j) {
      family.Parents(j, 1) = previous.Parents(1, 1);
      family.Parents(j, 2) = previous.Parents(1, 2);
    }
    value_and_select(family, Round, first_column, family_values, i);
    next.append(family);
  }
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), previous);
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), family);

  // Only the selected families that kept a plant go on.
  std::vector<std::uint8_t> keep = select_families(first_column, family_values, Round.AmongFamilySelection);
  for (int i = 1; i <= nf; ++i)
    if (next.PopSize(i) == 0) keep[std::size_t(i - 1)] = 0;
  std::swap(families, next);
  gather_families(keep, families, CrossNumbers, Pedigrees, selection_history());
  advance_generation(Round.GenerationAdvance, families, CrossNumbers, Pedigrees, selection_history(), "C00000");
}

void release_generation_storage() { g_next.release(); }

}  // namespace tallis
