#pragma once
// A simulation at a realistic size, driven in process one cycle at a time: a crossing block of
// 1,000 individuals, two traits, three environment types and a chosen number of genes on ten
// chromosomes; a strategy of 50 single crosses of 100 plants (10 plots of 5 at 2 locations, the
// best tenth of each family, the best 10 families, pedigree advance) and one further selfed round
// of 20 plants per line (the best fifth, the best 50 lines); the crossing block redrawn from
// itself and the selected lines, one round of random mating into 1,000, and the record.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_UpdateGESystem.h"
#include "CrossingBlock.h"
#include "SimulatorInputs.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_OneBreedingCycle.h"
#include "Tallis_RecordResults.h"
#include "TempDir.h"
#include "numerics/Random.h"
#include "runtime/Console.h"
#include "runtime/Units.h"

namespace cyclebench {

constexpr int kCrossingBlock = 1000;
constexpr int kTraits = 2;
constexpr int kETs = 3;
constexpr int kChromosomes = 10;
constexpr int kCrosses = 50;
constexpr int kCrossPlants = 100;     // 10 plots x 5 plants x 2 locations
constexpr int kLinesAfterCross = 100;  // 10 families x 10 plants, each a line after pedigree advance
constexpr int kLinePlants = 20;        // 1 plot x 10 plants x 2 locations
constexpr int kRandomMated = 1000;

// Plants that one cycle makes by meiosis, two gametes each: the crosses, the selfed lines and
// the random mating that the record describes.
constexpr int kMeiosisPlants = kCrosses * kCrossPlants + kLinesAfterCross * kLinePlants + kRandomMated;
constexpr long kCycleGametes = 2L * kMeiosisPlants;

// The extent of a whole simulation: models, runs of the one strategy, cycles per run.
struct Extent {
  int models = 1, runs = 1, cycles = 100;
};

inline void write_inputs(int genes, int variance_output, const Extent& extent = {}) {
  siminputs::GESystemLayout sys;
  sys.models = extent.models;
  sys.genes = genes;
  sys.chromosomes = kChromosomes;
  sys.recombination = std::min(0.5f, 1.5f * float(kChromosomes) / float(genes));  // about 1.5 M each
  sys.traits = kTraits;
  sys.ets = kETs;
  sys.within_error = 1.0f;
  sys.among_error = 0.5f;
  sys.value = [](int g, int e) { return 0.2f * float(1 + g % 5) * (e == 2 ? 0.8f : e == 3 ? 1.3f : 1.0f); };
  siminputs::write_ge_system(sys, "bench.ges");

  std::mt19937 draw(20261214);
  std::vector<int> alleles(std::size_t(2 * kCrossingBlock * genes));
  for (int& a : alleles) a = 1 + int(draw() & 1u);
  siminputs::write_population(
      kCrossingBlock, genes,
      [&](int i, int g, int h) { return alleles[std::size_t((2 * (i - 1) + h - 1) * genes + g - 1)]; }, "bench.pop");

  std::ostringstream zmp;
  zmp << "! no composites\n 0\n"
      << "! strategies runs cycles crosses update outputs x6 parents matings size\n"
      << " 1 " << extent.runs << " " << extent.cycles << " " << kCrosses << " 1 0 0 0 0 0 " << variance_output
      << " random 1 " << kRandomMated << "\n"
      << " 1 'Pedigree' 1\n"
      << " 1 0 CB clone pedigree 1 1 1 0\n 0\n 0\n"
      << " 2 0 Cross singlecross pedigree 10 5 2 1 2\n 1 1 TN 10\n 1 1 T 0.1\n"
      << " Line self pedigree 1 10 2 2 3\n 1 2 TN 50\n 1 2 T 0.2\n";
  std::ofstream("bench.zmp") << zmp.str();
  siminputs::write_settings("bench.ges", "bench.pop", "bench.zmp", "bench");
}

// The simulation of one model and run, a cycle at a time, in a folder of its own that goes with
// it; the console is silenced meanwhile.
class Simulation {
public:
  Simulation(int genes, int variance_output) {
    rt::set_console(&silent_);
    write_inputs(genes, variance_output);
    siminputs::start_simulator();
    brlib::BRLIB_UPDATEGESYSTEM();
    tallis::start_run(p_);
    record();
  }
  ~Simulation() {
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::Genotypes), p_.CrossingBlock);
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::Genotypes), p_.RandomMated);
    tallis::release_cycle_storage();
    siminputs::close_simulator();
    rt::set_console(nullptr);
  }
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // CPU seconds of the steps of one cycle.
  struct CycleSeconds {
    double parents = 0, breeding = 0, update = 0, random_mating = 0;
    double total() const { return parents + breeding + update + random_mating; }
    CycleSeconds& operator+=(const CycleSeconds& o) {
      parents += o.parents, breeding += o.breeding, update += o.update, random_mating += o.random_mating;
      return *this;
    }
  };

  // The steps of the next cycle up to the random-mated population, as a run takes them.
  CycleSeconds cycle() {
    CycleSeconds seconds;
    double t = benchmeasures::cpu_seconds();
    const auto lap = [&t](double& into) {
      const double now = benchmeasures::cpu_seconds();
      into += now - t;
      t = now;
    };
    ++cycle_;
    const tallis::CommonSettings& settings = tallis::common_settings();
    const std::string start(64, ' ');
    for (tallis::ResultFile f :
         {tallis::ResultFile::Resources, tallis::ResultFile::Crosses, tallis::ResultFile::TestLocations})
      tallis::result_file(f).write_partial(start);
    tallis::CrossParentsTable table;
    tallis::make_cross_parents_table(table, settings.NumCrosses);
    std::int32_t found = 0;
    tallis::TALLIS_FINDCROSSPARENTS(p_.CrossingBlock, table, found);
    lap(seconds.parents);
    tallis::TALLIS_ONEBREEDINGCYCLE(1, 1, 1, cycle_, p_.CrossingBlock, table, tallis::pellam().Strategies(1),
                                    p_.SelectedLines);
    tallis::result_file(tallis::ResultFile::TestLocations).write_line();
    lap(seconds.breeding);
    tallis::update_crossing_block(p_);
    lap(seconds.update);
    tallis::random_mating(p_);
    lap(seconds.random_mating);
    return seconds;
  }

  // The record of the random-mated population, which is then released; its CPU seconds.
  double record() {
    const double t0 = benchmeasures::cpu_seconds();
    tallis::TALLIS_RECORDRESULTS(p_.RandomMated, 1, 1, 1, std::min(cycle_, tallis::common_settings().NumCycles));
    brlib::BRLIB_CLOSEDOWN(int(brlib::RecordPart::Genotypes), p_.RandomMated);
    return benchmeasures::cpu_seconds() - t0;
  }

  const tallis::SimulationPopulations& populations() const { return p_; }
  int cycles() const { return cycle_; }

private:
  testsupport::TempDir folder_;
  std::ostream silent_{nullptr};  // discards what it is given
  tallis::SimulationPopulations p_;
  int cycle_ = 0;
};

// CPU seconds of the uniform draws that `gametes` gametes need, one per gene.
inline double meiosis_draw_seconds(long gametes, int genes) {
  std::vector<float> u(static_cast<std::size_t>(genes));
  const double t0 = benchmeasures::cpu_seconds();
  for (long i = 0; i < gametes; ++i) num::RNUN(genes, u.data());
  benchmark::DoNotOptimize(u.data());
  return benchmeasures::cpu_seconds() - t0;
}

}  // namespace cyclebench
