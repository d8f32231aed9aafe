/*
 * Runs a further selection round on the families held in memory. Each non-empty family is copied
 * out and propagated into progeny, which are valued and selected only to fill that family's value
 * row. Among-family selection then picks the families to keep. No generation is advanced here.
 */
#include "Tallis_PropagationAndSelectionSS0.h"

#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GenerationFrame.h"
#include "Propagation.h"
#include "Tallis_ValueTable.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

void TALLIS_PROPAGATIONANDSELECTIONSS0(const Population& CrossingBlock, std::int32_t NumCrosses,
                                       const CrossParentsTable& CrossParents, Families& families,
                                       CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                       SelectionRound& Round, std::int32_t CrossFamilySize) {
  ValueTable family_values;
  const int first_column = start_round(Round, families, CrossNumbers, Pedigrees, family_values);
  const int nf = families.count();

  // The progeny only value their family: the family itself stays as it is.
  const CrossSources sources{CrossingBlock, NumCrosses, CrossParents, CrossFamilySize};
  Population family, progeny;
  for (int k = 1; k <= nf; ++k) {
    // An empty family is skipped, so its value row stays as start_round left it.
    if (families.PopSize(k) == 0) continue;
    families.copy_to(k, family);
    propagate_round(family, progeny, Round, CrossNumbers(k), sources);
    // Only the progeny are valued; the copy in families is never written back.
    value_and_select(progeny, Round, first_column, family_values, k);
  }
  // The two work populations are reused across all families and closed down once, after the loop.
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), family);
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), progeny);

  const std::vector<std::uint8_t> keep = select_families(first_column, family_values, Round.AmongFamilySelection);
  gather_families(keep, families, CrossNumbers, Pedigrees, selection_history());
}

}  // namespace tallis
