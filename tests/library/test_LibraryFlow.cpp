// End-to-end flows through the library the way its two programs drive it: the simulator's
// start-up, per-model update, crossing, phenotypes, marker scores, selection, record statistics
// and debug reports; the engine's target genotypes, populations from gene frequencies and
// population reports; and a crop-growth lookup plug-in system. The checks look for mismatches
// between modules: arrays made with one shape and read with another, values taken at the wrong
// index, state that leaks from one call or model into the next, and runs that do not repeat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Debug.h"
#include "Brlibm_FileManagement.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "Brlibm_PhenotypeValues.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Brlibm_Selection.h"
#include "Brlibm_SetAMRandomSeed.h"
#include "Brlibm_TargetGenotypes.h"
#include "Brlibm_UpdateGESystem.h"
#include "CGLookupData.h"
#include "FileTables.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "TempDir.h"
#include "Text.h"
#include "numerics/Random.h"
#include "runtime/Units.h"

namespace {

using namespace brlib;

constexpr int kGenotypes = static_cast<int>(RecordPart::Genotypes);
constexpr int kGeneFrequencies = static_cast<int>(RecordPart::GeneFrequencies);
constexpr int kValues = static_cast<int>(RecordPart::Values);
constexpr int kMarkerScores = static_cast<int>(RecordPart::MarkerScores);
constexpr int kStatistics = static_cast<int>(RecordPart::Statistics);
constexpr int kWholePopulation = static_cast<int>(RecordPart::WholePopulation);
constexpr int kGESystem = static_cast<int>(RecordPart::GESystemRecord);

// Slack for AD values (percent) and for values summed in a different order by two modules.
constexpr float kADSlack = 0.01f;
constexpr float kValueSlack = 1.0e-4f;

void copy_fixture(const std::string& name, const std::string& as) {
  std::filesystem::copy_file(testsupport::fixture("flow/" + name), as,
                             std::filesystem::copy_options::overwrite_existing);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh record of `size` individuals with its genotypes and parents made.
void make_population(Population& pop, int size, const std::string& name = "") {
  BRLIB_CLOSEDOWN(kWholePopulation, pop);
  pop = Population{};
  pop.PopSize = size;
  pop.PopName = fit(name, kPopNameLength);
  BRLIB_INITIALISE(kGenotypes, pop);
}

void copy_individual(const Population& from, int i, Population& to, int j) {
  for (int g = 1; g <= ge_system().NumGenes; ++g)
    for (int h = 1; h <= 2; ++h) to.Genotype(j, g, h) = from.Genotype(i, g, h);
  to.Parents(j, 1) = from.Parents(i, 1);
  to.Parents(j, 2) = from.Parents(i, 2);
}

// Every individual carries the target (best or worst) genotype of environment index env.
void target_population(Population& pop, int size, int env, bool best) {
  make_population(pop, size, best ? "best" : "worst");
  const GESystem& ge = ge_system();
  for (int i = 1; i <= size; ++i)
    for (int g = 1; g <= ge.NumGenes; ++g)
      for (int h = 1; h <= 2; ++h)
        pop.Genotype(i, g, h) = best ? ge.TargetGenotype(env, g, h) : ge.WorstGenotype(env, g, h);
}

// Genotype and Parents sized for the record's PopSize and the G-E system; every allele one of
// its gene's alleles.
void expect_valid_genotypes(const Population& pop, const std::string& what) {
  const GESystem& ge = ge_system();
  ASSERT_TRUE(pop.Genotype.made()) << what;
  ASSERT_EQ(pop.Genotype.pop_size(), pop.PopSize) << what;
  ASSERT_EQ(pop.Genotype.num_genes(), ge.NumGenes) << what;
  ASSERT_TRUE(pop.Parents.made()) << what;
  ASSERT_EQ(int(pop.Parents.extent(1)), pop.PopSize) << what;
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int g = 1; g <= ge.NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) {
        const int a = pop.Genotype(i, g, h);
        ASSERT_TRUE(a >= 1 && a <= ge.Genes(g).NumAlleles)
            << what << ": individual " << i << " gene " << g << " homologue " << h << " allele " << a;
      }
}

bool carries(const Population& pop, int i, int g, int allele) {
  return pop.Genotype(i, g, 1) == allele || pop.Genotype(i, g, 2) == allele;
}

// Each homologue of every progeny is a gamete of the parent its Parents row names.
void expect_gametes_of(const Population& first, const Population& second, const Population& progeny,
                       const std::string& what) {
  for (int i = 1; i <= progeny.PopSize; ++i) {
    const int p1 = progeny.Parents(i, 1);
    const int p2 = progeny.Parents(i, 2);
    ASSERT_TRUE(p1 >= 1 && p1 <= first.PopSize) << what << " parent 1 of " << i;
    ASSERT_TRUE(p2 >= 1 && p2 <= second.PopSize) << what << " parent 2 of " << i;
    for (int g = 1; g <= ge_system().NumGenes; ++g) {
      ASSERT_TRUE(carries(first, p1, g, progeny.Genotype(i, g, 1))) << what << " individual " << i << " gene " << g;
      ASSERT_TRUE(carries(second, p2, g, progeny.Genotype(i, g, 2))) << what << " individual " << i << " gene " << g;
    }
  }
}

bool same_genotypes(const Population& a, const Population& b) {
  if (a.PopSize != b.PopSize) return false;
  for (int i = 1; i <= a.PopSize; ++i)
    for (int g = 1; g <= ge_system().NumGenes; ++g)
      for (int h = 1; h <= 2; ++h)
        if (a.Genotype(i, g, h) != b.Genotype(i, g, h)) return false;
  return true;
}

void expect_in(float v, float lo, float hi, const std::string& what) {
  EXPECT_TRUE(v >= lo && v <= hi) << what << " = " << v << " outside " << lo << ".." << hi;
}

// The statistics of a record (levels 4, 3, 2, 2) hold within their ranges and agree with each other.
void expect_record_statistics(const Population& rec, const std::string& what) {
  const GESystem& ge = ge_system();
  const PopulationStatistics& s = rec.Stats;
  const int tpe = ge.NumETs + 1;
  for (int t = 1; t <= ge.NumTraits; ++t) {
    double mean = 0.0;
    for (int e = 1; e <= ge.NumETs; ++e) mean += double(ge.ETs(e).ETFreq) * double(s.TraitMeanET(t, e));
    EXPECT_NEAR(s.TraitMean(t), mean, kValueSlack) << what << " trait " << t;
    if (ge.BestValue(t, tpe) - ge.WorstValue(t, tpe) > 0.001f)
      expect_in(s.TraitAD(t), -kADSlack, 100.0f + kADSlack, what + " TraitAD");
    for (int i = 1; i <= rec.PopSize; ++i) {
      expect_in(s.IndTraitAD(i, t), -kADSlack, 100.0f + kADSlack, what + " IndTraitAD");
      for (int e = 1; e <= ge.NumETs; ++e) {
        expect_in(s.IndTraitADET(i, t, e), -kADSlack, 100.0f + kADSlack, what + " IndTraitADET");
        expect_in(s.IndTraitValueET(i, t, e), ge.WorstValue(t, e) - kValueSlack,
                  ge.BestValue(t, e) + kValueSlack, what + " IndTraitValueET");
      }
    }
    for (int k = 1; k <= 2; ++k) expect_in(s.TraitFixedLost(t, k), 0.0f, 100.0f, what + " TraitFixedLost");
    expect_in(s.HammingTrait(t), 0.0f, 100.0f, what + " HammingTrait");
    for (int e = 1; e <= ge.NumETs; ++e) expect_in(s.HammingTraitET(t, e), 0.0f, 100.0f, what + " HammingTraitET");
  }
  for (int g = 1; g <= ge.NumGenes; ++g) {
    const AlleleStatRecord& a = s.GeneAlleleStats(g);
    ASSERT_EQ(int(a.AlleleFreqs.size()), int(ge.Genes(g).NumAlleles)) << what << " gene " << g;
    double sum = 0.0;
    for (float p : a.AlleleFreqs) {
      expect_in(p, 0.0f, 1.0f, what + " AlleleFreqs");
      sum += p;
    }
    EXPECT_NEAR(sum, 1.0, 1.0e-5) << what << " gene " << g;
    expect_in(a.PIC, 0.0f, 1.0f, what + " PIC");
  }
  EXPECT_LE(s.FixedPercent + s.LostPercent, 100.0f + kValueSlack) << what;
  expect_in(s.FixedPercent, 0.0f, 100.0f, what + " FixedPercent");
  expect_in(s.HammingTPE, 0.0f, 100.0f, what + " HammingTPE");
  for (int e = 1; e <= ge.NumETs; ++e) expect_in(s.HammingET(e), 0.0f, 100.0f, what + " HammingET");
}

// Fitness statistics of a population at one level, then released.
struct Fitness {
  std::vector<float> mean, ad;                    // per trait, TPE
  std::vector<std::vector<float>> mean_et, ad_et;  // per trait, per environment type
  float hamming_tpe = -1.0f;
};

Fitness fitness_of(Population& pop, int level) {
  const GESystem& ge = ge_system();
  pop.StatSwitch = {level, 0, 0, 1, 0, 0};
  BRLIB_INITIALISE(kStatistics, pop);
  BRLIB_CALCPOPSTATISTICS(pop);
  Fitness f;
  for (int t = 1; t <= ge.NumTraits; ++t) {
    f.mean.push_back(pop.Stats.TraitMean(t));
    f.ad.push_back(pop.Stats.TraitAD(t));
    if (level >= 3) {
      f.mean_et.emplace_back();
      f.ad_et.emplace_back();
      for (int e = 1; e <= ge.NumETs; ++e) {
        f.mean_et.back().push_back(pop.Stats.TraitMeanET(t, e));
        f.ad_et.back().push_back(pop.Stats.TraitADET(t, e));
      }
    }
  }
  f.hamming_tpe = pop.Stats.HammingTPE;
  BRLIB_CLOSEDOWN(kStatistics, pop);
  return f;
}

// A population made of a target genotype sits at the end of the range it was chosen for: the
// TPE best at AD 100 in the TPE and Hamming distance 0, the TPE worst at AD 0, the best of an
// environment type at AD 100 there. Both ways of forming TPE values (tables and per-type sums).
void expect_targets_hit_their_extremes(const std::string& what) {
  const GESystem& ge = ge_system();
  const int tpe = ge.NumETs + 1;
  Population pop;
  for (bool best : {true, false}) {
    target_population(pop, 3, tpe, best);
    for (int level : {2, 3}) {
      const Fitness f = fitness_of(pop, level);
      for (int t = 1; t <= ge.NumTraits; ++t)
        EXPECT_NEAR(f.ad[std::size_t(t - 1)], best ? 100.0f : 0.0f, kADSlack)
            << what << (best ? " best" : " worst") << " TPE genotype, trait " << t << ", level " << level;
      if (best) {
        EXPECT_EQ(f.hamming_tpe, 0.0f) << what;
      }
    }
  }
  for (int e = 1; e <= ge.NumETs; ++e) {
    for (bool best : {true, false}) {
      target_population(pop, 2, e, best);
      const Fitness f = fitness_of(pop, 3);
      for (int t = 1; t <= ge.NumTraits; ++t)
        EXPECT_NEAR(f.ad_et[std::size_t(t - 1)][std::size_t(e - 1)], best ? 100.0f : 0.0f, kADSlack)
            << what << " target of environment type " << e << ", trait " << t;
    }
  }
  BRLIB_CLOSEDOWN(kWholePopulation, pop);
}

// The simulator's start-up: its 17 result files, the settings file, the seed 9999, the G-E system.
const char* const kResultExtensions[] = {".fit", ".fre", ".fix", ".ham", ".var", ".res", ".cro", ".his", ".rog",
                                         ".err", ".coe", ".pou", ".13",  ".14",  ".15",  ".16",  ".pox"};

void simulator_startup() {
  FileTables& tables = file_tables();
  tables.NumOutputFiles = 17;
  for (int i = 1; i <= 17; ++i) {
    tables.OutputExtensions(i) = fit(kResultExtensions[i - 1], kFileNameLength);
    tables.OutputAccess(i) = 0;
  }
  BRLIB_FILEMANAGEMENT("Tallis.mio");
  BRLIB_SETAMRANDOMSEED(9999);
  BRLIB_READGESYSTEM();
}

// The simulator's close-down: its units closed, the name lists and the G-E system released.
void simulator_closedown() {
  const FileTables& tables = file_tables();
  rt::close(tables.InputUnits(3));
  for (int i = 1; i <= tables.NumOutputFiles; ++i) rt::close(tables.OutputUnits(i));
  release_file_names();
  BRLIB_CLOSEDOWN(kGESystem);
}

// Everything a flow produced that later runs must repeat.
struct FlowResult {
  std::vector<double> values;
  std::string debug;
};

// Genotypic and phenotypic values of a population whose individuals stand in test locations:
// two locations (environment types 1 and 2), two plots each.
void evaluate_in_test_locations(Population& family) {
  const GESystem& ge = ge_system();
  family.Values.NumPlots = 4;
  family.Values.NumEnvSlots = 1;
  family.Values.NumValueTraits = ge.NumTraits;
  BRLIB_INITIALISE(kValues, family);
  for (int i = 1; i <= family.PopSize; ++i) family.Values.EnvSlotET(i, 1) = i <= family.PopSize / 2 ? 1 : 2;
  for (int k = 1; k <= ge.NumTraits; ++k) family.Values.ValueTraits(k) = k;
  BRLIB_PHENOTYPEVALUES(family, 2);
}

// One model of the simulator: update, debug report, crossing block, crosses of every kind the
// breeding operations use, evaluation, marker scores, selection, random mating and the record.
void simulate_model(int model, FlowResult& out) {
  GESystem& ge = ge_system();
  const std::string where = "model " + std::to_string(model);

  const std::int32_t before_update = num::RNGET();
  BRLIB_UPDATEGESYSTEM();
  EXPECT_EQ(num::RNGET(), before_update) << where << ": the update drew from the run stream";
  BRLIB_DEBUG(2, nullptr, model == 1 ? 0 : 1);
  expect_targets_hit_their_extremes(where);

  // The crossing block, drawn under its own seed: the run stream stays where it was, and a
  // second read gives the same individuals.
  Population block, again;
  const std::int32_t before_read = num::RNGET();
  BRLIB_READPOPULATION(block);
  BRLIB_READPOPULATION(again);
  EXPECT_EQ(num::RNGET(), before_read) << where;
  expect_valid_genotypes(block, where + " crossing block");
  EXPECT_TRUE(same_genotypes(block, again)) << where;
  BRLIB_CLOSEDOWN(kWholePopulation, again);

  // Single crosses of chosen parents, doubled haploids of them, the three mating designs and a
  // backcross to the crossing block.
  Population f1, dh, random, selfs, noself, backcross;
  make_population(f1, 12, "F1");
  for (int i = 1; i <= 12; ++i) {
    f1.Parents(i, 1) = (i - 1) % block.PopSize + 1;
    f1.Parents(i, 2) = (i * 7) % block.PopSize + 1;
  }
  BRLIB_CROSS(block, f1, 1);
  expect_valid_genotypes(f1, where + " F1");
  expect_gametes_of(block, block, f1, where + " F1");

  make_population(dh, 8, "DH");
  std::vector<int> drawn(8);
  num::RNUND(f1.PopSize, drawn);
  for (int j = 1; j <= 8; ++j) dh.Parents(j, 1) = dh.Parents(j, 2) = drawn[std::size_t(j - 1)];
  BRLIB_CROSS(f1, dh, 2);
  expect_valid_genotypes(dh, where + " DH");
  expect_gametes_of(f1, f1, dh, where + " DH");
  for (int j = 1; j <= 8; ++j)
    for (int g = 1; g <= ge.NumGenes; ++g) ASSERT_EQ(dh.Genotype(j, g, 1), dh.Genotype(j, g, 2)) << where;

  make_population(random, 16, "Random mating");
  make_population(selfs, 16, "Selfs");
  make_population(noself, 16, "No selfs");
  BRLIB_CROSSCOMMON(f1, random, 1);
  BRLIB_CROSSCOMMON(f1, selfs, 2);
  BRLIB_CROSSCOMMON(f1, noself, 3);
  for (Population* p : {&random, &selfs, &noself}) {
    expect_valid_genotypes(*p, where + " " + std::string(trim_right(p->PopName)));
    expect_gametes_of(f1, f1, *p, where + " " + std::string(trim_right(p->PopName)));
  }
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(selfs.Parents(i, 1), selfs.Parents(i, 2)) << where;
    EXPECT_NE(noself.Parents(i, 1), noself.Parents(i, 2)) << where;
  }

  make_population(backcross, 10, "Backcross");
  for (int i = 1; i <= 10; ++i) {
    backcross.Parents(i, 1) = (i - 1) % dh.PopSize + 1;
    backcross.Parents(i, 2) = block.PopSize + 1 - i;
  }
  BRLIB_CROSS2POPULATIONS(dh, block, backcross);
  expect_valid_genotypes(backcross, where + " backcross");
  expect_gametes_of(dh, block, backcross, where + " backcross");

  // Evaluation in the test locations; the genotypic value of each plant is the one the
  // statistics give it in the environment type of its location.
  evaluate_in_test_locations(random);
  random.StatSwitch = {4, 0, 0, 0, 0, 0};
  BRLIB_INITIALISE(kStatistics, random);
  BRLIB_CALCPOPSTATISTICS(random);
  for (int i = 1; i <= random.PopSize; ++i)
    for (int k = 1; k <= ge.NumTraits; ++k) {
      const int e = random.Values.EnvSlotET(i, 1);
      EXPECT_EQ(random.Values.GValue(i, k, 1), random.Stats.IndTraitValueET(i, k, e))
          << where << " plant " << i << " trait " << k;
    }
  BRLIB_CLOSEDOWN(kStatistics, random);
  EXPECT_FALSE(StatWorkValues().GValue.made()) << where;

  // Marker scores lie between the marker set's worst and best values.
  BRLIB_INITIALISE(kMarkerScores, random);
  BRLIB_MARKERSCORES(random);
  for (int i = 1; i <= random.PopSize; ++i)
    expect_in(random.MarkerScore(i), ge.WorstValue(0, 1), ge.BestValue(0, 1), where + " marker score");

  // Selection: the four highest phenotypes of trait 1, then a random sample of three.
  std::vector<float> phenotype(std::size_t(random.PopSize));
  for (int i = 1; i <= random.PopSize; ++i) phenotype[std::size_t(i - 1)] = random.Values.PValue(i, 1, 1);
  std::vector<int> highest(4), sample(3);
  BRLIB_SELECTION(phenotype, random.PopSize, highest, 4, 1);
  std::vector<float> ranked = phenotype;
  std::sort(ranked.begin(), ranked.end(), std::greater<float>());
  for (int j = 0; j < 4; ++j) {
    ASSERT_TRUE(highest[std::size_t(j)] >= 1 && highest[std::size_t(j)] <= random.PopSize) << where;
    EXPECT_EQ(phenotype[std::size_t(highest[std::size_t(j)] - 1)], ranked[std::size_t(j)]) << where;
  }
  BRLIB_SELECTION(phenotype, random.PopSize, sample, 3, 4);
  for (int j = 0; j < 3; ++j) ASSERT_TRUE(sample[std::size_t(j)] >= 1 && sample[std::size_t(j)] <= random.PopSize);

  // Selected lines: the highest four and the random three, then random mating into the record
  // population.
  Population lines, mated;
  make_population(lines, 7, "Selected lines");
  int line = 0;
  for (int i : highest) copy_individual(random, i, lines, ++line);
  for (int i : sample) copy_individual(random, i, lines, ++line);
  make_population(mated, 30, "Random mated");
  BRLIB_CROSSCOMMON(lines, mated, 1);
  expect_valid_genotypes(mated, where + " random mated");

  // The record: statistics at the simulator's levels on a copy, then the per-environment-type
  // phenotypes of the population output, whose genotypic values must be the statistics' own.
  Population record;
  make_population(record, mated.PopSize, "Record copy");
  for (int i = 1; i <= mated.PopSize; ++i) copy_individual(mated, i, record, i);
  BRLIB_INITIALISE(kMarkerScores, record);
  BRLIB_MARKERSCORES(record);
  record.StatSwitch = {4, 3, 2, 2, 0, 0};
  BRLIB_INITIALISE(kStatistics, record);
  BRLIB_CALCPOPSTATISTICS(record);
  expect_record_statistics(record, where + " record");

  // The crossing-block summary takes TPE values from the TPE tables (level 2): they must agree
  // with the frequency-weighted per-type values of level 4.
  Population summary;
  make_population(summary, mated.PopSize, "Summary");
  for (int i = 1; i <= mated.PopSize; ++i) copy_individual(mated, i, summary, i);
  summary.StatSwitch = {2, 0, 0, 0, 0, 0};
  BRLIB_INITIALISE(kStatistics, summary);
  BRLIB_CALCPOPSTATISTICS(summary);
  EXPECT_EQ(PerETValues(), 0) << where << ": every trait has a TPE entity list";
  for (int i = 1; i <= mated.PopSize; ++i)
    for (int t = 1; t <= ge.NumTraits; ++t)
      EXPECT_NEAR(summary.Stats.IndTraitValue(i, t), record.Stats.IndTraitValue(i, t), kValueSlack)
          << where << " individual " << i << " trait " << t;

  record.Values.NumEnvSlots = 1;
  record.Values.NumValueTraits = ge.NumTraits;
  BRLIB_INITIALISE(kValues, record);
  for (int e = 1; e <= ge.NumETs; ++e) {
    for (int i = 1; i <= record.PopSize; ++i) record.Values.EnvSlotET(i, 1) = e;
    for (int t = 1; t <= ge.NumTraits; ++t) record.Values.ValueTraits(t) = t;
    BRLIB_PHENOTYPEVALUES(record, 2);
    for (int t = 1; t <= ge.NumTraits; ++t) {
      EXPECT_NEAR(record.Values.MeanG(t, 1), record.Stats.TraitMeanET(t, e), kValueSlack) << where;
      for (int i = 1; i <= record.PopSize; ++i) {
        EXPECT_EQ(record.Values.GValue(i, t, 1), record.Stats.IndTraitValueET(i, t, e)) << where;
        out.values.push_back(record.Values.PValue(i, t, 1));
      }
    }
  }

  BRLIB_DEBUG(1, random);
  BRLIB_DEBUG(1, record);
  EXPECT_FALSE(DebugPopulation().Genotype.made()) << where;

  for (int t = 1; t <= ge.NumTraits; ++t) {
    out.values.push_back(record.Stats.TraitMean(t));
    out.values.push_back(record.Stats.TraitAD(t));
    out.values.push_back(ge.BestValue(t, ge.NumETs + 1));
  }
  for (int i = 1; i <= random.PopSize; ++i) out.values.push_back(random.MarkerScore(i));
  for (int i : highest) out.values.push_back(i);
  for (int i : sample) out.values.push_back(i);

  for (Population* p : {&block, &f1, &dh, &random, &selfs, &noself, &backcross, &lines, &mated, &record, &summary})
    BRLIB_CLOSEDOWN(kWholePopulation, *p);
}

// The fixture crossing block that fits a G-E system (the random system's gene 5 has three alleles).
std::string block_for(const std::string& system) { return system == "random.ges" ? "cb3.pop" : "cb.pop"; }

// The whole simulator run on the G-E system `system`: start-up, every model, close-down.
FlowResult simulate(const std::string& system) {
  copy_fixture(system, "flow.ges");
  copy_fixture(block_for(system), "cb.pop");
  simulator_startup();
  FlowResult out;
  const int models = ge_system().NumModels;
  for (int model = 1; model <= models; ++model) simulate_model(model, out);
  simulator_closedown();
  out.debug = read_bytes("flowout.deb");
  return out;
}

class LibraryFlow : public ::testing::Test {
protected:
  void SetUp() override {
    reset_file_tables();
    BRLIB_CLOSEDOWN(kGESystem);
    for (const char* name : {"flow.zmp", "Tallis.mio"}) copy_fixture(name, name);
  }
  void TearDown() override {
    rt::close_all();
    BRLIB_CLOSEDOWN(kGESystem);
    reset_file_tables();
  }

  testsupport::TempDir dir_;
};

// The file's target section of the fixed system was worked out by hand; the engine's target
// computation on the system as read must give the same tables, or the flows below test nothing.
TEST_F(LibraryFlow, FixedSystemTargetsAreThoseTheTargetComputationGives) {
  copy_fixture("fixed.ges", "fixed.ges");
  BRLIB_READGESYSTEM("fixed.ges");
  GESystem& ge = ge_system();
  const auto target = ge.TargetGenotype;
  const auto worst = ge.WorstGenotype;
  const auto best_value = ge.BestValue;
  const auto worst_value = ge.WorstValue;
  std::vector<int> interest;
  for (int g = 1; g <= ge.NumGenes; ++g) interest.push_back(ge.Genes(g).AlleleOfInterest);

  ge.TargetGenotype.fill(0);
  ge.WorstGenotype.fill(0);
  ge.BestValue.fill(0.0f);
  ge.WorstValue.fill(0.0f);
  BRLIB_TARGETGENOTYPES();
  for (int e = 1; e <= ge.NumETs + 1; ++e) {
    for (int g = 1; g <= ge.NumGenes; ++g)
      for (int h = 1; h <= 2; ++h) {
        EXPECT_EQ(ge.TargetGenotype(e, g, h), target(e, g, h)) << "best, env " << e << " gene " << g;
        EXPECT_EQ(ge.WorstGenotype(e, g, h), worst(e, g, h)) << "worst, env " << e << " gene " << g;
      }
    for (int t = 0; t <= ge.NumTraits; ++t) {
      EXPECT_NEAR(ge.BestValue(t, e), best_value(t, e), 1.0e-5) << "trait " << t << " env " << e;
      EXPECT_NEAR(ge.WorstValue(t, e), worst_value(t, e), 1.0e-5) << "trait " << t << " env " << e;
    }
  }
  for (int g = 1; g <= ge.NumGenes; ++g) EXPECT_EQ(ge.Genes(g).AlleleOfInterest, interest[std::size_t(g - 1)]) << "gene " << g;
  // Gene 7's TPE target is heterozygous; its background allele is the one the file gives as
  // allele of interest.
  EXPECT_EQ(ge.Genes(7).BackgroundAllele, 1);
}

// The simulator's cycle on a fixed and on a random-effects system; the whole run twice in one
// process, everything released in between, must write the same debug file byte for byte.
TEST_F(LibraryFlow, SimulatorCycleIsConsistentAndRepeatsFromTheSameSeed) {
  for (const std::string system : {"fixed.ges", "random.ges"}) {
    SCOPED_TRACE(system);
    const FlowResult first = simulate(system);
    const FlowResult second = simulate(system);
    EXPECT_FALSE(first.debug.empty());
    EXPECT_NE(first.debug.find("\r\n"), std::string::npos);
    EXPECT_TRUE(first.debug == second.debug) << "the debug files of two runs differ";
    EXPECT_EQ(first.values, second.values);
  }
}

// All gene effects and network values of the current model.
std::vector<float> effects() {
  const GESystem& ge = ge_system();
  std::vector<float> v;
  for (int g = 1; g <= ge.NumGenes; ++g)
    if (ge.Genes(g).GenoValue.made())
      v.insert(v.end(), ge.Genes(g).GenoValue.data(), ge.Genes(g).GenoValue.data() + ge.Genes(g).GenoValue.size());
  for (int n = 1; n <= ge.NumNetworks; ++n)
    v.insert(v.end(), ge.Networks(n).NetValues.begin(), ge.Networks(n).NetValues.end());
  return v;
}

// Run-stream draws of a simulation: a random mating of the crossing block and its phenotypes.
void draw_from_run_stream(int size) {
  Population block, progeny;
  BRLIB_READPOPULATION(block);
  make_population(progeny, size);
  BRLIB_CROSSCOMMON(block, progeny, 1);
  evaluate_in_test_locations(progeny);
  BRLIB_CLOSEDOWN(kWholePopulation, block);
  BRLIB_CLOSEDOWN(kWholePopulation, progeny);
}

// Model k's random effects come from the k-th block of the effects stream, whatever the run
// stream did in between; releasing and re-reading the system starts again at model 1.
TEST_F(LibraryFlow, RandomEffectsOfAModelDoNotDependOnRunStreamDraws) {
  copy_fixture("random.ges", "flow.ges");
  copy_fixture(block_for("random.ges"), "cb.pop");
  std::vector<std::vector<float>> plain, busy;
  for (int extra : {0, 1}) {
    simulator_startup();
    auto& models = extra ? busy : plain;
    for (int model = 1; model <= 3; ++model) {
      draw_from_run_stream(12);
      if (extra && model == 2) draw_from_run_stream(16);
      BRLIB_UPDATEGESYSTEM();
      models.push_back(effects());
    }
    simulator_closedown();
  }
  ASSERT_EQ(plain.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(plain[std::size_t(k)], busy[std::size_t(k)]) << "model " << k + 1;
  EXPECT_NE(plain[0], plain[1]);
  EXPECT_NE(plain[1], plain[2]);

  // Drawn values: three decimals, genes in [0, 1), the random network in [0, 2); explicit
  // values as read.
  simulator_startup();
  BRLIB_UPDATEGESYSTEM();
  const GESystem& ge = ge_system();
  for (int g : {3, 4}) {
    const auto& table = ge.Genes(g).GenoValue;
    for (std::size_t k = 0; k < table.size(); ++k) {
      const float v = table.data()[k];
      expect_in(v, 0.0f, 0.999f, "gene " + std::to_string(g));
      EXPECT_NEAR(v * 1000.0f, std::round(v * 1000.0f), 1.0e-3f);
    }
  }
  for (float v : ge.Networks(2).NetValues) expect_in(v, 0.0f, 1.999f, "network 2");
  EXPECT_EQ(ge.Genes(2).GenoValue(1, 1, 1), 2.0f);
  EXPECT_EQ(ge.Networks(1).NetValues(5), 1.7f);
  EXPECT_EQ(effects(), plain[0]);
}

// Share of individuals heterozygous at gene g.
double heterozygosity(const Population& pop, int g) {
  int n = 0;
  for (int i = 1; i <= pop.PopSize; ++i) n += pop.Genotype(i, g, 1) != pop.Genotype(i, g, 2);
  return double(n) / pop.PopSize;
}

// One way the engine creates a population from gene frequencies.
struct CreationKind {
  const char* name;
  int sampling;   // 1 exact, 2 sampled
  int zygosity;   // 1 hetero- and homozygotes, 2 homozygotes only
  int order;      // allele order type
  int ld;         // linkage phase
  int copy_gene;  // for gene 6
};

// The engine's side: target genotypes of the system it built, populations drawn from gene
// frequencies in every creation kind, their statistics and the population reports.
TEST_F(LibraryFlow, EnginePopulationsFromGeneFrequencies) {
  copy_fixture("fixed.ges", "fixed.ges");
  BRLIB_READGESYSTEM("fixed.ges");
  GESystem& ge = ge_system();
  ge.TargetGenotype.fill(0);
  ge.WorstGenotype.fill(0);
  ge.BestValue.fill(0.0f);
  ge.WorstValue.fill(0.0f);
  BRLIB_TARGETGENOTYPES();
  FileTables& tables = file_tables();
  tables.OutputBaseName = fit("job", kFileNameLength);
  tables.OutputExtensions(0) = fit(".dgn", kFileNameLength);
  BRLIB_DEBUG(2, nullptr, 0);

  // Allele frequencies as given: the first allele of the two-allele genes at 0.3 (0.2 for gene
  // 1), the three-allele gene at (0.2, 0.3, 0.5).
  const auto given = [](int g) -> std::vector<float> {
    if (g == 3) return {0.2f, 0.3f, 0.5f};
    if (g == 1) return {0.2f, 0.8f};
    return {0.3f, 0.7f};
  };
  const CreationKind kinds[] = {
      {"exact, hetero- and homozygotes, allele order", 1, 1, 1, 1, 0},
      {"sampled, hetero- and homozygotes, interest 1", 2, 1, 2, 2, 5},
      {"exact, homozygotes, background allele first", 1, 2, 3, 1, 0},
      {"sampled, homozygotes, allele of interest 1st", 2, 2, 2, 1, 0},
  };
  constexpr int N = 1000;
  num::RNSET(12345);
  std::vector<Population> created(std::size(kinds));
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    const CreationKind& kind = kinds[k];
    SCOPED_TRACE(kind.name);
    Population& pop = created[k];
    pop.PopSize = N;
    pop.PopType = 2;
    pop.PopName = fit(kind.name, kPopNameLength);
    BRLIB_INITIALISE(kGeneFrequencies, pop);
    for (int g = 1; g <= ge.NumGenes; ++g) {
      GeneFrequencyRecord& r = pop.GeneFreq(g);
      r.SamplingType = kind.sampling;
      r.ZygosityType = kind.zygosity;
      r.AlleleOrderType = kind.order;
      r.LDType = kind.ld;
      r.CopyGene = g == 6 ? kind.copy_gene : 0;
      const std::vector<float> f = given(g);
      for (int a = 1; a <= int(f.size()); ++a) r.AlleleFreq(a) = f[std::size_t(a - 1)];
    }
    BRLIB_CREATEPOPULATIONGF(pop);
    expect_valid_genotypes(pop, kind.name);

    // Allele frequencies counted by the statistics against the requested ones, in the order
    // the allele order type gives them: exact creation within 1/N, sampled within 0.05 (about
    // five standard errors for N = 1000).
    pop.StatSwitch = {0, 3, 0, 0, 0, 0};
    BRLIB_INITIALISE(kStatistics, pop);
    BRLIB_CALCPOPSTATISTICS(pop);
    const double tolerance = kind.sampling == 1 ? 1.0 / N + 1.0e-6 : 0.05;
    for (int g = 1; g <= ge.NumGenes; ++g) {
      if (g == 6 && kind.copy_gene) continue;
      std::vector<float> want = given(g);
      const Gene& gene = ge.Genes(g);
      const int first = kind.order == 3 && gene.BackgroundAllele != 0 ? gene.BackgroundAllele : gene.AlleleOfInterest;
      if (want.size() == 2 && (kind.order == 2 || kind.order == 3) && first == 2) std::swap(want[0], want[1]);
      for (int a = 1; a <= int(want.size()); ++a)
        EXPECT_NEAR(pop.Stats.GeneAlleleStats(g).AlleleFreqs(a), want[std::size_t(a - 1)], tolerance)
            << "gene " << g << " allele " << a;
      // Hardy-Weinberg heterozygosity, or none.
      double hw = 1.0;
      for (float p : want) hw -= double(p) * p;
      EXPECT_NEAR(heterozygosity(pop, g), kind.zygosity == 1 ? hw : 0.0, kind.sampling == 1 ? 0.002 : 0.05)
          << "gene " << g;
    }
    BRLIB_CLOSEDOWN(kStatistics, pop);

    // With the allele of interest given first, the interest-allele statistic reads back the
    // first frequency given.
    if (kind.order == 2) {
      pop.StatSwitch = {0, 1, 0, 0, 0, 0};
      BRLIB_INITIALISE(kStatistics, pop);
      BRLIB_CALCPOPSTATISTICS(pop);
      for (int g : {1, 2, 4, 7}) EXPECT_NEAR(pop.Stats.InterestAlleleFreq(g), given(g)[0], 0.05) << "gene " << g;
      BRLIB_CLOSEDOWN(kStatistics, pop);
    }

    // Linkage phase along the genes, and the copied gene's genotype classes.
    for (int i = 1; i <= N; ++i)
      for (int g = 1; g < ge.NumGenes; ++g) {
        if (pop.Genotype(i, g + 1, 1) == pop.Genotype(i, g + 1, 2) || !carries(pop, i, g + 1, pop.Genotype(i, g, 1)))
          continue;
        if (kind.ld == 1) {
          ASSERT_EQ(pop.Genotype(i, g + 1, 1), pop.Genotype(i, g, 1)) << "coupling, gene " << g + 1;
        } else {
          ASSERT_NE(pop.Genotype(i, g + 1, 1), pop.Genotype(i, g, 1)) << "repulsion, gene " << g + 1;
        }
      }
    if (kind.copy_gene) {
      for (int i = 1; i <= N; ++i)
        ASSERT_EQ(genotype_class(pop.Genotype(i, 6, 1), pop.Genotype(i, 6, 2), 2),
                  genotype_class(pop.Genotype(i, 5, 1), pop.Genotype(i, 5, 2), 2));
    }

    // The engine's error population: observed genetic variances from the statistics equal the
    // variance of the genotypic values evaluated per environment type.
    pop.StatSwitch = {0, 0, 0, 0, 1, 0};
    BRLIB_INITIALISE(kStatistics, pop);
    BRLIB_CALCPOPSTATISTICS(pop);
    pop.Values.NumEnvSlots = ge.NumETs;
    pop.Values.NumValueTraits = ge.NumTraits;
    BRLIB_INITIALISE(kValues, pop);
    for (int i = 1; i <= N; ++i)
      for (int e = 1; e <= ge.NumETs; ++e) pop.Values.EnvSlotET(i, e) = e;
    for (int t = 1; t <= ge.NumTraits; ++t) pop.Values.ValueTraits(t) = t;
    BRLIB_PHENOTYPEVALUES(pop, 2);
    for (int t = 1; t <= ge.NumTraits; ++t)
      for (int e = 1; e <= ge.NumETs; ++e) {
        double sum = 0.0, squares = 0.0;
        for (int i = 1; i <= N; ++i) sum += pop.Values.GValue(i, t, e);
        const double mean = sum / N;
        for (int i = 1; i <= N; ++i) squares += (pop.Values.GValue(i, t, e) - mean) * (pop.Values.GValue(i, t, e) - mean);
        EXPECT_NEAR(pop.Stats.ObservedGenVar(t, e), squares / (N - 1), 1.0e-4) << "trait " << t << " env " << e;
      }
    BRLIB_CLOSEDOWN(kStatistics, pop);
    BRLIB_DEBUG(1, pop);
  }

  // The same seed creates the same population.
  Population repeat;
  repeat.PopSize = N;
  BRLIB_INITIALISE(kGeneFrequencies, repeat);
  for (int g = 1; g <= ge.NumGenes; ++g) {
    GeneFrequencyRecord& r = repeat.GeneFreq(g);
    r = GeneFrequencyRecord{};
    r.AlleleFreq.make(1, ge.Genes(g).NumAlleles);
    const GeneFrequencyRecord& was = created[0].GeneFreq(g);
    r.SamplingType = was.SamplingType;
    r.ZygosityType = was.ZygosityType;
    r.AlleleOrderType = was.AlleleOrderType;
    r.LDType = was.LDType;
    r.CopyGene = was.CopyGene;
    for (int a = 1; a <= ge.Genes(g).NumAlleles; ++a) r.AlleleFreq(a) = was.AlleleFreq(a);
  }
  num::RNSET(12345);
  BRLIB_CREATEPOPULATIONGF(repeat);
  EXPECT_TRUE(same_genotypes(repeat, created[0]));

  const std::string report = read_bytes("job.dgn");
  for (const CreationKind& kind : kinds) EXPECT_NE(report.find(kind.name), std::string::npos) << kind.name;
  for (Population& pop : created) BRLIB_CLOSEDOWN(kWholePopulation, pop);
  BRLIB_CLOSEDOWN(kWholePopulation, repeat);
}

// ---- The crop-growth lookup plug-in system ----

constexpr int kLookupRows = 4235;

// The table's value in row r and environment type e: quarter steps, exact in float and in text.
float lookup_value(int r, int e) { return float((r * 37 + e * 1013) % kLookupRows) * 0.25f + float(e); }

void write_lookup_file(const std::string& name) {
  std::ostringstream out;
  out << "! crop-growth lookup table\r\n1 2 3 4\r\n! output trait\r\n5\r\n! rows\r\n";
  for (int r = 1; r <= kLookupRows; ++r)
    out << lookup_value(r, 1) << " " << lookup_value(r, 2) << " " << lookup_value(r, 3) << "\r\n";
  std::ofstream(name, std::ios::binary) << out.str();
}

// Class of input trait k for a value rescaled to percent of its range.
int input_class(int k, float percent) {
  const auto& bounds = cglookup_data().ClassBounds(k);
  int c = 1;
  for (float b : bounds) c += b < percent;
  return c;
}

// The plug-in's value for individual i in environment type e, worked out from the input traits'
// genotypic values there.
float expected_lookup(const Population& pop, int i, int e) {
  const GESystem& ge = ge_system();
  int c[5] = {0, 0, 0, 0, 0};
  for (int k = 1; k <= 4; ++k) {
    const float v = pop.Values.GValue(i, k, e);
    const double percent = ((double(v) - ge.WorstValue(k, e)) * 100.0) / (double(ge.BestValue(k, e)) - ge.WorstValue(k, e));
    c[k] = input_class(k, float(percent));
  }
  return lookup_value(cglookup_row(cglookup_data(), c[1], c[2], c[3], c[4]), e);
}

// A type-101 plug-in system read from its file: the update sets the plug-in trait's extremes,
// the genotypic values are the table's cells for the input traits' classes, the statistics
// work per environment type, and a release and re-read gives the same values.
TEST_F(LibraryFlow, CropGrowthLookupPluginSystem) {
  copy_fixture("plugin.ges", "plugin.ges");
  write_lookup_file("lookup.txt");

  // All 81 genotype combinations of the four input genes.
  const auto evaluate = [](Population& pop) {
    const GESystem& ge = ge_system();
    make_population(pop, 81, "All input classes");
    for (int i = 1; i <= 81; ++i) {
      int code = i - 1;
      for (int g = 1; g <= 4; ++g, code /= 3) {
        const int cls = code % 3;  // AA, Aa, aa
        pop.Genotype(i, g, 1) = std::int8_t(cls == 2 ? 2 : 1);
        pop.Genotype(i, g, 2) = std::int8_t(cls == 0 ? 1 : 2);
      }
      pop.Genotype(i, 5, 1) = pop.Genotype(i, 5, 2) = 1;
    }
    pop.Values.NumEnvSlots = ge.NumETs;
    pop.Values.NumValueTraits = ge.NumTraits;
    BRLIB_INITIALISE(kValues, pop);
    for (int i = 1; i <= pop.PopSize; ++i)
      for (int e = 1; e <= ge.NumETs; ++e) pop.Values.EnvSlotET(i, e) = e;
    for (int t = 1; t <= ge.NumTraits; ++t) pop.Values.ValueTraits(t) = t;
    BRLIB_PHENOTYPEVALUES(pop, 2);
  };

  BRLIB_READGESYSTEM("plugin.ges");
  BRLIB_UPDATEGESYSTEM();
  const GESystem& ge = ge_system();
  ASSERT_EQ(ge.NumTraits, 5);
  ASSERT_EQ(ge.NumETs, 2);
  for (int e = 1; e <= ge.NumETs + 1; ++e) {
    const int slot = e <= ge.NumETs ? e : 4;
    float lo = 1.0e30f, hi = -1.0e30f;
    for (int r = 1; r <= kLookupRows; ++r) {
      lo = std::min(lo, cglookup_data().LookupTable(1, slot, r));
      hi = std::max(hi, cglookup_data().LookupTable(1, slot, r));
    }
    EXPECT_EQ(ge.BestValue(5, e), hi) << "env " << e;
    EXPECT_EQ(ge.WorstValue(5, e), lo) << "env " << e;
  }

  Population pop;
  evaluate(pop);
  std::vector<float> values;
  std::vector<int> classes_seen;
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int e = 1; e <= ge.NumETs; ++e) {
      ASSERT_EQ(pop.Values.GValue(i, 5, e), expected_lookup(pop, i, e)) << "individual " << i << " env " << e;
      values.push_back(pop.Values.GValue(i, 5, e));
    }
  // The population reaches more than one class of every input trait.
  for (int k = 1; k <= 4; ++k) {
    std::vector<int> seen;
    for (int i = 1; i <= pop.PopSize; ++i) {
      const float v = pop.Values.GValue(i, k, 1);
      seen.push_back(input_class(k, float(((double(v) - ge.WorstValue(k, 1)) * 100.0) /
                                          (double(ge.BestValue(k, 1)) - ge.WorstValue(k, 1)))));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 3) << "input trait " << k;
  }

  // The statistics evaluate per environment type (the plug-in trait has no TPE list) and see the
  // same plug-in values.
  pop.StatSwitch = {4, 0, 0, 0, 0, 0};
  BRLIB_INITIALISE(kStatistics, pop);
  BRLIB_CALCPOPSTATISTICS(pop);
  EXPECT_EQ(PerETValues(), 1);
  for (int e = 1; e <= ge.NumETs; ++e) {
    double sum = 0.0;
    for (int i = 1; i <= pop.PopSize; ++i) {
      EXPECT_EQ(pop.Stats.IndTraitValueET(i, 5, e), pop.Values.GValue(i, 5, e));
      sum += pop.Values.GValue(i, 5, e);
    }
    EXPECT_NEAR(pop.Stats.TraitMeanET(5, e), sum / pop.PopSize, 1.0e-3);
  }
  for (int t = 1; t <= ge.NumTraits; ++t) {
    expect_in(pop.Stats.TraitAD(t), -kADSlack, 100.0f + kADSlack, "TraitAD of trait " + std::to_string(t));
    for (int i = 1; i <= pop.PopSize; ++i)
      for (int e = 1; e <= ge.NumETs; ++e)
        expect_in(pop.Stats.IndTraitADET(i, t, e), -kADSlack, 100.0f + kADSlack, "IndTraitADET");
  }
  BRLIB_CLOSEDOWN(kStatistics, pop);

  FileTables& tables = file_tables();
  tables.OutputBaseName = fit("plugin", kFileNameLength);
  BRLIB_DEBUG(2, nullptr, 0);
  BRLIB_DEBUG(1, pop);
  EXPECT_FALSE(read_bytes("plugin.deb").empty());
  BRLIB_CLOSEDOWN(kWholePopulation, pop);

  // Release, read again, update: the same values.
  BRLIB_CLOSEDOWN(kGESystem);
  BRLIB_READGESYSTEM("plugin.ges");
  BRLIB_UPDATEGESYSTEM();
  evaluate(pop);
  std::vector<float> again;
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int e = 1; e <= ge.NumETs; ++e) again.push_back(pop.Values.GValue(i, 5, e));
  EXPECT_EQ(values, again);
  BRLIB_CLOSEDOWN(kWholePopulation, pop);
}

}  // namespace
