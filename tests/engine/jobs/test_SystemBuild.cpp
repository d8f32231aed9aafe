// Steps 8 to 12: the checks of the read system, the derived lists and switches, the random
// seed, the target genotypes and the alleles of interest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine_AllelesOfInterest.h"
#include "Engine_Log.h"
#include "Engine_Verify.h"
#include "EngineTestSystem.h"
#include "GESystem.h"
#include "SystemBuild.h"
#include "TempDir.h"
#include "numerics/Random.h"

namespace {

using namespace brlib;
using engine::CheckFailure;
using enginetest::TestSystem;

template <class T>
std::vector<int> ints(const Array1<T>& a) {
  return a.made() ? std::vector<int>(a.begin(), a.end()) : std::vector<int>{};
}

class SystemBuild : public ::testing::Test {
protected:
  SystemBuild() { engine::set_progress_sink(&log_); }
  ~SystemBuild() override {
    engine::set_progress_sink(nullptr);
    engine::set_clock_source({});
    BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  }
  testsupport::TempDir dir_;
  engine::MemoryProgressSink log_;
};

// Two environment types, one trait, three biallelic genes on chromosomes 1, 1, 2 with explicit
// values: a system that passes every check.
TestSystem valid_system() {
  TestSystem s;
  s.et_freqs = {0.5f, 0.5f};
  s.traits = {{.within_type = 1, .within = {0.5f, 0.5f}, .among = {}}};
  const std::string rows = "1 1 1 0 0 0 1 2 3\n2 1 0 0 0 1 2 3\n";
  s.genes = {"1 0.5 2 1 1\n" + rows, "1 0.1 2 1 1\n" + rows, "2 0.5 2 1 1\n" + rows};
  return s;
}

TEST_F(SystemBuild, VerificationFindsEachFaultOfTheTable) {
  struct Case {
    const char* what;
    std::function<void(GESystem&)> change;
    std::vector<CheckFailure> expected;
  } cases[] = {
      {"valid", [](GESystem&) {}, {}},
      {"frequencies sum to 0.99995", [](GESystem& s) { s.ETs(2).ETFreq = 0.49995f; }, {}},
      {"frequencies sum to 0.9998", [](GESystem& s) { s.ETs(2).ETFreq = 0.4998f; }, {{151, 0}}},
      {"frequencies sum to 1.2", [](GESystem& s) { s.ETs(1).ETFreq = s.ETs(2).ETFreq = 0.6f; }, {}},
      {"heritability 1.0001", [](GESystem& s) { s.Traits(1).ErrorTable(2, 1) = 1.0001f; }, {}},
      {"heritability 1.01", [](GESystem& s) { s.Traits(1).ErrorTable(2, 1) = 1.01f; }, {{135, 1}}},
      {"among heritability 5", [](GESystem& s) { s.Traits(1).AmongErrorType = 1, s.Traits(1).ErrorTable(1, 2) = 5; }, {}},
      {"gene 1 linked", [](GESystem& s) { s.Genes(1).RecombFreq = 0.3f; }, {{152, 0}}},
      {"gene 1 before chromosome 1", [](GESystem& s) { s.Genes(1).GeneChromosome = 0; }, {{137, 1}, {136, 2}}},
      {"chromosomes 1 1 3", [](GESystem& s) { s.Genes(3).GeneChromosome = 3; }, {{137, 3}}},
      {"chromosomes 2 1 2", [](GESystem& s) { s.Genes(1).GeneChromosome = 2; s.Genes(2).RecombFreq = 0.5f; }, {{137, 2}}},
      {"chromosome 2 starts linked", [](GESystem& s) { s.Genes(3).RecombFreq = 0.3f; }, {{136, 3}}},
      {"no alleles", [](GESystem& s) { s.Genes(2).NumAlleles = 0; }, {{138, 2}}},
      {"51 alleles", [](GESystem& s) { s.Genes(2).NumAlleles = 51; }, {{138, 2}}},
      {"recombination 0.6", [](GESystem& s) { s.Genes(2).RecombFreq = 0.6f; }, {{136, 2}}},
      {"trait 2 of 1", [](GESystem& s) { s.Genes(2).GeneTraits(1) = 2; }, {{139, 2}}},
      {"trait 0", [](GESystem& s) { s.Genes(2).GeneTraits(1) = 0; }, {{139, 2}}},
      {"network 1 of 0", [](GESystem& s) { s.Genes(3).GeneNetwork(1, 2) = 1; }, {{140, 3}}},
      {"network -1", [](GESystem& s) { s.Genes(3).GeneNetwork(1, 1) = -1; }, {{140, 3}}},
      {"plug-in -2", [](GESystem& s) { s.Genes(1).GenePlugin(1, 1) = -2; }, {{140, 1}}},
      {"several faults", [](GESystem& s) { s.ETs(2).ETFreq = 0.1f; s.Genes(2).NumAlleles = 0; s.Genes(3).GeneTraits(1) = 5; },
       {{151, 0}, {138, 2}, {139, 3}}},
  };
  for (const Case& c : cases) {
    valid_system().load();
    c.change(ge_system());
    EXPECT_EQ(engine::verify_ge_system(), c.expected) << c.what;
  }
}

TEST_F(SystemBuild, VerificationRejectsPleiotropicSlotsOfOneTraitAndNetworksOutsideTheirTrait) {
  TestSystem s = valid_system();
  s.traits.push_back({});
  // Gene 2 has two slots of trait 1; gene 3 names network 1, whose trait (2) none of its slots has.
  s.genes[1] = "1 0.1 2 1 2\n1 1 1 0 0 0 1 2 3\n2 1 0 0 0 1 2 3\n1 1 1 0 0 0 1 2 3\n2 1 0 0 0 1 2 3\n";
  s.genes[2] = "2 0.5 2 1 1\n1 1 1 1 0 0\n2 1 0 0 0 1 2 3\n";
  s.networks = {"1\n3\n3\n2\n0\n1\n1\n1 2 3\n"};
  s.load();
  EXPECT_EQ(engine::verify_ge_system(), (std::vector<CheckFailure>{{141, 2}, {140, 3}}));

  // Through the step: each failure is framed by a line end and the processing-error line.
  engine::JobStatus status = engine::JobStatus::GoOn;
  engine::ENGINE_VERIFY(status);
  EXPECT_EQ(status, engine::JobStatus::Failed);
  const std::string text = log_.text();
  EXPECT_NE(text.find("Verifying G-E system input parameters...\r\n\t\t* Incorrect traits for pleotropic gene   2\r\n"
                      "\t\t*****  Processing Error - Job Incomplete  *****\r\n\r\n\t\t* Incorrect network for gene   3\r\n"
                      "\t\t*****  Processing Error - Job Incomplete  *****\r\n"),
            std::string::npos)
      << text;
}

TEST_F(SystemBuild, FinalisingDerivesTheListsMultipliersChromosomesAndSwitches) {
  TestSystem s;
  s.et_freqs = {0.5f, 0.5f};
  s.models = 4;
  s.traits = {{}, {}};
  s.genes = {
      // 1: trait 1 through network 1 in both environment types.
      "1 0.5 2 1 1\n1 1 1 1 0 0\n2 1 1 0 0\n",
      // 2: a marker locus only.
      "1 0.2 3 1 0\n0 3 0 1 2 3 4 5 6\n",
      // 3: explicit values for trait 2 in environment type 1, network 2 (random) in type 2.
      "1 0.2 2 1 1\n2 1 1 0 0 0 1 2 3\n2 1 2 0 0\n",
      // 4: network 1 and, through its marker row, a marker.
      "2 0.5 2 1 1\n0 1 1 0 0 0\n1 1 1 1 0 0\n2 1 1 0 0\n",
      // 5: network 1 again, and trait 2 explicitly.
      "2 0.1 2 1 2\n1 1 1 1 0 0\n2 1 1 0 0\n2 1 1 0 0 0 4 5 6\n2 1 0 0 0 4 5 6\n",
  };
  std::string ones;
  for (int i = 0; i < 27; ++i) ones += " 1";
  s.networks = {"3\n1 4 5\n27\n1\n0\n2\n1 2\n" + ones + "\n", "1\n3\n3\n2\n1\n1\n2\n"};
  s.load();
  engine::finalise_ge_system();
  const GESystem& sys = ge_system();

  EXPECT_EQ(sys.Traits(0).TraitName, fit("Markers", 30));
  EXPECT_EQ(ints(sys.Traits(0).TraitGenes), (std::vector<int>{2, 4}));
  EXPECT_EQ(ints(sys.Traits(0).GeneTraitSlot), (std::vector<int>{1, 1}));

  const Trait& t1 = sys.Traits(1);
  EXPECT_EQ(std::vector<int>({t1.NumTraitGenes, t1.NumAdditiveGenes, t1.NumTraitNetworks, t1.NumTraitPlugins}),
            (std::vector<int>{3, 0, 1, 0}));
  EXPECT_EQ(ints(t1.TraitGenes), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(ints(t1.GeneTraitSlot), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(ints(t1.TraitNetworks), (std::vector<int>{1}));

  // Gene 3 has values in one type and a network in the other: additive, and it counts the network.
  const Trait& t2 = sys.Traits(2);
  EXPECT_EQ(std::vector<int>({t2.NumTraitGenes, t2.NumAdditiveGenes, t2.NumTraitNetworks}), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(ints(t2.TraitGenes), (std::vector<int>{3, 5}));
  EXPECT_EQ(ints(t2.GeneTraitSlot), (std::vector<int>{1, 2}));
  EXPECT_EQ(ints(t2.AdditiveGenes), (std::vector<int>{3, 5}));
  EXPECT_EQ(ints(t2.TraitNetworks), (std::vector<int>{2}));

  EXPECT_EQ(ints(sys.Networks(1).NetMultipliers), (std::vector<int>{9, 3, 1}));
  // The random network's fitness type stands only where gene 3 names it; its values stay.
  EXPECT_EQ(sys.Genes(3).EffectType(1, 2), 1);
  EXPECT_EQ(sys.Genes(3).EffectType(1, 1), 0);

  EXPECT_EQ(sys.NumChromosomes, 2);
  EXPECT_EQ(ints(sys.Chromosomes(1).ChromGenes), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ints(sys.Chromosomes(2).ChromGenes), (std::vector<int>{4, 5}));
  EXPECT_EQ(std::vector<int>({sys.AlleleModel, sys.EpistasisSwitch, sys.MarkerSwitch, sys.RandomModelsSwitch,
                              sys.PluginSwitch}),
            (std::vector<int>{1, 1, 1, 1, 0}));
  EXPECT_EQ(sys.NumModels, 4);

  // Without random effects every model would be the same one.
  valid_system().load();
  ge_system().NumModels = 5;
  engine::finalise_ge_system();
  EXPECT_EQ(ge_system().RandomModelsSwitch, 0);
  EXPECT_EQ(ge_system().NumModels, 1);
}

TEST_F(SystemBuild, ASeedOfZeroWithRandomModelsIsTakenFromTheClock) {
  engine::set_clock_source([] { return engine::TimeOfDay{10, 20, 30}; });
  struct Case {
    int effect, seed, expected;
  } cases[] = {{1, 0, 102031}, {1, 77, 77}, {0, 0, 0}};
  for (const Case& c : cases) {
    TestSystem s;
    s.seed = c.seed;
    s.genes = {"1 0.5 2 1 1\n1 1 1 0 0 " + std::to_string(c.effect) + (c.effect == 0 ? " 1 2 3\n" : "\n")};
    s.load();
    num::RNSET(5);
    engine::finalise_ge_system();
    engine::fix_random_seed();
    EXPECT_EQ(ge_system().GESeed, c.expected);
    // A given seed is not passed to the process stream.
    if (c.seed != 0 || c.effect == 0) {
      EXPECT_EQ(num::RNGET(), 5);
    }
  }
}

TEST_F(SystemBuild, TargetsAndAllelesOfInterest) {
  TestSystem s;
  s.et_freqs = {0.5f, 0.5f};
  s.traits = {{}, {}};
  s.genes = {
      // 1: best aa in type 1 (values 0 1 2), AA in type 2 (10 5 0): AA in the TPE.
      "1 0.5 2 1 1\n1 1 1 0 0 0 0 1 2\n2 1 0 0 0 10 5 0\n",
      // 2: best aa in both and in the TPE.
      "1 0.5 2 1 1\n1 1 1 0 0 0 0 1 2\n2 1 0 0 0 0 1 2\n",
      // 3: random effects for trait 2 in type 2.
      "1 0.5 2 1 1\n2 1 1 0 0 0 0 1 2\n2 1 0 0 1\n",
      // 4: a marker locus without slots, whose best is allele 2.
      "1 0.5 2 1 0\n0 3 0 0 1 2\n",
  };
  s.load();
  engine::finalise_ge_system();
  engine::make_target_genotypes();
  engine::ENGINE_ALLELESOFINTEREST();
  const GESystem& sys = ge_system();

  EXPECT_EQ(sys.Genes(1).ETAlleleOfInterest(1, 1), 2);
  EXPECT_EQ(sys.Genes(1).ETAlleleOfInterest(1, 2), 1);
  EXPECT_EQ(sys.Genes(1).AlleleOfInterest, 1);
  EXPECT_EQ(sys.Genes(2).AlleleOfInterest, 2);
  // Random effects: no target yet, so every allele of interest is 1 and the trait's values are 0.
  for (int e = 1; e <= 3; ++e) {
    EXPECT_EQ(sys.TargetGenotype(e, 3, 1), 0);
    EXPECT_EQ(sys.WorstGenotype(e, 3, 2), 0);
    EXPECT_EQ(sys.BestValue(2, e), 0.0f);
    EXPECT_EQ(sys.WorstValue(2, e), 0.0f);
  }
  EXPECT_EQ(sys.Genes(3).ETAlleleOfInterest(1, 1), 1);
  EXPECT_EQ(sys.Genes(3).AlleleOfInterest, 1);
  EXPECT_EQ(sys.BestValue(1, 1), 4.0f);  // aa + aa in type 1
  EXPECT_EQ(sys.Genes(4).AlleleOfInterest, 2);

  EXPECT_EQ(log_.text(), "\r\n\t\tCalculating Alleles of interest..."
                         "\r\n\t\t\t* Warning: Allele of interest is not 1 for gene   2"
                         "\r\n\t\t\t* Warning: Allele of interest is not 1 for gene   4");
}

}  // namespace
