#pragma once
// Test systems and records for the generation operations: a bare G-E system of unlinked or
// linked biallelic genes for the propagation theory, the flow fixture's system (markers, two
// environment types, two traits) for whole rounds, and small builders for rounds and selection
// specifications.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "BreedingTestSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "GESystem.h"
#include "Population.h"
#include "StrategySet.h"
#include "TempDir.h"
#include "Text.h"
#include "numerics/Random.h"

namespace gentest {

using brlib::Population;

// A G-E system of `genes` biallelic genes, each with recombination frequency `rf` to the one
// before it, and nothing else.
inline void load_genes(int genes, float rf = 0.5f) {
  brlib::BRLIB_CLOSEDOWN(9);
  brlib::GESystem& ge = brlib::ge_system();
  ge.NumGenes = genes;
  ge.Genes.make(1, genes);
  for (int g = 1; g <= genes; ++g) ge.Genes(g).RecombFreq = rf;
}

// The flow fixture: 7 genes (a marker locus, gene 3 with three alleles), environment types
// "Dry" 0.6 and "Wet" 0.4, traits "Yield" and "Height".
inline void load_flow_system() {
  brlib::BRLIB_CLOSEDOWN(9);
  brlib::BRLIB_READGESYSTEM(testsupport::fixture("flow/fixed.ges"));
}

// A population of n individuals with its genotypes and parents made (all 0).
inline Population make_population(int n) {
  Population p;
  p.PopSize = n;
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), p);
  return p;
}

// n individuals whose alleles are drawn uniformly from each gene's alleles (run stream).
inline Population random_population(int n) {
  Population p = make_population(n);
  const brlib::GESystem& ge = brlib::ge_system();
  for (int i = 1; i <= n; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= ge.NumGenes; ++g) p.Genotype(i, g, h) = std::int8_t(num::rnund1(ge.Genes(g).NumAlleles));
  return p;
}

// Every allele of the population, individual by individual, homologue 1 then 2.
inline std::vector<int> alleles(const Population& p) {
  std::vector<int> out;
  for (int i = 1; i <= p.PopSize; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= p.Genotype.num_genes(); ++g) out.push_back(p.Genotype(i, g, h));
  return out;
}

struct Entry {
  int trait;
  const char* mode;
  float value;
};

inline tallis::SelectionSpecification specification(std::initializer_list<Entry> entries) {
  tallis::SelectionSpecification s;
  s.NumTraitIDs = int(entries.size());
  s.SelectedTraits.make(1, s.NumTraitIDs);
  int k = 0;
  for (const Entry& e : entries) {
    tallis::SelectionEntry& x = s.SelectedTraits(++k);
    x.TraitID = e.trait;
    x.SelectionMode = brlib::fit(e.mode, tallis::kSelectionModeLength);
    x.SelectionValue = e.value;
  }
  return s;
}

struct RoundSettings {
  const char* propagation = "self";
  const char* advance = "pedigree";
  int plots = 2;
  int plants = 3;
  std::vector<int> locations{1};
  tallis::SelectionSpecification within{};
  tallis::SelectionSpecification among{};
};

inline tallis::SelectionRound make_round(const RoundSettings& r) {
  tallis::SelectionRound round;
  round.PropagationType = brlib::fit(r.propagation, tallis::kRoundTextLength);
  round.GenerationAdvance = brlib::fit(r.advance, tallis::kRoundTextLength);
  round.PlotsPerLocation = r.plots;
  round.PlantsPerPlot = r.plants;
  round.NumTestLocations = int(r.locations.size());
  round.TestLocationETs.make(1, round.NumTestLocations);
  round.UsedETs.make(1, round.NumTestLocations);
  for (int t = 1; t <= round.NumTestLocations; ++t) round.TestLocationETs(t) = r.locations[std::size_t(t - 1)];
  round.WithinFamilySelection = r.within;
  round.AmongFamilySelection = r.among;
  return round;
}

}  // namespace gentest
