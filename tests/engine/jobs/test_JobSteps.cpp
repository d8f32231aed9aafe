// Steps 14 to 19 on whole engine input files: populations, error variances, the output files
// read back by the library's readers, and the diagnostics.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Brlibm_UpdateGESystem.h"
#include "EngineJobTest.h"
#include "EngineTestSystem.h"
#include "GESystem.h"
#include "numerics/Random.h"

namespace {

using namespace brlib;
using engine::JobStatus;
using enginetest::head;
namespace fs = std::filesystem;

std::string num(float x) {
  std::ostringstream o;
  o << x;
  return o.str();
}

// One environment type, one trait (within error h, among error a of among type at), one gene
// with values 0 1 2, and a type-3 error population AA, aa (genetic variance 2).
std::string error_job(const std::string& within_type, float h, int among_type, float a, bool population = true) {
  return head(1, 1, 1) + "1\n1.0\n1\n" + within_type + " " + std::to_string(among_type) + " 2\n" + num(h) + " " +
         num(a) + " 0.7\n1\n1 0.5 2 1\n1 1 1 0 0 1 2\n" +
         (population ? "1\n1\n1\nlines\n2\n3\n1\nA\n1\n1\n2\nB\n2\n2\n" : "0\n") + "0 0\n";
}

class JobSteps : public enginetest::EngineJobTest {
protected:
  const Trait& trait1() const { return sys().Traits(1); }
};

TEST_F(JobSteps, HeritabilitiesBecomeErrorVariancesOfTheErrorPopulation) {
  struct Case {
    float h;
    int among_type;
    float among;
    float within_variance, among_expected;
  } cases[] = {
      {0.5f, 2, 0.5f, 2.0f, 0.5f},   // Vg (1 - h) / h = 2
      {0.25f, 1, 0.5f, 6.0f, 3.0f},  // the among heritability scales the new within variance
      {0.0f, 1, 0.5f, 0.0f, 0.0f},   // a heritability below 0.0001 gives no error
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run_steps(error_job("1", c.h, c.among_type, c.among), 15), JobStatus::GoOn) << log();
    EXPECT_EQ(trait1().WithinErrorType, 2);
    EXPECT_EQ(trait1().AmongErrorType, 2);
    EXPECT_EQ(trait1().MixtureErrorType, 2);
    EXPECT_FLOAT_EQ(trait1().ErrorTable(1, 1), c.within_variance) << c.h;
    EXPECT_FLOAT_EQ(trait1().ErrorTable(1, 2), c.among_expected) << c.h;
    EXPECT_FLOAT_EQ(trait1().ErrorTable(1, 3), 0.7f);
    EXPECT_NE(log().find("Calculating Error..."), std::string::npos);
    engine::ENGINE_CLOSEDOWN(1);
  }

  // Without heritabilities nothing happens, an among heritability included.
  sink.open({});
  ASSERT_EQ(run_steps(error_job("2", 3.0f, 1, 0.5f), 15), JobStatus::GoOn);
  EXPECT_EQ(trait1().AmongErrorType, 1);
  EXPECT_EQ(trait1().ErrorTable(1, 2), 0.5f);
  EXPECT_EQ(log().find("Calculating Error..."), std::string::npos);
  engine::ENGINE_CLOSEDOWN(1);

  EXPECT_EQ(run_steps(error_job("1", 0.5f, 2, 0.0f, false), 15), JobStatus::Failed);
  EXPECT_TRUE(ends_with_failure(164)) << log();
}

// Four unlinked additive genes with values 0, 1, 2 at allele frequency 0.5 give a population
// in Hardy-Weinberg proportions a genetic variance of 4 x 2pq = 2; heritability 0.5 then asks
// for an error variance of 2.
TEST_F(JobSteps, ErrorVarianceOfACreatedPopulationFollowsHardyWeinberg) {
  std::string genes, lines;
  for (int g = 1; g <= 4; ++g) {
    genes += std::to_string(g) + "\n" + std::to_string(g) + " 0.5 2 1\n1 1 1 0 0 1 2\n";
    lines += std::to_string(g) + " 1 2 1 1 0 0.5\n";
  }
  num::RNSET(4711);
  const std::string text = head(4, 1, 1) + "1\n1.0\n1\n1 2 2\n0.5 0 0\n" + genes + "1\n1\n1\nbig\n4000\n1\n" +
                           lines + "0 0\n";
  ASSERT_EQ(run_steps(text, 15), JobStatus::GoOn) << log();
  // The sampling error of a variance from 4000 individuals is about 2 x sqrt(2 / 4000) = 0.045.
  EXPECT_NEAR(trait1().ErrorTable(1, 1), 2.0f, 0.2f);
}

// With random gene effects every model has its own genetic variance; the error variance is the
// mean over the models of Vg (1 - h) / h, with the models a later reading of the file draws.
TEST_F(JobSteps, ErrorVariancesAverageTheModels) {
  const std::string text = head(1, 1, 1, "0 0 0 0 0 0 0", 3, 4321) +
                           "1\n1.0\n1\n1 2 2\n0.4 0 0\n1\n1 0.5 2 1\n1 1 1 3\n"
                           "1\n1\n1\nlines\n4\n3\n1\nA\n1\n1\n2\nB\n1\n2\n3\nC\n2\n2\n4\nD\n2\n2\n0 0\n";
  ASSERT_EQ(run_steps(text, 15), JobStatus::GoOn) << log();
  const float engine_variance = trait1().ErrorTable(1, 1);
  engine::ENGINE_CLOSEDOWN(1);

  ASSERT_EQ(run_steps(text, 14), JobStatus::GoOn);
  Population& pop = data().Populations(1);
  pop.StatSwitch = {0, 0, 0, 0, 1, 0};
  BRLIB_INITIALISE(int(RecordPart::Statistics), pop);
  const float h = 0.4f;
  float sum = 0.0f;
  std::vector<float> variances;
  for (int m = 1; m <= 3; ++m) {
    BRLIB_UPDATEGESYSTEM();
    BRLIB_CALCPOPSTATISTICS(pop);
    const float vg = pop.Stats.ObservedGenVar(1, 1);
    variances.push_back(vg);
    sum = (vg / h + sum) - vg;
  }
  EXPECT_NE(variances[0], variances[1]);
  EXPECT_NE(variances[1], variances[2]);
  EXPECT_FLOAT_EQ(engine_variance, sum / 3.0f);
}

TEST_F(JobSteps, EveryPopulationGetsTheFileOfTheTypeItWasCreatedAs) {
  const std::string genes = "1\n1 0.5 2 1\n1 1 1 0 0 1 2\n2\n1 0.2 2 1\n1 1 1 0 0 1 2\n";
  const std::string text = head(2, 1, 1, "0 0 0 0 0 0 0") + "1\n1.0\n1\n2 2 2\n1 0 0\n" + genes +
                           "2\n1\n"
                           "1\nfour\n2\n4\n1\nA\n12\n21\n2\nB\n22\n11\n"
                           "2\nzero\n5\n0\n1 1 2 1 1 0 0.5\n2 1 2 1 1 0 0.5\n"
                           "0 0\n";
  ASSERT_EQ(run_steps(text, 18), JobStatus::GoOn) << log();
  Population four, zero;
  BRLIB_READPOPULATION(four, std::string("four.pop"));
  BRLIB_READPOPULATION(zero, std::string("zero.pop"));
  EXPECT_EQ(four.PopType, 3);
  EXPECT_EQ(four.IndName(2), fit("B", 12));
  EXPECT_EQ(four.Genotype(1, 2, 1), 2);
  EXPECT_EQ(zero.PopType, 1);
  ASSERT_EQ(zero.PopSize, 5);
  for (int i = 1; i <= 5; ++i)
    for (int g = 1; g <= 2; ++g)
      for (int h = 1; h <= 2; ++h) EXPECT_EQ(zero.Genotype(i, g, h), data().Populations(2).Genotype(i, g, h));
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), four);
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), zero);
}

TEST_F(JobSteps, TwoPopulationsOfOneFileFailTheJobBeforeAnythingIsWritten) {
  const std::string text = head(1, 1, 1) + "1\n1.0\n1\n2 2 2\n1 0 0\n1\n1 0.5 2 1\n1 1 1 0 0 1 2\n"
                           "2\n1\n1\nsame\n1\n3\n1\nA\n1\n1\n2\n./same   \n1\n3\n1\nB\n2\n2\n0 0\n";
  EXPECT_EQ(run_steps(text, 18), JobStatus::Failed);
  EXPECT_NE(log().find("\r\n\t\tPopulations 1 and 2 would both be written to './same.pop'\r\n"
                       "\t\t*****  Processing Error - Job Incomplete  *****\r\n"),
            std::string::npos)
      << log();
  EXPECT_FALSE(fs::exists("out.ges"));
  EXPECT_FALSE(fs::exists("same.pop"));

  // A prefix of 27 characters names a file the population reader cannot be given: refused where
  // it is read.
  engine::ENGINE_CLOSEDOWN(1);
  std::string long_name = text;
  long_name.replace(long_name.find("\n./same   \n"), 11, "\n" + std::string(27, 'p') + "\n");
  EXPECT_EQ(run_steps(long_name, 13), JobStatus::Failed);
  EXPECT_TRUE(ends_with_failure(174, 2)) << log();
}

// An output file that cannot be created fails its job only; the batch goes on.
TEST_F(JobSteps, AFileThatCannotBeWrittenFailsOnlyItsJob) {
  std::string bad = error_job("2", 1.0f, 2, 0.0f);
  bad.replace(bad.find("\nout\n"), 5, "\nno/such/folder/out\n");
  dir.write("bad.bdl", bad);
  dir.write("good.bdl", error_job("2", 1.0f, 2, 0.0f));
  dir.write("jobs.wbl", "bad.bdl\r\ngood.bdl\r\n");
  engine::batch_selection().BatchFileName = fit("jobs.wbl", engine::kBatchFileNameLength);
  engine::batch_selection().Kind = engine::BatchKind::UserBatch;
  engine::ENGINE_RUNJOBS();
  EXPECT_NE(log().find("Writing G-E system file (*.ges)...\r\n\t\tCannot create the file 'no/such/folder/out.ges'\r\n"
                       "\t\t*****  Processing Error - Job Incomplete  *****\r\n"),
            std::string::npos)
      << log();
  EXPECT_NE(log().find("\t\tbad.bdl...\tIncomplete - Bad Luck!\r\n\t\tgood.bdl...\tCompleted Successfully\r\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists("out.ges"));
}

// The marker set, a network, random effects, names and all three population types: the files
// read back by the library's readers give the records the engine held.
std::string picture(const GESystem& s) {
  std::ostringstream o;
  auto f = [&](float x, int d = 5) {
    char b[64];
    std::snprintf(b, sizeof b, " %.*f", d, double(x));
    o << b;
  };
  auto list = [&](const auto& a) {
    for (std::size_t i = 0; i < a.size(); ++i) o << " " << +a.data()[i];
    o << "\n";
  };
  o << s.AlleleModel << s.EpistasisSwitch << s.MarkerSwitch << s.RandomModelsSwitch << s.PluginSwitch << " "
    << s.ETNamesDefined << s.TraitNamesDefined << s.GeneNamesDefined << s.AlleleNamesDefined << s.NetworkNamesDefined
    << s.PluginNamesDefined << s.PopNamesDefined << " " << s.NumModels << " " << s.GESeed << " " << s.NumGenes << " "
    << s.NumETs << " " << s.NumTraits << " " << s.NumNetworks << " " << s.NumPlugins << " " << s.NumChromosomes << "\n";
  for (int e = 1; e <= s.NumETs; ++e) {
    o << s.ETs(e).ETName;
    f(s.ETs(e).ETFreq);
    o << "\n";
  }
  for (int t = 0; t <= s.NumTraits; ++t) {
    const Trait& r = s.Traits(t);
    o << r.TraitName << " " << r.NumTraitGenes << " " << r.NumAdditiveGenes << " " << r.NumTraitNetworks << " "
      << r.NumTraitPlugins << "\n";
    list(r.TraitGenes), list(r.GeneTraitSlot);
    if (t == 0) continue;
    list(r.AdditiveGenes), list(r.TraitNetworks), list(r.TraitPlugins);
    o << r.WithinErrorType << r.AmongErrorType << r.MixtureErrorType;
    for (int e = 1; e <= s.NumETs; ++e)
      for (int c = 1; c <= 3; ++c) f(r.ErrorTable(e, c));
    o << "\n";
  }
  for (int g = 1; g <= s.NumGenes; ++g) {
    const Gene& r = s.Genes(g);
    o << r.GeneName << " " << r.GeneChromosome << " " << +r.NumAlleles << " " << +r.AlleleOfInterest << " "
      << r.NumGeneTraits << " " << r.MarkerType << " " << r.MarkerGene;
    f(r.RecombFreq, 6);
    list(r.MarkerValue);
    list(r.GeneTraits);
    for (int sl = 1; sl <= r.NumGeneTraits; ++sl)
      for (int e = 1; e <= s.NumETs; ++e) {
        o << +r.ETAlleleOfInterest(sl, e) << " " << r.GeneNetwork(sl, e) << " " << r.GenePlugin(sl, e) << " "
          << r.EffectType(sl, e);
        // Values are written for explicit effects only.
        if (r.GeneNetwork(sl, e) <= 0 && r.GenePlugin(sl, e) <= 0 && r.EffectType(sl, e) <= 0)
          for (int c = 1; c <= int(r.GenoValue.extent(3)); ++c) f(r.GenoValue(sl, e, c));
        o << "\n";
      }
  }
  for (int k = 1; k <= s.NumNetworks; ++k) {
    const EpistaticNetwork& n = s.Networks(k);
    o << n.NetName << " " << n.NumNetGenes << " " << n.NumCombinations << " " << n.NetTrait << " "
      << n.NetFitnessType << " " << n.NumNetETs;
    list(n.NetGenes), list(n.NetETs), list(n.NetMultipliers);
    if (n.NetFitnessType == 0)
      for (float v : n.NetValues) f(v);
    o << "\n";
  }
  for (int p = 1; p <= s.NumPlugins; ++p) {
    const PluginModel& r = s.Plugins(p);
    o << r.PluginName << r.PluginFile << r.PluginType << " " << r.PluginTrait;
    list(r.PluginGenes), list(r.PluginETs);
  }
  for (int k = 1; k <= s.NumChromosomes; ++k) list(s.Chromosomes(k).ChromGenes);
  list(s.TargetGenotype), list(s.WorstGenotype);
  for (std::size_t i = 0; i < s.BestValue.size(); ++i) f(s.BestValue.data()[i]);
  for (std::size_t i = 0; i < s.WorstValue.size(); ++i) f(s.WorstValue.data()[i]);
  return o.str();
}

// A type-2 population shows its frequencies only: its file does not hold individuals.
std::string population_picture(const Population& p) {
  std::ostringstream o;
  o << p.PopType << " " << p.PopSize << " " << p.PopSeed << " " << p.PopName << "\n";
  if (p.PopType != 2)
    for (int i = 1; i <= p.PopSize; ++i) {
      if (p.IndName.made()) o << p.IndName(i);
      for (int h = 1; h <= 2; ++h)
        for (int g = 1; g <= p.Genotype.num_genes(); ++g) o << +p.Genotype(i, g, h);
      o << "\n";
    }
  if (p.PopType == 2)
    for (const GeneFrequencyRecord& r : p.GeneFreq) {
      o << r.AlleleOrderType << r.SamplingType << r.ZygosityType << r.LDType << r.CopyGene;
      for (float x : r.AlleleFreq) o << " " << x;
      o << "\n";
    }
  return o.str();
}

TEST_F(JobSteps, TheWrittenFilesReadBackAsTheRecordsTheEngineHeld) {
  const fs::path example = fs::path(BRINDLE_FIXTURES_DIR) / ".." / ".." / "examples" / "engine" / "example.bdl";
  num::RNSET(777);
  ASSERT_EQ(run_steps(enginetest::read_all(example.string()), 18), JobStatus::GoOn) << log();
  const std::string held = picture(sys());
  std::vector<std::string> populations;
  for (int i = 1; i <= data().NumPopulations; ++i) populations.push_back(population_picture(data().Populations(i)));

  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  BRLIB_READGESYSTEM(std::string("example.ges"));
  EXPECT_EQ(picture(sys()), held);
  const char* files[] = {"example_base.pop", "example_drawn.pop", "example_lines.pop"};
  for (int i = 0; i < 3; ++i) {
    Population back;
    BRLIB_READPOPULATION(back, std::string(files[i]), 1);  // type 2: the frequencies, not a new draw
    EXPECT_EQ(population_picture(back), populations[std::size_t(i)]) << files[i];
    BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), back);
  }
}

}  // namespace

namespace {

// Random effects at gene 1, an inactive lookup plug-in whose table does not exist at gene 2,
// two populations and the diagnostic levels given.
std::string diagnostics_job(int ge_level, int pop_level, const std::string& within_type = "2") {
  return head(2, 1, 1, "0 0 0 0 0 0 0", 3, 4321) + "1\n1.0\n1\n" + within_type +
         " 2 2\n0.5 0 0\n1\n1 0.5 2 1\n1 1 1 1\n2\n1 0.2 2 1\n1 1 3 1\n1\nmissing.lkp\n101\n0\n"
         "2\n1\n1\npa\n3\n1\n1 1 2 1 1 0 0.5\n2 1 2 1 1 0 0.5\n2\npb\n2\n3\n1\nA\n11\n11\n2\nB\n22\n22\n" +
         std::to_string(ge_level) + " " + std::to_string(pop_level) + "\n";
}

// The reports of the diagnostics file in order: G for a G-E system, P for a population.
std::string report_order(const std::string& text) {
  std::string order;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("***** Genotype-Environment System *****", 0) == 0) order += 'G';
    if (line.rfind("***** Population Information *****", 0) == 0) order += 'P';
  }
  return order;
}

TEST_F(JobSteps, DiagnosticsReportWhatTheLevelsAskInOrder) {
  struct Case {
    int ge, pop;
    const char* order;
  } cases[] = {{0, 0, ""},   {0, 2, ""},       {1, 0, "G"},          {1, 2, "GPP"},
               {2, 0, "GGGG"}, {2, 1, "GGPPGG"}, {2, 2, "GGPPGPPGPP"}};
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove("out.dgn", ec);
    ASSERT_EQ(run_steps(diagnostics_job(c.ge, c.pop), 19), JobStatus::GoOn) << log();
    EXPECT_EQ(fs::exists("out.dgn"), c.ge >= 1);
    EXPECT_EQ(report_order(enginetest::read_all("out.dgn")), c.order) << c.ge << " " << c.pop;
    // The inactive plug-in stays inactive, and its missing table was never needed.
    if (c.ge >= 1) {
      EXPECT_EQ(sys().Plugins(1).PluginActive, 0);
    }
    engine::ENGINE_CLOSEDOWN(1);
  }
}

TEST_F(JobSteps, HeritabilitiesCannotBeConvertedThroughAnInactivePlugin) {
  EXPECT_EQ(run_steps(diagnostics_job(0, 0, "1"), 15), JobStatus::Failed);
  EXPECT_TRUE(ends_with_failure(165)) << log();
}

}  // namespace
