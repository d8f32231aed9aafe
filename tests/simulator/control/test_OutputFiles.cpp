/*
 * Checks two things about the shared file tables and result units. Reading the settings file fills
 * the tables and opens one result unit per output extension. Closing down closes the units and
 * deletes the result files whose output indicators are off. The tables and strategy set are then
 * reset between cases.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FileTables.h"
#include "SimulatorTestSupport.h"
#include "StrategySet.h"
#include "Tallis_CloseFiles.h"
#include "Tallis_CloseFmanage.h"
#include "Tallis_ReadMIO.h"
#include "runtime/Units.h"

namespace {

class OutputFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.copy("Tallis.mio");
    dir.copy("good.zmp");
  }
  testsupport::SimulatorFolder dir;
};

TEST_F(OutputFilesTest, SettingsFileSetsUpTheTablesAndOpensTheResultFiles) {
  dir.write("brindle.rsd", "12345\n");
  tallis::TALLIS_READMIO("Tallis.mio");
  const brlib::FileTables& t = brlib::file_tables();
  EXPECT_EQ(t.NumOutputFiles, 17);
  EXPECT_EQ(t.NumInputKinds, 3);
  EXPECT_EQ(t.InputKinds(3), 3);
  EXPECT_EQ(t.InputKinds(4), 0);
  EXPECT_EQ(brlib::trim_name(t.GESystemFileNames(1)), "markers.ges");
  EXPECT_EQ(brlib::trim_name(t.PopulationFileNames(1)), "cb.pop");
  EXPECT_EQ(brlib::trim_name(t.ModuleInputFileNames(1)), "good.zmp");
  EXPECT_EQ(rt::unit(23).path(), "good.zmp");
  EXPECT_EQ(t.OutputExtensions(0), brlib::fit(".deb", 30));
  // Extensions 1 to 17 sit on units 31 to 47, named run1 plus the extension; slot 0, .deb, leaves
  // unit 30 unopened.
  for (int e = 1; e <= 17; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(t.OutputExtensions(e), brlib::fit(testsupport::kResultExtensions[std::size_t(e) - 1], 30));
    EXPECT_EQ(t.OutputAccess(e), 0);
    EXPECT_TRUE(rt::is_open(30 + e));
    EXPECT_EQ(rt::unit(30 + e).path(), "run1" + testsupport::kResultExtensions[std::size_t(e) - 1]);
  }
  EXPECT_FALSE(rt::is_open(30));
  EXPECT_FALSE(rt::is_open(20));
  EXPECT_EQ(t.RunSeed, 9999);
}

// Values forced into the six output indicators, and the extensions expected to be deleted by
// close-down.
struct Indicators {
  const char* name;
  int ges, population, history, rogers, correlation, variance;
  std::set<std::string> deleted;
};

TEST_F(OutputFilesTest, CloseDownDeletesTheSwitchedOffFiles) {
  const std::vector<Indicators> cases = {
      {"nothing read yet", 0, 0, 0, 0, 0, 0,
       {".deb", ".var", ".13", ".14", ".15", ".his", ".rog", ".coe", ".pou"}},
      {"population off, variance on", 1, 0, 1, 1, 1, 1, {".pou"}},
      {"variance off, Rogers 2", 1, 1, 1, 2, 1, 0, {".var", ".13", ".14", ".15"}},
      {"all on", 1, 1, 1, 1, 1, 1, {}},
  };
  for (const Indicators& c : cases) {
    SCOPED_TRACE(c.name);
    // An existing .deb gives close-down a report to keep or delete; only the case with every
    // indicator 0 expects it gone.
    dir.write("run1.deb", "an earlier run's report\r\n");
    tallis::TALLIS_READMIO("Tallis.mio");
    rt::open(911, "good.zmp", rt::Status::Old);
    tallis::CommonSettings& s = tallis::common_settings();
    s.GESystemOutput = c.ges;
    s.PopulationOutput = c.population;
    s.SelectionHistoryOutput = c.history;
    s.RogersOutput = c.rogers;
    s.CorrelationOutput = c.correlation;
    s.VarianceOutput = c.variance;

    tallis::TALLIS_CLOSEFILES();
    for (int u : {911, 23, 30, 31, 40, 47}) EXPECT_FALSE(rt::is_open(u)) << u;
    // Every result file plus .deb should remain, less the extensions this case switches off.
    std::set<std::string> expected = testsupport::results_but({});
    expected.insert(".deb");
    for (const std::string& e : c.deleted) expected.erase(e);
    EXPECT_EQ(testsupport::existing_results(dir), expected);
    EXPECT_TRUE(dir.exists("good.zmp"));

    // Close-down must release the file-name tables; the strategy set and tables are then reset so
    // the next case's read starts fresh.
    tallis::TALLIS_CLOSEFMANAGE();
    EXPECT_FALSE(brlib::file_tables().GESystemFileNames.made());
    EXPECT_FALSE(brlib::file_tables().ModuleInputFileNames.made());
    tallis::release_strategy_set();
    brlib::reset_file_tables();
  }
}

}  // namespace
