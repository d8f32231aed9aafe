/*
 * Values every plant of a family for selection. TALLIS_FINDGPVALUES checks that the plants fill
 * the round's test locations and makes both value tables. It then optionally stores the marker
 * score in column 0, lays the plants out location by location and lets BRLIB_PHENOTYPEVALUES give
 * the genotypic and phenotypic trait values. Composite columns come last: weighted sums and
 * products are formed from the trait columns, and indices from the whole family through the
 * optimum or marker-assisted index routines. Each library record part is initialised just before
 * use and closed down after its values are copied.
 */
#include "Tallis_FindGPValues.h"

#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "Brlibm_PhenotypeValues.h"
#include "GESystem.h"
#include "Tallis_CompositeValues.h"
#include "Tallis_MASIndex1.h"
#include "Tallis_MASIndex2.h"
#include "Tallis_OptimumIndex.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

using brlib::Array1;
using brlib::Array2;
using brlib::RecordPart;

constexpr int kKeepEnvironments = 2;  // BRLIB_PHENOTYPEVALUES keeps the caller's EnvSlotET

// The plants must fill the round's test locations exactly, each location with its environment.
void check_placement(const brlib::Population& family, const SelectionRound& round) {
  // The counts are not range-checked on reading: their product is formed in double, exact for
  // every product near a population size and never overflowing.
  const double block = double(round.PlotsPerLocation) * double(round.PlantsPerPlot);
  // Worked example: 2 plots of 5 plants at each of 3 locations need a family of exactly 30 plants.
  if (double(family.PopSize) != block * double(round.NumTestLocations))
    rt::stop("--Plant values: a family of " + std::to_string(family.PopSize) + " plants does not fill " +
             std::to_string(round.NumTestLocations) + " test locations of " + std::to_string(round.PlotsPerLocation) +
             " x " + std::to_string(round.PlantsPerPlot) + " plants");
  // Every location needs an environment type in UsedETs; with no locations this check is skipped.
  if (round.NumTestLocations > 0 && round.UsedETs.size() < std::size_t(round.NumTestLocations))
    rt::stop("--Plant values: the environment types of the test locations are not set");
}

// Plants stand in blocks of PlotsPerLocation x PlantsPerPlot, one block per test location.
void place_plants(brlib::Population& family, const SelectionRound& round) {
  // With 2 plots of 5 plants, plants 1..10 take UsedETs(1), plants 11..20 take UsedETs(2), and so
  // on.
  const int block = round.PlotsPerLocation * round.PlantsPerPlot;
  brlib::PopulationValues& v = family.Values;
  for (int t = 1; t <= round.NumTestLocations; ++t)
    for (int i = (t - 1) * block + 1; i <= t * block; ++i) v.EnvSlotET(i, 1) = round.UsedETs(t);
  // Value trait k is trait k, so the library's trait index matches the table column filled from
  // it.
  for (int k = 1; k <= v.NumValueTraits; ++k) v.ValueTraits(k) = k;
}

// The genotypic and phenotypic values of one component of a composite, plant by plant.
struct ComponentValues {
  Array2<float> g, z;  // (1:n, 1:components)
};

// Copies, for each plant, the table column of each of the composite's first components trait IDs
// into column j of g and z; the marker-assisted indices pass 1, so only their first trait is used.
ComponentValues component_values(const CompositeTrait& composite, int components, const ValueTable& genotypic,
                                 const ValueTable& phenotypic, int n) {
  ComponentValues c;
  c.g.make(1, n, 1, components);
  c.z.make(1, n, 1, components);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= components; ++j) {
      c.g(i, j) = genotypic(i, composite.TraitIDs(j));
      c.z(i, j) = phenotypic(i, composite.TraitIDs(j));
    }
  return c;
}

// ---- The composite indices over a whole family (kinds 3 to 5) ------------------------------
// Each receives the family's component values and writes the composite's genotypic value H and
// phenotypic value I of every plant.

void optimum_index(int /*k*/, int n, const ComponentValues& values, const Array1<float>& weights, Array1<float>& H,
                   Array1<float>& I) {
  // The number of components is taken from the copied arrays' second extent.
  TALLIS_OPTIMUMINDEX(n, int(values.g.extent(2)), values.g, values.z, weights, H, I);
}

void marker_assisted_index(int /*k*/, CompositeKind kind, int n, const Array2<std::int32_t>& markers,
                           const ComponentValues& trait, float w1, float w2, Array1<float>& H, Array1<float>& I) {
  const int nm = int(markers.extent(2));
  // With a single component each array holds exactly n values, so its data pointer spans the
  // plants in order.
  const std::span<const float> g(trait.g.data(), std::size_t(n)), z(trait.z.data(), std::size_t(n));
  if (kind == CompositeKind::MarkerAssistedIndex1)
    TALLIS_MASINDEX1(n, nm, markers, g, z, w1, w2, H, I);
  else
    TALLIS_MASINDEX2(n, nm, markers, g, z, w1, w2, H, I);
}

// --------------------------------------------------------------------------------------------

void family_index(int k, const brlib::Population& family, ValueTable& genotypic, ValueTable& phenotypic) {
  const CompositeTrait& composite = composite_traits().CompositeTraits(k);
  const auto kind = static_cast<CompositeKind>(composite.CompositeKind);
  const int n = family.PopSize;
  Array1<float> H, I;
  H.make(1, n, 0.0f);
  I.make(1, n, 0.0f);
  switch (kind) {
    case CompositeKind::OptimumIndex:
      optimum_index(k, n, component_values(composite, composite.NumTraitIDs, genotypic, phenotypic, n),
                    composite.Weights, H, I);
      break;
    case CompositeKind::MarkerAssistedIndex1:
    case CompositeKind::MarkerAssistedIndex2:
      marker_assisted_index(k, kind, n, marker_matrix(family), component_values(composite, 1, genotypic, phenotypic, n),
                            composite.Weights(1), composite.Weights(2), H, I);
      break;
    case CompositeKind::WeightedSum:
    case CompositeKind::WeightedProduct:
      // Weighted kinds are valued by weighted_composite in the caller, so nothing is written here.
      return;
  }
  // Composite k sits after all the traits: with 3 traits, composite 2 fills column 5.
  const int column = brlib::ge_system().NumTraits + k;
  for (int i = 1; i <= n; ++i) {
    genotypic(i, column) = H(i);
    phenotypic(i, column) = I(i);
  }
}

}  // namespace

// Marker loci are collected in gene order, and each plant's two homologues are read at each of
// them; alleles 1 and 1 give 0, 1 and 2 give 1, 2 and 2 give 2.
brlib::Array2<std::int32_t> marker_matrix(const brlib::Population& family) {
  const brlib::GESystem& ge = brlib::ge_system();
  std::vector<int> loci;
  for (int g = 1; g <= ge.NumGenes; ++g)
    if (ge.Genes(g).MarkerType != 0) loci.push_back(g);
  Array2<std::int32_t> x;
  x.make(1, family.PopSize, 1, int(loci.size()), 0);
  for (int i = 1; i <= family.PopSize; ++i) {
    const auto h1 = family.Genotype.homologue(i, 1), h2 = family.Genotype.homologue(i, 2);
    for (int j = 1; j <= int(loci.size()); ++j) {
      const int g = loci[std::size_t(j - 1)];
      x(i, j) = std::int32_t(h1(g)) + std::int32_t(h2(g)) - 2;
    }
  }
  return x;
}

void TALLIS_FINDGPVALUES(brlib::Population& family, const SelectionRound& round, int first_value_column,
                         ValueTable& genotypic, ValueTable& phenotypic) {
  const brlib::GESystem& ge = brlib::ge_system();
  const int n = family.PopSize;
  const int num_traits = ge.NumTraits;
  const int num_composites = composite_traits().NumCompositeTraits;
  // Only 0 and 1 are accepted: 0 adds the marker-score column, and 1 starts the tables at the
  // first trait.
  if (first_value_column != 0 && first_value_column != 1)
    rt::stop("--Plant values: the first value column is " + std::to_string(first_value_column) + ", not 0 or 1");
  check_placement(family, round);
  // All composites are checked before any table is made or any random number drawn.
  for (int k = 1; k <= num_composites; ++k) check_composite(k, first_value_column);
  make_value_table(genotypic, n, first_value_column);
  make_value_table(phenotypic, n, first_value_column);

  if (first_value_column == 0) {
    brlib::BRLIB_INITIALISE(int(RecordPart::MarkerScores), family);
    brlib::BRLIB_MARKERSCORES(family);
    // The marker score carries no error, so the same value goes into both tables.
    for (int i = 1; i <= n; ++i) phenotypic(i, 0) = genotypic(i, 0) = family.MarkerScore(i);
    brlib::BRLIB_CLOSEDOWN(int(RecordPart::MarkerScores), family);
  }

  brlib::PopulationValues& v = family.Values;
  // Plots per location times the number of locations; the single environment slot holds each
  // plant's location type.
  v.NumPlots = round.PlotsPerLocation * round.NumTestLocations;
  v.NumEnvSlots = 1;
  v.NumValueTraits = num_traits;
  brlib::BRLIB_INITIALISE(int(RecordPart::Values), family);
  place_plants(family, round);
  brlib::BRLIB_PHENOTYPEVALUES(family, kKeepEnvironments);
  for (int i = 1; i <= n; ++i)
    for (int t = 1; t <= num_traits; ++t) {
      genotypic(i, t) = v.GValue(i, t, 1);
      phenotypic(i, t) = v.PValue(i, t, 1);
    }
  brlib::BRLIB_CLOSEDOWN(int(RecordPart::Values), family);

  // Composites are valued only after every trait column is filled, in order k = 1, 2, ...
  for (int k = 1; k <= num_composites; ++k) {
    const auto kind = static_cast<CompositeKind>(composite_traits().CompositeTraits(k).CompositeKind);
    if (kind == CompositeKind::WeightedSum || kind == CompositeKind::WeightedProduct) {
      weighted_composite(k, genotypic, n);
      weighted_composite(k, phenotypic, n);
    } else {
      family_index(k, family, genotypic, phenotypic);
    }
  }
}

}  // namespace tallis
