#pragma once
// Plant values for selection: the genotypic and phenotypic value of every plant of a family for
// the marker score, every trait and every composite trait, each plant in the environment type
// of the test location in which it stands.

#include "Population.h"
#include "StrategySet.h"
#include "Tallis_ValueTable.h"

namespace tallis {

// The family's PopSize must equal PlotsPerLocation x PlantsPerPlot x NumTestLocations of the
// round, whose UsedETs the caller has filled: plants stand in blocks of PlotsPerLocation x
// PlantsPerPlot, one block per test location in order. Both tables are made here with a row per
// plant and the columns first_value_column..last_value_column(). The family keeps NumPlots,
// NumEnvSlots and NumValueTraits as set here and leaves with the arrays it came with. Draws the
// phenotype errors from the run stream.
void TALLIS_FINDGPVALUES(brlib::Population& family, const SelectionRound& round, int first_value_column,
                         ValueTable& genotypic, ValueTable& phenotypic);

// The marker matrix of a family for the marker-assisted indices: X(i, j) is the sum of plant i's
// two allele numbers at the j-th marker locus (genes with MarkerType not 0, in gene order)
// minus 2.
brlib::Array2<std::int32_t> marker_matrix(const brlib::Population& family);

}  // namespace tallis
