// The program run as a process on fixture files: its exits, console text and exit status.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TallisProgramTest.h"

namespace {

using testsupport::crlf_lines;
using testsupport::existing_results;
using testsupport::results_but;
using testsupport::TallisProgramTest;
using Lines = std::vector<std::string>;

const Lines kConfirmations = {" Tallis.mio file read successfully!", "", " markers.ges file read successfully!",
                              " cb.pop file read successfully!"};

TEST_F(TallisProgramTest, ExitAWithoutSettingsFileWhateverTheInput) {
  const std::pair<const char*, const char*> inputs[] = {
      {"< /dev/null", ""}, {"0<&-", ""}, {"", "printf 'typed text\\n' |"}};
  for (const auto& [input, feed] : inputs) {
    SCOPED_TRACE(std::string(input) + feed);
    const Run r = run(input, feed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, Lines{"--Tallis.mio doesn't exist, and the program stops!"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST_F(TallisProgramTest, ExitBMissingInputFiles) {
  example();
  std::filesystem::remove(dir.path() / "markers.ges");
  Run r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"GES file does not exist, and the program stops!"});
  EXPECT_EQ(existing_results(dir), results_but({}));
  for (const std::string& e : testsupport::kResultExtensions) EXPECT_EQ(dir.read("run1" + e), "") << e;

  dir.copy("markers.ges");
  std::filesystem::remove(dir.path() / "cb.pop");
  r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"PopCB file does not exist, and the program stops!"});

  // A missing strategy file stops the library's file management before the program's own check.
  dir.copy("cb.pop");
  std::filesystem::remove(dir.path() / "good.zmp");
  r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"App Module Input file (*.ZMP) does not exist!"});
}

TEST_F(TallisProgramTest, ExitCCrossingBlockTooSmallOrOfUnknownType) {
  dir.copy("plain.ges");
  dir.write("good.zmp", " 0\n 1 1 0 2 0 0 0 0 0 0 0 random 0 0\n 1 S 0\n 1 0 CB self bulk 1 1 1 0\n 0\n 0\n");
  dir.write("Tallis.mio", "plain.ges\ncb.pop\ngood.zmp\nrun1\n");
  const std::string pop = [&] {
    dir.copy("plain.pop");
    return dir.read("plain.pop");
  }();
  struct Case {
    std::string from, to, message;
  };
  for (const Case& c : {Case{"    3\n", "    1\n", "--Population size in the POP file too small!"},
                        Case{"\n  1\n", "\n  4\n", "--Population type in the POP file out of range!"}}) {
    SCOPED_TRACE(c.message);
    std::string changed = pop;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    dir.write("cb.pop", changed);
    const Run r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, (Lines{" Tallis.mio file read successfully!", "", " plain.ges file read successfully!",
                                " cb.pop file read successfully!", c.message}));
    const Lines log = run_log();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], " ***Tallis 1.4 is based on Brindle library 2.2.04 released in June 2003***");
    EXPECT_EQ(log[7], " " + c.message);
    EXPECT_EQ(existing_results(dir), results_but({}));  // nothing is deleted
  }
  // Two individuals are enough.
  std::string two = pop;
  two.replace(two.find("    3\n"), 6, "    2\n");
  dir.write("cb.pop", two);
  EXPECT_EQ(run().status, 0);
}

TEST_F(TallisProgramTest, ExitDStrategyFileErrorsCloseDown) {
  example();
  std::string zmp = dir.read("good.zmp");
  zmp.replace(zmp.find(" 1  'Pedigree"), 3, " 2 ");
  dir.write("good.zmp", zmp);
  dir.write("run1.deb", "an earlier run's report\r\n");
  Run r = run();
  EXPECT_EQ(r.status, 1);
  Lines console = kConfirmations;
  console.push_back("Errors detected in ZMP file. Check the error message file!");
  EXPECT_EQ(r.console, console);
  EXPECT_EQ(run_log().back(), "Strategy= 1 StrategyNumber= 2---The strategy number doesn't match the strategy!");
  // The settings were read: GES, population and correlation output are off.
  EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));

  // An error before the settings line: every switched-off file goes.
  dir.write("good.zmp", " -1\n");
  r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(run_log().back(), "--ZMP error: number of composite traits out of range!");
  EXPECT_EQ(existing_results(dir), results_but({".var", ".13", ".14", ".15", ".his", ".rog", ".coe", ".pou"}));
}

TEST_F(TallisProgramTest, ResourcesStopClosesDownAndSaysWhy) {
  example();
  std::string zmp = dir.read("good.zmp");
  zmp.replace(zmp.find(" 1  101 T 0.5"), 13, " 1  101 T 0.1");
  dir.write("good.zmp", zmp);
  const Run r = run();
  EXPECT_EQ(r.status, 1);
  Lines console = kConfirmations;
  console.insert(console.end(), {" good.zmp file read successfully!", "", "Strategy= 1--Too strong among-family selection!"});
  EXPECT_EQ(r.console, console);
  EXPECT_EQ(run_log().back(), "Strategy= 1--Too strong among-family selection!");
  EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));
}

TEST_F(TallisProgramTest, CompletedRunWithParentsFile) {
  example();
  std::string zmp = dir.read("good.zmp");
  zmp.replace(zmp.find("random"), 6, "p.pox ");
  dir.write("good.zmp", zmp);
  std::string pox = "Model CrossID FemaleParent MaleParent\n";
  for (int m = 1; m <= 2; ++m)
    for (int c = 1; c <= 4; ++c) pox += std::to_string(m) + " " + std::to_string(c) + " 1 2 3 4 5 6\n";
  dir.write("p.pox", pox);

  const Run r = run("0<&-");
  EXPECT_EQ(r.status, 0);
  Lines console = kConfirmations;
  console.insert(console.end(), {" good.zmp file read successfully!", ""});
  // The start-up confirmations, then the progress of every cycle.
  ASSERT_GT(r.console.size(), console.size());
  EXPECT_EQ(Lines(r.console.begin(), r.console.begin() + std::ptrdiff_t(console.size())), console);
  EXPECT_EQ(r.console[console.size()].substr(0, 27), " Model  1 of  2 Strategy  1");

  const Lines log = run_log();
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(Lines(log.begin(), log.begin() + 2),
            (Lines{" ***Tallis 1.4 is based on Brindle library 2.2.04 released in June 2003***", ""}));
  const std::string moment = R"( at \d\d:\d\d:\d\d on \d{4}/\d\d/\d\d \(yyyy/mm/dd\))";
  EXPECT_TRUE(std::regex_match(log[2], std::regex(" Tallis starts" + moment))) << log[2];
  EXPECT_EQ(Lines(log.begin() + 3, log.begin() + 12),
            (Lines{"", " Tallis.mio file read successfully!", " markers.ges file read successfully!",
                   " cb.pop file read successfully!", "   Strategy 1 read succesfully!",
                   "   Strategy 2 read succesfully!", " good.zmp file read successfully!",
                   " Simulation completed successfully!", ""}));
  EXPECT_TRUE(std::regex_match(log[12], std::regex(" Tallis ends" + moment))) << log[12];
  EXPECT_EQ(log[13], "");
  // Reals in 15 columns, texts after a number preceded by one blank.
  const std::string real = "[ 0-9.E+-]{15}";
  EXPECT_TRUE(std::regex_match(log[14], std::regex(" CPU_TIME taken: TimeBegin=" + real + "  TimeEnd=" + real)))
      << log[14];
  EXPECT_TRUE(std::regex_match(log[15], std::regex(" " + real + " hours; " + real + " minutes; " + real + " seconds; ")))
      << log[15];
  EXPECT_EQ(existing_results(dir), results_but({".pou", ".coe"}));
  EXPECT_EQ(dir.read("p.pox"), pox);
}

}  // namespace
