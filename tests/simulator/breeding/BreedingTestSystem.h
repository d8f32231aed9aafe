#pragma once
// A small G-E system and strategy-set records for the breeding-operation tests.
//
// Three environment types with TPE frequencies 0.5, 0.25, 0.25 and two traits without error:
// - gene 1, four alleles, trait 1: value 10 e + class in environment type e, so a plant's value
//   shows where it stood, and ten classes give ten distinct TPE values (17.5 + class);
// - gene 2, two alleles, trait 2: value = class (AA 1, Aa 2, aa 3) everywhere;
// - gene 3, two alleles, the marker locus (marker values AA 0, Aa 1, aa 2) when the system has
//   markers, a plain locus otherwise.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../../library/ModelTestSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_DefineTPEEntityValues.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "StrategySet.h"
#include "Text.h"

namespace breedingtest {

using namespace brlib;
using namespace tallis;

inline void load_system(bool markers) {
  modeltest::SystemLayout layout;
  layout.freq = {0.5f, 0.25f, 0.25f};
  layout.num_traits = 2;
  layout.genes = {{4, {1}}, {2, {2}}, {2, {}, markers ? 1 : 0, markers ? std::vector<float>{0, 1, 2} : std::vector<float>{}}};
  modeltest::build_system(layout);
  GESystem& ge = ge_system();
  ge.MarkerSwitch = markers ? 1 : 0;
  for (int e = 1; e <= 3; ++e) {
    for (int c = 1; c <= class_count(4); ++c) ge.Genes(1).GenoValue(1, e, c) = 10.0f * e + c;
    for (int c = 1; c <= 3; ++c) ge.Genes(2).GenoValue(1, e, c) = float(c);
  }
  for (int t = 1; t <= 2; ++t) ge.Traits(t).ErrorTable.make(1, 3, 1, 3, 0.0f);
  if (markers) {
    Trait& set = ge.Traits(0);
    set.NumTraitGenes = 1;
    set.TraitGenes.make(1, 1, 3);
    set.GeneTraitSlot.make(1, 1, 0);
  }
  BRLIB_DEFINETPEENTITYVALUES(1);
}

// The four-allele pair of gene 1 that has class c (1..10).
inline std::pair<int, int> class_alleles(int c) {
  for (int a = 1; a <= 4; ++a)
    for (int b = a; b <= 4; ++b)
      if (genotype_class(a, b, 4) == c) return {a, b};
  return {1, 1};
}

// One plant: the class of gene 1 and the alleles at genes 2 and 3.
struct Plant {
  int class1 = 1;
  int g2a = 1, g2b = 1;
  int g3a = 1, g3b = 1;
};

inline void set_plant(Population& p, int i, const Plant& plant) {
  const auto [a, b] = class_alleles(plant.class1);
  p.Genotype(i, 1, 1) = std::int8_t(a);
  p.Genotype(i, 1, 2) = std::int8_t(b);
  p.Genotype(i, 2, 1) = std::int8_t(plant.g2a);
  p.Genotype(i, 2, 2) = std::int8_t(plant.g2b);
  p.Genotype(i, 3, 1) = std::int8_t(plant.g3a);
  p.Genotype(i, 3, 2) = std::int8_t(plant.g3b);
}

// A population of n plants, plant i made by plant_of(i), parents (i, 1000 + i).
template <class PlantOf>
Population make_population(int n, PlantOf plant_of) {
  Population p;
  p.PopSize = n;
  BRLIB_INITIALISE(1, p);
  for (int i = 1; i <= n; ++i) {
    set_plant(p, i, plant_of(i));
    p.Parents(i, 1) = i;
    p.Parents(i, 2) = 1000 + i;
  }
  return p;
}

struct Entry {
  int trait;
  const char* mode;
  float value;
};

inline SelectionSpecification specification(std::initializer_list<Entry> entries) {
  SelectionSpecification selection;
  selection.NumTraitIDs = int(entries.size());
  selection.SelectedTraits.make(1, selection.NumTraitIDs);
  int k = 0;
  for (const Entry& e : entries) {
    SelectionEntry& s = selection.SelectedTraits(++k);
    s.TraitID = e.trait;
    s.SelectionMode = fit(e.mode, kSelectionModeLength);
    s.SelectionValue = e.value;
  }
  return selection;
}

struct Composite {
  int kind;
  std::vector<int> traits;
  std::vector<float> weights;
};

inline void set_composites(std::initializer_list<Composite> composites) {
  release_composite_traits();
  CompositeTraitSet& set = composite_traits();
  set.NumCompositeTraits = int(composites.size());
  set.CompositeTraits.make(1, set.NumCompositeTraits);
  int k = 0;
  for (const Composite& c : composites) {
    CompositeTrait& r = set.CompositeTraits(++k);
    r.NumTraitIDs = int(c.traits.size());
    r.CompositeKind = c.kind;
    r.TraitIDs.make(1, r.NumTraitIDs);
    r.Weights.make(1, r.NumTraitIDs);
    for (int j = 1; j <= r.NumTraitIDs; ++j) {
      r.TraitIDs(j) = c.traits[std::size_t(j - 1)];
      r.Weights(j) = c.weights[std::size_t(j - 1)];
    }
  }
}

// A round of `locations` test locations with these environment types already used.
inline SelectionRound round_at(int plots, int plants, std::initializer_list<int> used_ets) {
  SelectionRound round;
  round.PlotsPerLocation = plots;
  round.PlantsPerPlot = plants;
  round.NumTestLocations = int(used_ets.size());
  round.TestLocationETs.make(1, round.NumTestLocations, 0);
  round.UsedETs.make(1, round.NumTestLocations, 0);
  int t = 0;
  for (int e : used_ets) round.UsedETs(++t) = e;
  return round;
}

// Strategy 1 with only its crossing-block round, whose two specifications make the master lists.
inline void set_crossing_block_round(SelectionSpecification female, SelectionSpecification male) {
  release_pellam();
  StrategySet& set = pellam();
  set.NumStrategies = 1;
  set.Strategies.make(1, 1);
  Strategy& s = set.Strategies(1);
  s.Generations.make(0, 0);
  Generation& g = s.Generations(0);
  g.NumRounds = 1;
  g.Rounds.make(1, 1);
  g.Rounds(1).AmongFamilySelection = std::move(female);
  g.Rounds(1).WithinFamilySelection = std::move(male);
}

// Empties the strategy set and the G-E system after each test.
inline void release_all() {
  release_strategy_set();
  BRLIB_CLOSEDOWN(9);
}

}  // namespace breedingtest
