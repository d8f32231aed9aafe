// The program run as a process on fixture files: its exits, console text and exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// Console lines printed once the settings, G-E system and crossing-block files are read, with the
// blank line that follows the settings confirmation; tests append the later lines they expect.
const Lines kConfirmations = {" Tallis.mio file read successfully!", "", " markers.ges file read successfully!",
                              " cb.pop file read successfully!"};

// With no Tallis.mio in the folder, the run stops with status 1 and one console line, whatever
// standard input is: /dev/null, a closed descriptor or piped text. It creates no file at all.
TEST_F(TallisProgramTest, ExitAWithoutSettingsFileWhateverTheInput) {
  // Each pair holds a redirection of standard input and a command whose output is piped into the
  // program.
  const std::pair<const char*, const char*> inputs[] = {
      {"< /dev/null", ""}, {"0<&-", ""}, {"", "printf 'typed text\\n' |"}};
  for (const auto& [input, feed] : inputs) {
    SCOPED_TRACE(std::string(input) + feed);
    const Run r = run(input, feed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, Lines{"--Tallis.mio doesn't exist, and the program stops!"});
    // The folder stays empty, so the settings check comes before any result file or run log is
    // created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// The fixture example is set up, then one input at a time is removed, with the one removed before
// it restored first.
TEST_F(TallisProgramTest, ExitBMissingInputFiles) {
  example();
  std::filesystem::remove(dir.path() / "markers.ges");
  Run r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"GES file does not exist, and the program stops!"});
  // Unlike the settings-file exit, this one leaves every result file in place, and each run1 file
  // is empty.
  EXPECT_EQ(existing_results(dir), results_but({}));
  for (const std::string& e : testsupport::kResultExtensions) EXPECT_EQ(dir.read("run1" + e), "") << e;

  // Restoring markers.ges means only the crossing block is missing in this run.
  dir.copy("markers.ges");
  std::filesystem::remove(dir.path() / "cb.pop");
  r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"PopCB file does not exist, and the program stops!"});

  // A missing strategy file stops the library's file management before the program's own check.
  dir.copy("cb.pop");
  // The strategy file is named in Tallis.mio but read later, so its absence is reported with the
  // library's message rather than one that ends in "the program stops!".
  std::filesystem::remove(dir.path() / "good.zmp");
  r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, Lines{"App Module Input file (*.ZMP) does not exist!"});
}

// A crossing block with too few individuals or an unknown population type is refused after it is
// read, with the message on the console and as the last of eight run-log lines.
TEST_F(TallisProgramTest, ExitCCrossingBlockTooSmallOrOfUnknownType) {
  dir.copy("plain.ges");
  // A minimal strategy file written inline, so that the crossing-block check is reached.
  dir.write("good.zmp", " 0\n 1 1 0 2 0 0 0 0 0 0 0 random 0 0\n 1 S 0\n 1 0 CB self bulk 1 1 1 0\n 0\n 0\n");
  // Settings lines in order: G-E system file, crossing-block file, strategy file and the
  // result-file prefix run1.
  dir.write("Tallis.mio", "plain.ges\ncb.pop\ngood.zmp\nrun1\n");
  // The unedited plain.pop text, copied into the folder once and kept as the base for every edit.
  const std::string pop = [&] {
    dir.copy("plain.pop");
    return dir.read("plain.pop");
  }();
  struct Case {
    std::string from, to, message;
  };
  // Each case swaps the first match of `from` for `to`. The first sets the size line "    3" to 1,
  // and the second sets the type line "  1" to 4.
  for (const Case& c : {Case{"    3\n", "    1\n", "--Population size in the POP file too small!"},
                        Case{"\n  1\n", "\n  4\n", "--Population type in the POP file out of range!"}}) {
    SCOPED_TRACE(c.message);
    std::string changed = pop;
    // If `from` were absent, find would give npos and replace would throw std::out_of_range.
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    dir.write("cb.pop", changed);
    const Run r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, (Lines{" Tallis.mio file read successfully!", "", " plain.ges file read successfully!",
                                " cb.pop file read successfully!", c.message}));
    const Lines log = run_log();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], " ***Tallis 1.4 is based on Brindle library 2.2.04 released in June 2003***");
    // The run log repeats the console message with one leading blank.
    EXPECT_EQ(log[7], " " + c.message);
    EXPECT_EQ(existing_results(dir), results_but({}));  // nothing is deleted
  }
  // Two individuals are enough.
  std::string two = pop;
  // The 6 is the length of "    3\n". A size of 2 runs to the end with status 0.
  two.replace(two.find("    3\n"), 6, "    2\n");
  dir.write("cb.pop", two);
  EXPECT_EQ(run().status, 0);
}

// A strategy-number mismatch in the strategy file ends the run, with details only in the run log.
TEST_F(TallisProgramTest, ExitDStrategyFileErrorsCloseDown) {
  example();
  std::string zmp = dir.read("good.zmp");
  // Replaces the 3 characters " 1 " in front of the 'Pedigree entry with " 2 ", so strategy 1
  // claims number 2.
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

// Too strong among-family selection is found after the strategy file is read. The console and the
// last run-log line say so.
TEST_F(TallisProgramTest, ResourcesStopClosesDownAndSaysWhy) {
  example();
  std::string zmp = dir.read("good.zmp");
  // The 13 characters " 1  101 T 0.5" become " 1  101 T 0.1", lowering that selection value from
  // 0.5 to 0.1.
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
  // The 6 characters "random" become "p.pox ", keeping the field width, so parents come from
  // p.pox.
  zmp.replace(zmp.find("random  1  50"), 6, "p.pox ");
  dir.write("good.zmp", zmp);
  std::string pox = "Model CrossID FemaleParent MaleParent\n";
  for (int m = 1; m <= 2; ++m)
    for (int c = 1; c <= 4; ++c) pox += std::to_string(m) + " " + std::to_string(c) + " 1 2 3 4 5 6\n";
  dir.write("p.pox", pox);

  // Standard input closed, so the run does not depend on reading the console.
  const Run r = run("0<&-");
  EXPECT_EQ(r.status, 0);
  Lines console = kConfirmations;
  console.insert(console.end(), {" good.zmp file read successfully!", ""});
  // The start-up confirmations, then the progress of every cycle.
  ASSERT_GT(r.console.size(), console.size());
  // Compares only the leading confirmations, since the cycle progress lines that follow vary in
  // number.
  EXPECT_EQ(Lines(r.console.begin(), r.console.begin() + std::ptrdiff_t(console.size())), console);
  // The first progress line starts with model and strategy counters padded to width.
  EXPECT_EQ(r.console[console.size()].substr(0, 27), " Model  1 of  2 Strategy  1");

  const Lines log = run_log();
  // 16 log lines: banner, blank, start time, blank, eight confirmations, blank, end time, blank
  // and two CPU-time lines.
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(Lines(log.begin(), log.begin() + 2),
            (Lines{" ***Tallis 1.4 is based on Brindle library 2.2.04 released in June 2003***", ""}));
  // A time and a date in the form the log text names as yyyy/mm/dd.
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
  // The parents file is read but never rewritten.
  EXPECT_EQ(dir.read("p.pox"), pox);
}

// A parents file for models 1..2 and crosses 1..4: parents 1 and 2 and 0 in the other columns,
// with `row` in place of the record of model `model`, cross `cross`.
std::string parents_file(const std::string& row = "", int model = 0, int cross = 0) {
  std::string pox = "Model CrossID FemaleParent MaleParent\n";
  for (int m = 1; m <= 2; ++m)
    for (int c = 1; c <= 4; ++c)
      pox += m == model && c == cross ? row + "\n" : std::to_string(m) + " " + std::to_string(c) + " 1 2 0 0 0 0\n";
  return pox;
}

// Parents are checked at start-up only in the columns the strategy's rounds use. The 0s in the
// unused columns pass, while a bad used column stops the run.
TEST_F(TallisProgramTest, ParentsAreCheckedAtStartUpInTheColumnsThatAreUsed) {
  example();
  std::string zmp = dir.read("good.zmp");
  zmp.replace(zmp.find("random  1  50"), 6, "p.pox ");
  dir.write("good.zmp", zmp);
  Lines console = kConfirmations;
  console.insert(console.end(), {" good.zmp file read successfully!", ""});

  // 0 for the backcross, topcross and double-cross parents, which no round propagates by.
  dir.write("p.pox", parents_file());
  Run r = run();
  EXPECT_EQ(r.status, 0);
  const Lines log = run_log();
  EXPECT_NE(std::find(log.begin(), log.end(), " Simulation completed successfully!"), log.end());
  // A completed run writes more than ten .fit lines, unlike the refused runs below.
  EXPECT_GT(crlf_lines(dir.read("run1.fit")).size(), 10u);

  struct Case {
    const char* name;
    std::string from, to;  // an edit of the strategy file
    std::string row;       // model 2 cross 3
    std::string detail;
  };
  const Case cases[] = {
      {"a female parent of 0", "", "", "2 3 0 2 0 0 0 0",
       "    Model=       2 Cross=       3 FemaleParent=0 is not an individual of the crossing block (1 to 24) "
       "(p.pox, line 8)"},
      {"a male parent beyond the crossing block", "", "", "2 3 1 25 0 0 0 0",
       "    Model=       2 Cross=       3 MaleParent=25 is not an individual of the crossing block (1 to 24) "
       "(p.pox, line 8)"},
      {"a double cross reads its parents", " Cross2 self", " Cross2 doublecross", "2 3 1 2 0 0 3 3",
       "    Model=       1 Cross=       1 DblcrossFemale=0 is not an individual of the crossing block (1 to 24) "
       "(p.pox, line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's results, so the empty .res and .fit checks apply to this run
    // only.
    remove_results();
    std::string edited = zmp;
    // An empty `from` leaves the strategy file as it is.
    if (!c.from.empty()) edited.replace(edited.find(c.from), c.from.size(), c.to);
    dir.write("good.zmp", edited);
    dir.write("p.pox", parents_file(c.row, 2, 3));
    r = run();
    EXPECT_EQ(r.status, 1);
    Lines expected = console;
    expected.push_back("--Parents in POX file out of range, and the program stops!");
    EXPECT_EQ(r.console, expected);
    const Lines refused = run_log();
    ASSERT_GE(refused.size(), 2u);
    // The second-to-last log line is the console message with a leading blank, and the last line
    // gives the record at fault.
    EXPECT_EQ(refused[refused.size() - 2], " --Parents in POX file out of range, and the program stops!");
    EXPECT_EQ(refused.back(), c.detail);
    // Neither the resources plan nor a title line was written.
    EXPECT_EQ(dir.read("run1.res"), "");
    EXPECT_EQ(dir.read("run1.fit"), "");
  }
}

// Tables too large for memory or for a population's index range are refused before any allocation.
TEST_F(TallisProgramTest, TablesBeyondTheMachineAreRefusedAtStartUp) {
  struct Case {
    const char* name;
    std::string from, to;
    std::string message;  // the start of the run log's last line
  };
  // In the fourth case, 1500000000 plants times 2 gives 3000000000 per family, above 2147483647,
  // and 6 families make 18000000000. The second case's empty message makes the prefix check always
  // pass, so only the check below applies.
  const Case cases[] = {
      {"accumulators of 2e9 cycles", " 2  3  2  4 ", " 2  3  2000000000  4 ",
       "Number of cycles=2000000000--The result accumulators would take "},
      {"1e9 crosses", " 2  3  2  4 ", " 2  3  2  1000000000 ", ""},
      {"a random-mated population of 2e9", "random  1  50", "random  1  2000000000",
       "Random mated population size=2000000000--The random-mated populations would take "},
      {"a family of 3e9 plants", "Line   self        pedigree  1 4 1  1", "Line   self  pedigree  1 1500000000 2  1 1",
       "Strategy= 1 Round=Line Families=6 Plants=18000000000--A family's plants (3000000000) is more than a "
       "population holds (2147483647)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh good.zmp for each case, so earlier edits never carry over.
    std::string zmp = [&] {
      dir.copy("good.zmp");
      return dir.read("good.zmp");
    }();
    // Fails the case clearly if the fixture text has changed, rather than letting replace throw.
    ASSERT_NE(zmp.find(c.from), std::string::npos);
    zmp.replace(zmp.find(c.from), c.from.size(), c.to);
    example(zmp);
    const Run r = run();
    EXPECT_EQ(r.status, 1);
    const std::string last = run_log().back();
    EXPECT_EQ(last.substr(0, c.message.size()), c.message) << last;
    // Either the memory refusal or the population-size refusal is accepted.
    EXPECT_TRUE(last.find("more than the machine's memory") != std::string::npos ||
                last.find("is more than a population holds (2147483647)!") != std::string::npos)
        << last;
    EXPECT_EQ(r.console.back(), last);
    EXPECT_EQ(dir.read("run1.fit"), "");  // no title line: nothing was allocated or simulated
  }
}

// An input whose name matches a result file of the run stops it before any file is opened for
// writing.
TEST_F(TallisProgramTest, InputsAmongTheResultFilesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string ges, pop, parents;  // the files' names
    std::string message;
  };
  // Each case gives one input a run1 result name, including the per-record population file name
  // that only exists with population output on.
  const Case cases[] = {
      {"a parents file named like the new .pox", "markers.ges", "cb.pop", "run1.pox",
       "--The parents file run1.pox is also a result file of this run, and the program stops!"},
      {"a G-E system named like the run log", "run1.err", "cb.pop", "",
       "--The G-E system file run1.err is also a result file of this run, and the program stops!"},
      {"a crossing block named like the .fit", "markers.ges", "./run1.fit", "",
       "--The crossing-block file ./run1.fit is also a result file of this run, and the program stops!"},
      {"a crossing block named like a record's population file", "markers.ges", "run1_001_002_003_004.pop", "",
       "--The crossing-block file run1_001_002_003_004.pop is also a result file of this run, and the program "
       "stops!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    remove_results();
    example();
    // Copies the fixture under the case's name, which may equal the fixture's own name.
    dir.copy("markers.ges", c.ges);
    dir.copy("cb.pop", c.pop);
    std::string zmp = dir.read("good.zmp");
    // Turns the 14-character setting's population output flag from 0 to 1.
    zmp.replace(zmp.find(" 4  0  0  0  1"), 14, " 4  0  0  1  1");  // population output on
    if (!c.parents.empty()) {
      zmp.replace(zmp.find("random  1  50"), 6, c.parents);
      dir.write(c.parents, parents_file());
    }
    dir.write("good.zmp", zmp);
    dir.write("Tallis.mio", c.ges + "\n" + c.pop + "\ngood.zmp\nrun1\n");
    // The inputs' combined text before the run, used to show that none of them was overwritten.
    const std::string before = dir.read(c.ges) + dir.read(c.pop) + (c.parents.empty() ? "" : dir.read(c.parents));

    const Run r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, Lines{c.message});
    EXPECT_EQ(dir.read(c.ges) + dir.read(c.pop) + (c.parents.empty() ? "" : dir.read(c.parents)), before);
    // When the G-E system file is itself run1.err, its text was already compared above.
    if (c.ges != "run1.err") EXPECT_EQ(dir.read("run1.err"), "");
  }
  // Without population output no record's population file is written: the same name is an input.
  example();
  // The same record-like name is accepted as the crossing block when population output stays off.
  dir.copy("cb.pop", "run1_001_002_003_004.pop");
  dir.write("Tallis.mio", "markers.ges\nrun1_001_002_003_004.pop\ngood.zmp\nrun1\n");
  EXPECT_EQ(run().status, 0);
}

}  // namespace
