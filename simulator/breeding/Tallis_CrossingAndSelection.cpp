/*
 * Makes the first generation of families from the crossing block. For each cross 1..NumCrosses,
 * female and male stocks are grown from the crossing-block parents, and their drawn plants are
 * crossed into a family that is valued and selected within. Among-family selection then keeps
 * families, which are gathered and advanced. Families, CrossNumbers and Pedigrees are rebuilt in
 * parallel, the pedigrees only when history is on.
 */
#include "Tallis_CrossingAndSelection.h"

#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GenerationAdvance.h"
#include "GenerationFrame.h"
#include "Propagation.h"
#include "Tallis_ValueTable.h"
#include "numerics/Random.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

namespace {

constexpr int kGenotypes = int(RecordPart::Genotypes);

// A stock of plants grown from crossing-block individual `parent`.
void grow_stock(StockPropagation type, const Population& crossing_block, int parent, Population& parent_copy,
                Population& stock) {
  // Clone copies the parent into every stock plant. Self copies it into the one-plant parent_copy
  // and crosses that with itself, whose Parents rows all name plant 1.
  switch (type) {
    case StockPropagation::Clone:
      copy_individual(crossing_block, parent, stock);
      return;
    case StockPropagation::Self:
      copy_individual(crossing_block, parent, parent_copy);
      brlib::BRLIB_CROSS(parent_copy, stock, int(brlib::CrossMode::TwoParent));
      return;
  }
}

// A population of `size` plants whose Parents rows all name individual `parent`.
void make_stock(Population& stock, int size, int parent) {
  stock.PopSize = size;
  brlib::BRLIB_INITIALISE(kGenotypes, stock);
  stock.Parents.fill(parent);
}

}  // namespace

void TALLIS_CROSSINGANDSELECTION(const Population& CrossingBlock, std::int32_t NumCrosses,
                                 const CrossParentsTable& CrossParents, Families& families,
                                 CrossNumberArray& CrossNumbers, PedigreeArray& Pedigrees,
                                 const SelectionRound& CrossingBlockRound, SelectionRound& Round) {
  // A NumCrosses of 0 or below gives a table with no rows, and no families are made.
  const int crosses = NumCrosses > 0 ? NumCrosses : 0;
  ValueTable family_values;
  const int first_column = start_round(Round, crosses, family_values);
  const bool history = selection_history();

  // Each parent of a cross is represented by a stock of the crossing-block generation's size.
  const int stock_size = plants_per_family(CrossingBlockRound);
  Population parent_copy, female_stock, male_stock;
  make_stock(parent_copy, 1, 1);
  make_stock(female_stock, stock_size, 1);
  make_stock(male_stock, stock_size, 1);

  families.clear(brlib::ge_system().NumGenes);
  CrossNumbers.make(1, crosses);
  if (history) Pedigrees.make(1, crosses);

  Population family;
  brlib::Array1<int> draws;
  for (int i = 1; i <= crosses; ++i) {
    family.PopSize = plants_per_family(Round);
    brlib::BRLIB_INITIALISE(kGenotypes, family);
    // Looked up for each cross, so an unknown type ends the program at the first cross and is
    // never checked when there are no crosses.
    const StockPropagation type = stock_propagation(CrossingBlockRound.PropagationType);
    const int female = cross_parent(CrossParents, i, CrossParent::FemaleParent);
    const int male = cross_parent(CrossParents, i, CrossParent::MaleParent);
    grow_stock(type, CrossingBlock, female, parent_copy, female_stock);
    grow_stock(type, CrossingBlock, male, parent_copy, male_stock);

    // Mothers from the female stock, fathers from the male stock, drawn independently.
    const int n = family.PopSize;
    draws.make(1, n);
    // Two RNUND calls per family, column 1 then column 2, each on 1..stock_size.
    for (int column = 1; column <= 2; ++column) {
      num::RNUND(n, stock_size, draws.data());
      for (int j = 1; j <= n; ++j) family.Parents(j, column) = draws(j);
    }
    brlib::BRLIB_CROSS2POPULATIONS(female_stock, male_stock, family);

    // The cross number equals its index, and its pedigree starts with letter C.
    CrossNumbers(i) = i;
    if (history) Pedigrees(i) = first_pedigree('C', i);
    // After the cross, the Parents rows are set to the crossing-block individuals instead of the
    // stock plants drawn.
    for (int j = 1; j <= n; ++j) {
      family.Parents(j, 1) = female;
      family.Parents(j, 2) = male;
    }
    // Valued and selected before it is appended; a family that within-family selection empties is
    // still appended.
    value_and_select(family, Round, first_column, family_values, i);
    families.append(family);
  }
  // Each temporary population, including the last family, is closed down before among-family
  // selection.
  for (Population* p : {&parent_copy, &female_stock, &male_stock, &family})
    brlib::BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), *p);

  // Every selected family goes on, an emptied one too.
  const std::vector<std::uint8_t> keep = select_families(first_column, family_values, Round.AmongFamilySelection);
  gather_families(keep, families, CrossNumbers, Pedigrees, history);
  advance_generation(Round.GenerationAdvance, families, CrossNumbers, Pedigrees, history, "C00000");
}

}  // namespace tallis
