/*
 * Runs the resource planner end to end and checks what it produces. Each case loads a genetic
 * system, writes and reads a strategy file, and runs TALLIS_FINDRESOURCES. It then compares the
 * plan.res lines, the message of any ResourcesStop thrown, and the run log against expectations.
 * The fixture's plan helper keeps the order these calls need and tears the shared strategy set and
 * system down afterwards, so one test can plan several files in turn. The row and end_of_cycle
 * helpers rebuild the table's fixed-width lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Brlibm_ReadGESystem.h"
#include "SimulatorTestSupport.h"
#include "StrategySet.h"
#include "Tallis_FindResources.h"
#include "Tallis_ReadZMP.h"
#include "runtime/Units.h"

namespace {

using testsupport::crlf_lines;
using Lines = std::vector<std::string>;

const std::string kTitle =
    "        Strategy      Generation  FamiliesBefore    PlantsBefore     FamiliesAft       PlantsAft";

// Builds one expected row of six right-aligned 16-character columns, whose strategy column is
// always " S" for one_round's title; e.g. row("X", 5, 25, 3, 6) is 5 families of 25 plants before
// selection and 3 families of 6 plants after.
std::string row(const char* round, long families, long before, long after_families, long after_plants) {
  char text[128];
  std::snprintf(text, sizeof text, "%16s%16s%16ld%16ld%16ld%16ld", " S", round, families, before,
                after_families, after_plants);
  return text;
}
// Expected closing line of a strategy's table, with the families left after its last round in the
// third column.
std::string end_of_cycle(long families) {
  char text[64];
  std::snprintf(text, sizeof text, "      EndOfCycle      EndOfCycle%16ld", families);
  return text;
}

class FindResourcesTest : public ::testing::Test {
protected:
  // Reads the strategy file (which must pass) and runs the plan; returns the ".res" lines and
  // the stop's message ("" when the plan passes).
  Lines plan(const std::string& zmp, std::int32_t crosses_after_reading = -1) {
    // The system is read before the strategy file because the reader checks trait ids and markers
    // against it; units 23, 40 and 36 are the strategy file, the run log and the plan.
    dir.copy("markers.ges");
    brlib::BRLIB_READGESYSTEM("markers.ges");
    dir.write("s.zmp", zmp);
    rt::open(23, "s.zmp", rt::Status::Old);
    rt::open(40, "log.err");
    rt::open(36, "plan.res");
    std::int32_t flag = -1;
    tallis::TALLIS_READZMP(flag);
    // Prints the run log on a failed read so the reader's message appears in the test output.
    EXPECT_EQ(flag, 0) << dir.read("log.err");
    // Setting NumCrosses after reading lets a case plan with a cross count the reader itself
    // refuses, such as 0.
    if (crosses_after_reading >= 0) tallis::common_settings().NumCrosses = crosses_after_reading;
    stop.clear();
    try {
      tallis::TALLIS_FINDRESOURCES();
    } catch (const tallis::ResourcesStop& e) {
      stop = e.what();
    }
    rt::close_all();
    run_log.clear();
    for (const std::string& line : crlf_lines(dir.read("log.err")))
      if (line.rfind("   Strategy", 0) != 0) run_log.push_back(line);  // not the reader's confirmations
    const Lines res = crlf_lines(dir.read("plan.res"));
    // Releasing the set and closing the system down lets the next plan call in the same test start
    // from nothing.
    tallis::release_strategy_set();
    brlib::BRLIB_CLOSEDOWN(9);
    return res;
  }

  testsupport::SimulatorFolder dir;
  std::string stop;
  Lines run_log;
};

// One strategy: a crossing-block generation and one crossing generation of the given round.
std::string one_round(int crosses, const std::string& plots_plants, const std::string& advance,
                      const std::string& among, const std::string& within,
                      const std::string& generation0_among = "0") {
  // Layout: no composites; crosses as the fourth setting; strategy 1 titled S with one generation
  // after 0; a generation-0 crossing-block round; then one round whose fields after the advance
  // are plots per location, plants per plot, and one test location of type 1. E.g. 5 crosses with
  // "1 5" give 5 families of 25 plants.
  return " 0\n 1 1 0 " + std::to_string(crosses) + " 0 0 0 0 0 0 0 random 0 0\n" +
         " 1 S 1\n 1 0 CB self bulk 1 1 1 0\n " + generation0_among + "\n 0\n" +
         " 1 0 X singlecross " + advance + " " + plots_plants + " 1 1\n " + among + "\n " + within + "\n";
}

// Each strategy's table ends with an EndOfCycle line and a blank line; the second example strategy
// has only generation 0, so it has no rows and ends with its 4 crosses.
TEST_F(FindResourcesTest, PlanOfTheExampleStrategies) {
  dir.copy("good.zmp");
  const Lines res = plan(dir.read("good.zmp"));
  EXPECT_EQ(stop, "");
  EXPECT_EQ(res, (Lines{kTitle,
                        " Pedigree select          Cross1               4              40               6               6",
                        " Pedigree select          Cross2               6              24               6              12",
                        " Pedigree select            Line               6              24              12              12",
                        end_of_cycle(12), "", end_of_cycle(4), ""}));
}

struct PlanCase {
  const char* name;
  int crosses;
  std::string plots_plants, advance, among, within;
  Lines rows;  // after the title
  std::string stop = "";
};

TEST_F(FindResourcesTest, SelectionsAdvancesAndStops) {
  const std::string among_stop = "Strategy= 1--Too strong among-family selection!";
  const std::string within_stop = "Strategy= 1--Too strong within-family selection!";
  const std::vector<PlanCase> cases = {
      // 5 x 0.3 is 1.5 in single precision and rounds to 2; 2.5 rounds up to 3.
      {"proportions", 5, "1 5", "bulk", "1 1 T 0.5", "1 1 T 0.3", {row("X", 5, 25, 3, 6), end_of_cycle(3)}},
      {"number above the count", 5, "1 5", "pedigree", "1 1 TN 8", "0", {row("X", 5, 25, 25, 25), end_of_cycle(25)}},
      {"number rounded, two entries", 9, "2 5", "bulk", "2 1 BN 4.5 2 M 0.5", "1 1 RN 3",
       {row("X", 9, 90, 3, 9), end_of_cycle(3)}},
      {"superbulk", 5, "1 5", "superbulk", "0", "0", {row("X", 5, 25, 1, 25), end_of_cycle(1)}},
      {"among to zero", 5, "1 5", "bulk", "1 1 T 0.05", "0", {row("X", 5, 25, 0, 0), end_of_cycle(0)}, among_stop},
      {"within to zero", 5, "1 5", "bulk", "0", "1 1 B 0.05", {row("X", 5, 25, 5, 0), end_of_cycle(5)}, within_stop},
      {"both: among first", 5, "1 5", "bulk", "1 1 T 0.05", "1 1 B 0.05", {row("X", 5, 25, 0, 0), end_of_cycle(0)}, among_stop},
      {"negative number", 5, "1 5", "bulk", "1 1 TN -1", "0", {row("X", 5, 25, -1, -5), end_of_cycle(-1)}, among_stop},
      {"threshold", 5, "1 5", "bulk", "1 1 TV 0.5", "1 1 B 0.05", {"Can't be determined!", ""}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lines expected = {kTitle};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    // A row plus its EndOfCycle line still needs the trailing blank line; the threshold case lists
    // its own blank after "Can't be determined!".
    if (c.rows.size() == 2 && c.rows[0] != "Can't be determined!") expected.push_back("");
    EXPECT_EQ(plan(one_round(c.crosses, c.plots_plants, c.advance, c.among, c.within)), expected);
    EXPECT_EQ(stop, c.stop);
    EXPECT_EQ(run_log, c.stop.empty() ? Lines{} : Lines{c.stop});
  }
}

TEST_F(FindResourcesTest, GenerationZeroIsNotPlanned) {
  // A threshold in the crossing-block generation leaves the plan possible.
  EXPECT_EQ(plan(one_round(5, "1 5", "bulk", "0", "0", "1 1 TV 0.5")),
            (Lines{kTitle, row("X", 5, 25, 5, 25), end_of_cycle(5), ""}));
  // Without crosses the crossing generation gets no family, even with no generation after 0.
  const std::string no_generations = " 0\n 1 1 0 5 0 0 0 0 0 0 0 random 0 0\n 1 S 0\n 1 0 CB self bulk 1 1 1 0\n 0\n 0\n";
  // With zero generations after 0 and the cross count forced to 0, only an EndOfCycle of 0 is
  // written before the among-family stop.
  EXPECT_EQ(plan(no_generations, 0), (Lines{kTitle, end_of_cycle(0), ""}));
  EXPECT_EQ(stop, "Strategy= 1--Too strong among-family selection!");
}

TEST_F(FindResourcesTest, AdvanceOnlyInTheFirstRoundAndTheFirstFailingStrategyStops) {
  const std::string zmp =
      " 0\n 2 1 0 4 0 0 0 0 0 0 0 random 0 0\n"
      " 1 S 1\n 1 0 CB self bulk 1 1 1 0\n 0\n 0\n"
      " 2 0 X singlecross bulk 1 3 1 1\n 0\n 0\n"
      " Y self pedigree 1 2 1 0\n 1 1 T 0.5\n 0\n"
      " 2 S 1\n 1 0 CB self bulk 1 1 1 0\n 0\n 0\n"
      " 1 0 X singlecross bulk 1 3 1 1\n 0\n 1 1 T 0.1\n";
  // 4 crosses of 1 plot of 3 plants give 12 plants. Only the first round's advance counts, so Y
  // keeps 4 families of 2 plants and T 0.5 leaves 2 families and 4 plants. Strategy 2's within T
  // 0.1 of 3 plants leaves 0, so it is the strategy that stops the plan.
  EXPECT_EQ(plan(zmp), (Lines{kTitle, row("X", 4, 12, 4, 12), row("Y", 4, 8, 2, 4), end_of_cycle(2), "",
                              row("X", 4, 12, 4, 0), end_of_cycle(4), ""}));
  EXPECT_EQ(stop, "Strategy= 2--Too strong within-family selection!");
}

// The tables are bounded even where the plan cannot be written: a threshold keeps all it may.
TEST_F(FindResourcesTest, TablesBeyondTheMachineStopEvenUnderAThreshold) {
  // 50000 plots of 50000 plants make 2500000000 plants per family, above the 32-bit maximum
  // 2147483647, and 5 families make 12500000000; the stop comes even though the threshold leaves
  // the table undetermined.
  const std::string family = "Strategy= 1 Round=X Families=5 Plants=12500000000--A family's plants (2500000000) is "
                             "more than a population holds (2147483647)!";
  EXPECT_EQ(plan(one_round(5, "50000 50000", "bulk", "1 1 TV 0.5", "0")), (Lines{kTitle, "Can't be determined!", ""}));
  EXPECT_EQ(stop, family);
  EXPECT_EQ(run_log, Lines{family});

  // A hundred million crosses of a thousand plants each: the plan is written, then the stop names the round.
  const Lines res = plan(one_round(100000000, "1 1000", "bulk", "0", "0"));
  ASSERT_EQ(res.size(), 4u);
  EXPECT_EQ(res[1], row(" X", 100000000, 100000000000, 100000000, 100000000000));
  const std::string round = "Strategy= 1 Round=X Families=100000000 Plants=100000000000--The families and their "
                            "plants would take ";
  // Only the prefix and the " MiB" wording are compared, since the memory figures depend on the
  // machine running the test.
  EXPECT_EQ(stop.substr(0, round.size()), round) << stop;
  EXPECT_NE(stop.find(" MiB, more than the machine's memory ("), std::string::npos) << stop;
}

}  // namespace
