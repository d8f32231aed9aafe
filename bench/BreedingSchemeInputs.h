#pragma once
// The input files of a plant breeding scheme at a chosen number of genes: 10 chromosomes, one
// additive trait on every gene with a heritability of about 0.5 among the starting lines, one
// environment type; a crossing block of 100 inbred lines; 50 single crosses of one F1 plant each;
// F2 by selfing, 100 plants per cross, the best fifth within each family, bulk advance; F3 by
// selfing, 100 plants per family, the best 10 families by their mean and the best 10 plants in
// each, pedigree advance; the 100 lines replace the crossing block. No optional output.

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorInputs.h"

namespace schemebench {

constexpr int kLines = 100;
constexpr int kChromosomes = 10;
constexpr int kCrosses = 50;
constexpr int kFamilyPlants = 100;

// Plants made by meiosis in one cycle (each from two gametes): the F1s, the F2s and the F3s.
constexpr int kCyclePlants = kCrosses + 2 * kCrosses * kFamilyPlants;
constexpr long kCycleGametes = 2L * kCyclePlants;

struct Extent {
  int runs = 10, cycles = 10;
};

inline void write_inputs(int genes, const Extent& extent) {
  siminputs::GESystemLayout sys;
  sys.genes = genes;
  sys.chromosomes = kChromosomes;
  sys.recombination = std::min(0.5f, 1.5f * float(kChromosomes) / float(genes));  // about 1.5 M each
  sys.traits = 1;
  sys.ets = 1;
  // Lines at frequency 1/2 with gene values 0 and 1 vary by genes / 4 between them.
  sys.within_error = 0.25f * float(genes);
  sys.among_error = 0.0f;
  sys.value = [](int, int) { return 1.0f; };
  siminputs::write_ge_system(sys, "scheme.ges");

  std::mt19937 draw(20261214);
  std::vector<int> alleles(std::size_t(kLines) * std::size_t(genes));
  for (int& a : alleles) a = 1 + int(draw() & 1u);
  // Inbred: both homologues of a line alike.
  const auto allele = [&](int i, int g, int) {
    return alleles[std::size_t(i - 1) * std::size_t(genes) + std::size_t(g - 1)];
  };
  siminputs::write_population(kLines, genes, allele, "scheme.pop");

  std::ostringstream zmp;
  zmp << "! no composites\n 0\n"
      << "! strategies runs cycles crosses update outputs x6 parents matings size\n"
      << " 1 " << extent.runs << " " << extent.cycles << " " << kCrosses << " 0 0 0 0 0 0 0 random 0 0\n"
      << " 1 'Scheme' 1\n"
      << " 1 0 CB clone pedigree 1 1 1 0\n 0\n 0\n"
      << " 3 0 F1 singlecross pedigree 1 1 1 0\n 0\n 0\n"
      << " F2 self bulk 1 " << kFamilyPlants << " 1 0\n 0\n 1 1 T 0.2\n"
      << " F3 self pedigree 1 " << kFamilyPlants << " 1 0\n 1 1 TN 10\n 1 1 TN 10\n";
  std::ofstream("scheme.zmp") << zmp.str();
  siminputs::write_settings("scheme.ges", "scheme.pop", "scheme.zmp", "scheme");
}

}  // namespace schemebench
