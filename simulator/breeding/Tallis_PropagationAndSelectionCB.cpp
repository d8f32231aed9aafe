/*
 * Builds the crossing-block generation. Each crossing-block individual i becomes family i, whose
 * plants are either copies of it or its selfed offspring. The family gets cross number i and, when
 * selection history is kept, a pedigree built from 'P' and i. Each family is valued and selected
 * within itself as soon as it is made. The families are then selected on their value rows,
 * gathered and advanced under the "P00000" label.
 */
#include "Tallis_PropagationAndSelectionCB.h"

#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GenerationAdvance.h"
#include "GenerationFrame.h"
#include "Tallis_ValueTable.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

void TALLIS_PROPAGATIONANDSELECTIONCB(const Population& CrossingBlock, Families& families,
                                      CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                      SelectionRound& Round) {
  // A negative PopSize counts as no individuals, so no family is made and the selection runs on an
  // empty set.
  const int individuals = CrossingBlock.PopSize > 0 ? CrossingBlock.PopSize : 0;
  ValueTable family_values;
  const int first_column = start_round(Round, individuals, family_values);
  const bool history = selection_history();

  // The arrays are cleared and resized to 1..individuals before the loop, because family i is
  // appended and indexed in step with i.
  families.clear(brlib::ge_system().NumGenes);
  CrossNumbers.make(1, individuals);
  if (history) Pedigrees.make(1, individuals);

  Population family;
  for (int i = 1; i <= individuals; ++i) {
    family.PopSize = plants_per_family(Round);
    brlib::BRLIB_INITIALISE(int(RecordPart::Genotypes), family);
    // Every parent slot of every plant is set to i, so each plant records crossing-block
    // individual i as its parents.
    family.Parents.fill(i);
    switch (stock_propagation(Round.PropagationType)) {
      case StockPropagation::Clone:
        copy_individual(CrossingBlock, i, family);
        break;
      case StockPropagation::Self:
        brlib::BRLIB_CROSS(CrossingBlock, family, int(brlib::CrossMode::TwoParent));
        break;
    }
    CrossNumbers(i) = i;
    if (history) Pedigrees(i) = first_pedigree('P', i);
    value_and_select(family, Round, first_column, family_values, i);
    families.append(family);
  }
  // The work population is reused across all families and closed down once, after the last one.
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), family);

  // Every selected family goes on, an emptied one too.
  const std::vector<std::uint8_t> keep = select_families(first_column, family_values, Round.AmongFamilySelection);
  gather_families(keep, families, CrossNumbers, Pedigrees, history);
  advance_generation(Round.GenerationAdvance, families, CrossNumbers, Pedigrees, history, "P00000");
}

}  // namespace tallis
