/*
 * Tests the routine that reads a settings file of input file names per kind and an output base
 * name, opens the strategy input and the output files on fixed units, and seeds the random
 * generator, plus the separate seed routine. Each test starts from closed units and default file
 * tables and has a run.zmp strategy file written into its temporary directory. The tests change
 * the tables before the call to set up a case, then check the tables, which units are open, which
 * files exist and the generator seed. A failing run throws rt::Fatal, whose message fatal_message
 * returns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Brlibm_FileManagement.h"
#include "Brlibm_SetAMRandomSeed.h"
#include "FileTables.h"
#include "TempDir.h"
#include "Text.h"
#include "numerics/Errors.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

// Table entries are held in their fitted form of kFileNameLength, so an expected literal such as
// "model.ges" is passed through the same fit before comparing.
std::string name30(const std::string& text) { return brlib::fit(text, brlib::kFileNameLength); }

// The clock seed depends on when the test runs, so only its range is checked, with 123457 as the
// one value accepted outside it.
bool is_clock_seed(std::int32_t seed) { return (seed >= 2 && seed <= 235960) || seed == 123457; }

class FileManagementTest : public ::testing::Test {
protected:
  // Closing units and resetting the tables here keeps one test's open files and changed tables out
  // of the next; run.zmp is the strategy file the settings fixtures name, and without it the run
  // stops as in MissingStrategyFile.
  void SetUp() override {
    rt::close_all();
    brlib::reset_file_tables();
    num::ERSET(0, 2, 2);
    dir.write("run.zmp", "strategy\r\n");
  }
  // Closes the units again, so no unit a test opened stays open after it.
  void TearDown() override {
    rt::close_all();
    brlib::reset_file_tables();
  }
  // The thrown message of f, or "" when it does not throw.
  static std::string fatal_message(const std::function<void()>& f) {
    try {
      f();
    } catch (const rt::Fatal& e) {
      return e.what();
    }
    return "";
  }

  // Holds the files the tests write with dir.write; the tests then look for the same names by
  // relative path.
  testsupport::TempDir dir;
};

// Defaults: three input kinds enabled out of ten (InputKinds(10) is 0), input units 21 to 29 in
// step with the position, output units 30 to 50 for entries 0 to 20, two output entries, and
// access 1 only on entry 1.
TEST_F(FileManagementTest, InitialTables) {
  const brlib::FileTables& t = brlib::file_tables();
  EXPECT_EQ(t.RunSeed, 0);
  EXPECT_EQ(t.EffectsSeed, 0);
  EXPECT_EQ(t.NumInputKinds, 3);
  EXPECT_EQ(t.InputKinds(1), 1);
  EXPECT_EQ(t.InputKinds(3), 3);
  EXPECT_EQ(t.InputKinds(10), 0);
  EXPECT_EQ(t.InputUnits(1), 21);
  EXPECT_EQ(t.InputUnits(9), 29);
  EXPECT_FALSE(t.GESystemFileNames.made());
  EXPECT_EQ(t.NumOutputFiles, 2);
  EXPECT_EQ(t.OutputBaseName, name30(""));
  EXPECT_EQ(t.OutputExtensions(0), name30(".deb"));
  EXPECT_EQ(t.OutputExtensions(2), name30(".zmo"));
  EXPECT_EQ(t.OutputExtensions(20), name30(""));
  EXPECT_EQ(t.OutputAccess(0), 0);
  EXPECT_EQ(t.OutputAccess(1), 1);
  EXPECT_EQ(t.OutputAccess(3), 0);
  EXPECT_EQ(t.OutputUnits(0), 30);
  EXPECT_EQ(t.OutputUnits(20), 50);
}

// The trailing blanks added to the path are accepted. The output files are the base name plus each
// entry's extension.
TEST_F(FileManagementTest, CommentsAreSkippedAndFilesOpened) {
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio") + "   ");
  const brlib::FileTables& t = brlib::file_tables();
  ASSERT_EQ(t.GESystemFileNames.size(), 1u);
  EXPECT_EQ(t.GESystemFileNames(1), name30("model.ges"));
  EXPECT_EQ(t.PopulationFileNames(1), name30("block.pop"));
  EXPECT_EQ(t.ModuleInputFileNames(1), name30("run.zmp"));
  EXPECT_EQ(t.OutputBaseName, name30("results"));
  // The strategy file on unit 20 + its position; the output entries on 30 + entry; entry 0 never.
  EXPECT_TRUE(rt::is_open(23));
  EXPECT_EQ(rt::unit(23).next_record(), "strategy");
  EXPECT_TRUE(rt::is_open(31));
  EXPECT_TRUE(rt::is_open(32));
  EXPECT_FALSE(rt::is_open(30));
  EXPECT_FALSE(rt::is_open(20));
  EXPECT_TRUE(std::filesystem::exists("results.sum"));
  EXPECT_TRUE(std::filesystem::exists("results.zmo"));
  // Entry 0 (.deb) lies outside the NumOutputFiles entries 1 and 2, so results.deb is not made.
  EXPECT_FALSE(std::filesystem::exists("results.deb"));
  // No seed file: the clock seed, and RunSeed stays 0.
  EXPECT_EQ(t.RunSeed, 0);
  EXPECT_TRUE(is_clock_seed(num::RNGET()));
}

// Unlike the comments skipped in comments.mio, a "!" line read where a name is expected is kept as
// that name, and a base name of exactly 30 characters still fits.
TEST_F(FileManagementTest, NamesKeepLeadingBlanksAndACommentBetweenNamesIsAName) {
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/names.mio"), 0);
  const brlib::FileTables& t = brlib::file_tables();
  EXPECT_EQ(t.GESystemFileNames(1), name30(" spaced.ges"));
  EXPECT_EQ(t.PopulationFileNames(1), name30("! a comment taken as a name"));
  EXPECT_EQ(t.OutputBaseName, "abcdefghijklmnopqrstuvwxyz0123");  // 30 characters, blanks after
}

// With the second argument 7 the output files are skipped, but the names are still read, the
// strategy file opened and the seed file read into RunSeed and the generator.
TEST_F(FileManagementTest, FlagPresentOpensNoOutputFileButDoesTheRest) {
  dir.write("brindle.rsd", "24680\r\n");
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio"), 7);
  EXPECT_EQ(brlib::file_tables().OutputBaseName, name30("results"));
  EXPECT_TRUE(rt::is_open(23));
  EXPECT_FALSE(rt::is_open(31));
  EXPECT_FALSE(std::filesystem::exists("results.sum"));
  EXPECT_FALSE(std::filesystem::exists("results.zmo"));
  EXPECT_EQ(brlib::file_tables().RunSeed, 24680);
  EXPECT_EQ(num::RNGET(), 24680);
}

// Entry 1 keeps its default access 1 and appends after the old line; entry 2, set to access 0, is
// written anew; the added third entry opens results.fit on unit 33.
TEST_F(FileManagementTest, AppendKeepsContentAndSequentialWritesAgain) {
  brlib::FileTables& t = brlib::file_tables();
  t.NumOutputFiles = 3;
  t.OutputExtensions(3) = name30(".fit");
  t.OutputAccess(2) = 0;
  dir.write("results.sum", "old line\r\n");
  dir.write("results.zmo", "old line\r\n");
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio"));
  for (int u : {31, 32, 33}) rt::unit(u).write_line("new line");
  rt::close_all();
  EXPECT_EQ(dir.read("results.sum"), "old line\r\nnew line\r\n");
  EXPECT_EQ(dir.read("results.zmo"), "new line\r\n");
  EXPECT_EQ(dir.read("results.fit"), "new line\r\n");
}

// With zero entries not even entry 1 (.sum) is made.
TEST_F(FileManagementTest, NoOutputEntriesOpensNothing) {
  brlib::file_tables().NumOutputFiles = 0;
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio"));
  EXPECT_FALSE(rt::is_open(31));
  EXPECT_FALSE(std::filesystem::exists("results.sum"));
}

// Enabling a fourth kind as kind 1 gives GESystemFileNames two entries; the second stays blank and
// the base name is still read from its usual line.
TEST_F(FileManagementTest, ListSizesCountAllTenKinds) {
  brlib::FileTables& t = brlib::file_tables();
  t.InputKinds(4) = 1;  // counted for the list size, but no line is read for it
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio"), 0);
  ASSERT_EQ(t.GESystemFileNames.size(), 2u);
  EXPECT_EQ(t.GESystemFileNames(1), name30("model.ges"));
  EXPECT_EQ(t.GESystemFileNames(2), name30(""));
  EXPECT_EQ(t.OutputBaseName, name30("results"));
}

TEST_F(FileManagementTest, MissingStrategyFile) {
  const std::string message =
      fatal_message([] { brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/missing_strategy.mio")); });
  EXPECT_EQ(message, "App Module Input file (*.ZMP) does not exist!");
}

// Tables and units are reset in each case because the failed run before may have set them; the run
// must fail before any output file is made.
TEST_F(FileManagementTest, OverLongNamesEndTheRunNamingFileAndLine) {
  struct Case {
    const char* file;
    const char* line;
  };
  for (const Case& c : {Case{"long_name.mio", "line 2"}, Case{"long_base.mio", "line 5"}}) {
    rt::close_all();
    brlib::reset_file_tables();
    const std::string message =
        fatal_message([&] { brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture(std::string("settings/") + c.file)); });
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
    EXPECT_NE(message.find("longer than 30"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists("results.sum"));
  }
}

// A settings file that does not exist throws; one without a base-name line names itself in the
// message.
TEST_F(FileManagementTest, MissingFilesAndLinesAreRunTimeErrors) {
  EXPECT_THROW(brlib::BRLIB_FILEMANAGEMENT("no_such_settings.mio"), rt::Fatal);
  rt::close_all();
  brlib::reset_file_tables();
  const std::string message =
      fatal_message([] { brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/no_base.mio")); });
  EXPECT_NE(message.find("no_base.mio"), std::string::npos) << message;
}

// Each setting is made on fresh tables: more than ten input kinds, a kind value 4, ten kinds with
// kind 10 set to 3, 21 output entries beyond entries 0 to 20, and access 2 beyond the values 0 and
// 1 the defaults use.
TEST_F(FileManagementTest, CallerSettingsThatWouldIndexOutsideTheTablesAreRefused) {
  const std::vector<std::function<void(brlib::FileTables&)>> bad = {
      [](brlib::FileTables& t) { t.NumInputKinds = 11; },
      [](brlib::FileTables& t) { t.InputKinds(2) = 4; },
      [](brlib::FileTables& t) { t.NumInputKinds = 10; t.InputKinds.fill(1); t.InputKinds(10) = 3; },
      [](brlib::FileTables& t) { t.NumOutputFiles = 21; },
      [](brlib::FileTables& t) { t.OutputAccess(2) = 2; },
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    brlib::reset_file_tables();
    bad[i](brlib::file_tables());
    EXPECT_THROW(brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio")), rt::Fatal) << i;
  }
}

// An explicit seed replaces the one read from the seed file, both in RunSeed and in the generator.
TEST_F(FileManagementTest, SimulatorSequenceStartsFromSeed9999WhateverTheSeedFile) {
  dir.write("brindle.rsd", "12345\r\n");
  brlib::BRLIB_FILEMANAGEMENT(testsupport::fixture("settings/comments.mio"), 0);
  EXPECT_EQ(brlib::file_tables().RunSeed, 12345);
  brlib::BRLIB_SETAMRANDOMSEED(9999);
  EXPECT_EQ(brlib::file_tables().RunSeed, 9999);
  EXPECT_EQ(num::RNGET(), 9999);
}

TEST_F(FileManagementTest, SeedRules) {
  // From the seed file (first value only), then a second call without a seed changes nothing.
  dir.write("brindle.rsd", "12345 777\r\n99\r\n");
  brlib::BRLIB_SETAMRANDOMSEED();
  EXPECT_EQ(brlib::file_tables().RunSeed, 12345);
  EXPECT_EQ(num::RNGET(), 12345);
  // Three draws move the generator, so finding the same state after the second call shows that
  // call did not reseed.
  float u[3];
  num::RNUN(3, u);
  const std::int32_t after_draws = num::RNGET();
  dir.write("brindle.rsd", "555\r\n");
  brlib::BRLIB_SETAMRANDOMSEED();
  EXPECT_EQ(brlib::file_tables().RunSeed, 12345);
  EXPECT_EQ(num::RNGET(), after_draws);

  // A given seed always takes effect; 0 takes the clock and leaves RunSeed 0.
  brlib::BRLIB_SETAMRANDOMSEED(31);
  EXPECT_EQ(num::RNGET(), 31);
  brlib::BRLIB_SETAMRANDOMSEED(0);
  EXPECT_EQ(brlib::file_tables().RunSeed, 0);
  EXPECT_TRUE(is_clock_seed(num::RNGET()));
  // With RunSeed 0 again, the next call without a seed reads the seed file anew.
  brlib::BRLIB_SETAMRANDOMSEED();
  EXPECT_EQ(brlib::file_tables().RunSeed, 555);
  EXPECT_EQ(num::RNGET(), 555);

  // No seed file: the clock seed, RunSeed stays 0.
  brlib::reset_file_tables();
  std::filesystem::remove("brindle.rsd");
  num::RNSET(4242);
  brlib::BRLIB_SETAMRANDOMSEED();
  EXPECT_EQ(brlib::file_tables().RunSeed, 0);
  EXPECT_TRUE(is_clock_seed(num::RNGET()));
  EXPECT_FALSE(rt::is_open(15));
}

// An empty, a non-numeric and a fractional seed file each end the run naming brindle.rsd; units
// are closed between cases so each starts with none open. A negative given seed and 2147483647
// read from the file are refused too.
TEST_F(FileManagementTest, BadSeedFilesAndSeedsEndTheRun) {
  for (const char* contents : {"", "abc\r\n", "1.5\r\n"}) {
    brlib::reset_file_tables();
    dir.write("brindle.rsd", contents);
    const std::string message = fatal_message([] { brlib::BRLIB_SETAMRANDOMSEED(); });
    EXPECT_NE(message.find("brindle.rsd"), std::string::npos) << contents << ": " << message;
    rt::close_all();
  }
  EXPECT_THROW(brlib::BRLIB_SETAMRANDOMSEED(-3), rt::Fatal);
  brlib::reset_file_tables();
  dir.write("brindle.rsd", "2147483647\r\n");
  EXPECT_THROW(brlib::BRLIB_SETAMRANDOMSEED(), rt::Fatal);
}

}  // namespace
