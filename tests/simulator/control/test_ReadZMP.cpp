/*
 * Tests the strategy-file reader TALLIS_READZMP against a genetic system. Malformed files must set
 * the flag to 1 and log one exact message; well-formed ones fill the shared composite traits,
 * common settings and strategy set. Most cases start from kBase, replace lines by index, and write
 * the result as s.zmp. The read helper loads the system first because the reader checks trait ids
 * and markers against it. Between reads in one test, the strategy set is released and the system
 * closed down, since the reader's state outlives a call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Brlibm_ReadGESystem.h"
#include "SimulatorTestSupport.h"
#include "StrategySet.h"
#include "Tallis_ClosePellam.h"
#include "Tallis_ReadZMP.h"
#include "runtime/Units.h"

namespace {

using testsupport::crlf_lines;
using Lines = std::vector<std::string>;

// A strategy file that both test systems accept: one composite, one strategy of two generations.
const Lines kBase = {
    " 1  2",                                              // 1 composite count line
    " 1  1  1  1  0.5  0.5",                              // 2 composite 1
    " 1  2  1  3  0  0  0  0  0  0  0  random  0  0",     // 3 common settings
    " 1  Title  1",                                       // 4 strategy line
    " 1 0 CB self pedigree 1 2 1 0",                      // 5 generation 0 round 1
    " 1 1 T 0.5",                                         // 6 among
    " 1 1 TN 2",                                          // 7 within
    " 2 0 X singlecross bulk 1 2 2 1 0",                  // 8 generation 1 round 1
    " 0",                                                 // 9
    " 0",                                                 // 10
    " Y doublecross superbulk 1 1 1 1",                   // 11 generation 1 round 2
    " 1 101 T 0.5",                                       // 12
    " 0",                                                 // 13
};
constexpr int kSettings = 2, kStrategy = 3, kRound0 = 4, kAmong0 = 5, kWithin0 = 6, kRound1 = 7,
              kRound2 = 10;

// Rebuilds the settings line with one field replaced, by zero-based position. The cases use 0 for
// strategies, 1 runs, 2 cycles, 3 crosses, 4 to 7 plus 9 and 10 the update and output indicators,
// 11 the parents file, 12 random matings and 13 the random-mated size.
std::string settings(const std::string& replaced_field, int position) {
  std::vector<std::string> fields = {"1", "2", "1", "3", "0", "0", "0",
                                     "0", "0", "0", "0", "random", "0", "0"};
  fields[std::size_t(position)] = replaced_field;
  std::string line;
  for (const std::string& f : fields) line += " " + f;
  return line;
}

class ReadZMPTest : public ::testing::Test {
protected:
  // Loads the system, writes the strategy file and reads it; returns the run log's lines.
  Lines read(const std::string& system, const Lines& zmp) {
    // The system is loaded first because checks such as the marker ones depend on it; unit 23 must
    // hold s.zmp and unit 40 the log before the reader runs.
    dir.copy(system);
    brlib::BRLIB_READGESYSTEM(system);
    std::string text;
    for (const std::string& line : zmp) text += line + "\n";
    dir.write("s.zmp", text);
    rt::open(23, "s.zmp", rt::Status::Old);
    rt::open(40, "log.err");
    // Starting from -1 tells an untouched flag apart from the reader's 0 for success and 1 for
    // failure.
    flag = -1;
    tallis::TALLIS_READZMP(flag);
    // Only the log unit is closed here so it can be read back; the tests close the others.
    rt::close(40);
    return crlf_lines(dir.read("log.err"));
  }
  // Returns a copy of zmp, kBase by default, with the listed lines replaced by zero-based index.
  static Lines edit(std::vector<std::pair<int, std::string>> edits, Lines zmp = kBase) {
    for (auto& [index, text] : edits) zmp[std::size_t(index)] = text;
    return zmp;
  }

  testsupport::SimulatorFolder dir;
  std::int32_t flag = -1;
};

// One malformed-file case: the edits applied to kBase, the exact log lines expected, and
// optionally how many lines to keep and a p.pox to write first.
struct BrokenFile {
  const char* name;
  const char* system;
  std::vector<std::pair<int, std::string>> edits;
  Lines log;
  int keep_lines = -1;  // the file cut to its first lines
  const char* parents = nullptr;  // contents of p.pox
};

// Context that begins every message about generation 0's first round.
const std::string kRound1Prefix = "Strategy= 1 Generation= 0 Round= 1";

std::vector<BrokenFile> broken_files() {
  const std::string r = kRound1Prefix;
  // Case matters: "Random" is taken as a parents-file name, and "Self", "Pedigree", "t" and "tn"
  // fall outside their options. With one composite, id 101 is valid while 100 and 102 fail. Trait
  // id 0 is the marker score, refused under plain.ges.
  return {
      {"M1 empty file", "markers.ges", {}, {"--ZMP error: can't read the number of composite traits in ZMP file!"}, 0},
      {"M2 negative composite count", "markers.ges", {{0, " -1"}}, {"--ZMP error: number of composite traits out of range!"}},
      {"M3 composite counts", "markers.ges", {{0, " 1 x"}},
       {"--ZMP error: can't read the number of traits in each composite trait in ZMP file!"}},
      {"M4 composite line", "markers.ges", {{1, " 1 1 1 x 0.5 0.5"}},
       {"--ZMP error: can't read the information for composite trait  1"}},
      {"M5 composite trait id", "markers.ges", {{1, " 1 1 1 3 0.5 0.5"}},
       {"--ZMP error: Trait ID out of range for composite trait  1"}},
      {"M6 common settings", "markers.ges", {{kSettings, settings("x", 1)}},
       {"--ZMP error: can't read common information in the ZMP file!"}},
      {"M7 strategies", "markers.ges", {{kSettings, settings("0", 0)}},
       {"Number of strategies to be simulated= 0--Invalid Number of Pellam%Strategies!"}},
      {"M8 runs", "markers.ges", {{kSettings, settings("0", 1)}},
       {"Number of runs= 0--Number of runs should be equal to or more than 1!"}},
      {"M9 cycles", "markers.ges", {{kSettings, settings("-1", 2)}},
       {"Number of cycles=-1--Number of breeding cycles should be equal to or more than 0!"}},
      {"M10 crossing block update", "markers.ges", {{kSettings, settings("2", 4)}},
       {"--Invalid value for the indicator of crossing block update!"}},
      {"M11 G-E system output", "markers.ges", {{kSettings, settings("2", 5)}},
       {"--Invalid value for the indicator for GE system output!"}},
      {"M12 population output", "markers.ges", {{kSettings, settings("-1", 6)}},
       {"--Invalid value for the indicator of population output!"}},
      {"M13 selection history output", "markers.ges", {{kSettings, settings("2", 7)}},
       {"--Invalid value for the indicator of selection history output!"}},
      {"M14 correlation output", "markers.ges", {{kSettings, settings("2", 9)}},
       {"--Invalid value for the indicator for correlation output!"}},
      {"M15 variance output", "markers.ges", {{kSettings, settings("2", 10)}},
       {"--Invalid value for the indicator for variance output!"}},
      {"M16 random matings", "markers.ges", {{kSettings, settings("-1", 12)}}, {"--Number random mating out of range!"}},
      {"M17 random-mated size", "markers.ges", {{kSettings, settings("-1", 13)}},
       {"--Number random mated population size out of range!"}},
      {"M18 parents file missing", "markers.ges", {{kSettings, settings("p.pox", 11)}},
       {" --POX error: file doesn't exist! p.pox"}},
      {"M18 capital Random names a file", "markers.ges", {{kSettings, settings("Random", 11)}},
       {" --POX error: file doesn't exist! Random"}},
      {"M19 parents file short", "markers.ges", {{kSettings, settings("p.pox", 11)}},
       {" --POX error: incomplete data! p.pox", "    Model=       1 Cross=       2"}, -1,
       "header\n1 1 1 2 1 1 1 2\n"},
      {"M19 parents file empty", "markers.ges", {{kSettings, settings("p.pox", 11)}},
       {" --POX error: incomplete data! p.pox", "    Model=       1 Cross=       1"}, -1, ""},
      {"M20 second model starts early", "markers.ges", {{kSettings, settings("p.pox", 11)}},
       {" --POX error: ModelID or CrossID incorrect! p.pox", "    Model=       1 Cross=       2"}, -1,
       "header\n1 1 1 2 1 1 1 2\n2 1 1 2 1 1 1 2\n"},
      {"M21 strategy line", "markers.ges", {{kStrategy, " 1 Title x"}},
       {"Strategy= 1--ZMP error: can't read strategy number, title, and/or number of generations!"}},
      {"M22 strategy number", "markers.ges", {{kStrategy, " 2 Title 1"}},
       {"Strategy= 1 StrategyNumber= 2---The strategy number doesn't match the strategy!"}},
      {"M23 generations", "markers.ges", {{kStrategy, " 1 Title -1"}},
       {"Strategy= 1 NumGenerations=-1--Invalid number of generations!"}},
      {"M24 rounds and seed source", "markers.ges", {{kRound0, " x 0 CB self pedigree 1 2 1 0"}},
       {"Strategy= 1 Generation= 0--ZMP error: can't read number of rounds and seed source!"}},
      {"M25 rounds", "markers.ges", {{kRound0, " 0 0 CB self pedigree 1 2 1 0"}},
       {"Strategy= 1 Generation= 0 NumRounds= 0--Number of selection rounds should be equal to or more than 1!"}},
      {"M26 seed source", "markers.ges", {{kRound0, " 1 2 CB self pedigree 1 2 1 0"}},
       {"Strategy= 1Generation= 0 NumRounds= 1 SeedSource= 2--The indicator for seed source can only be 0 or 1!"}},
      {"M27 round line", "markers.ges", {{kRound0, " 1 0 CB self pedigree x 2 1 0"}},
       {r + "--ZMP error: can't read informataion for the selection round!"}},
      {"M28 capital Self in generation 0", "markers.ges", {{kRound0, " 1 0 CB Self pedigree 1 2 1 0"}},
       {"Options for Propagation Type: clone, self",
        r + " Propagation Type=Self            --Propagation type out of range!"}},
      {"M29 generation 1 round 1", "markers.ges", {{kRound1, " 2 0 X self bulk 1 2 2 1 0"}},
       {"Options for Propagation Type: singlecross",
        "Strategy= 1 Generation= 1 Round= 1 Propagation Type=self            --Propagation type out of range!"}},
      {"M30 singlecross in round 2", "markers.ges", {{kRound2, " Y singlecross superbulk 1 1 1 1"}},
       {"Options for Propagation Type: clone, random, self, noself, DH, backcross, topcross, doublecross",
        "Strategy= 1 Generation= 1 Round= 2 Propagation Type=singlecross     --Propagation type out of range!"}},
      {"M31 generation advance", "markers.ges", {{kRound0, " 1 0 CB self Pedigree 1 2 1 0"}},
       {r + " Generation advance=Pedigree        --Generation advance method out of range!"}},
      {"M32 test locations", "markers.ges", {{kRound0, " 1 0 CB self pedigree 1 2 0"}},
       {r + " Number of test locations= 0--Number of test locations must be a positive integer!"}},
      {"M33 environment types", "markers.ges", {{kRound0, " 1 0 CB self pedigree 1 2 1 x"}},
       {r + "--ZMP error: can't read environment types for test locations!"}},
      {"M34 environment type above NumETs", "markers.ges", {{kRound0, " 1 0 CB self pedigree 1 2 2 2 3"}},
       {r + "--Environment types for test locations out of range!"}},
      {"M34 negative environment type", "markers.ges", {{kRound0, " 1 0 CB self pedigree 1 2 1 -1"}},
       {r + "--Environment types for test locations out of range!"}},
      {"M35 among count", "markers.ges", {{kAmong0, " x"}},
       {r + "--ZMP error: can't read the number of traits for among family selection!"}},
      {"M36 among count negative", "markers.ges", {{kAmong0, " -1"}},
       {r + "--Invalid number of traits for among family selection!"}},
      {"M37 among entries", "markers.ges", {{kAmong0, " 1 1 T x"}},
       {r + "--ZMP error: can't read among family selection information!"}},
      {"M38 within count", "markers.ges", {{kWithin0, " x"}},
       {r + "--ZMP error: can't read the number of traits for within family selection!"}},
      {"M39 within count negative", "markers.ges", {{kWithin0, " -1"}},
       {r + "--Invalid number of traits for within family selection traits!"}},
      {"M40 within entries", "markers.ges", {{kWithin0, " 1 1 TN x"}},
       {r + "--ZMP error: can't read within family selection information!"}},
      {"M41 composite id above the composites", "markers.ges", {{kAmong0, " 1 102 T 0.5"}},
       {r + "--Traits for among family selection out of range!"}},
      {"M41 id 100", "markers.ges", {{kAmong0, " 1 100 T 0.5"}},
       {r + "--Traits for among family selection out of range!"}},
      {"M42 trait above NumTraits", "markers.ges", {{kWithin0, " 1 3 TN 2"}},
       {r + "--Traits for within family selection out of range!"}},
      {"M43 marker score without markers", "plain.ges", {{kAmong0, " 1 0 T 0.5"}},
       {r + "--There is no marker for MAS for among family selection!"}},
      {"M44 marker score without markers", "plain.ges", {{kWithin0, " 1 0 TN 2"}},
       {r + "--There is no marker for MAS for within family selection!"}},
      {"M45 lower-case mode", "markers.ges", {{kAmong0, " 1 1 t 0.5"}},
       {r + "--Selection modes for amomg family selected traits out of range!"}},
      {"M46 lower-case mode", "markers.ges", {{kWithin0, " 1 1 tn 2"}},
       {r + "--Selection modes for within family selected traits out of range!"}},
      // Values that would end a run later are refused here, naming the file and the line.
      {"no crosses", "markers.ges", {{kSettings, settings("0", 3)}},
       {"Number of crosses= 0--Number of crosses should be equal to or more than 1! (s.zmp, line 3)"}},
      {"random mating into nothing", "markers.ges", {{kSettings, " 1 2 1 3 0 0 0 0 0 0 0 random 1 0"}},
       {"Random mated population size= 0--Random mating needs a population size of 1 or more! (s.zmp, line 3)"}},
      {"no plots", "markers.ges", {{kRound0, " 1 0 CB self pedigree 0 2 1 0"}},
       {r + " Plots per location= 0--Number of plots per location must be a positive integer! (s.zmp, line 5)"}},
      {"no plants", "markers.ges", {{kRound0, " 1 0 CB self pedigree 1 -2 1 0"}},
       {r + " Plants per plot=-2--Number of plants per plot must be a positive integer! (s.zmp, line 5)"}},
      {"composite kind 6", "markers.ges", {{1, " 1 6 1 1 0.5 0.5"}},
       {"--ZMP error: kind of composite trait  1 out of range (1 to 5)! (s.zmp, line 2)"}},
      {"composite kind 0", "markers.ges", {{1, " 1 0 1 1 0.5 0.5"}},
       {"--ZMP error: kind of composite trait  1 out of range (1 to 5)! (s.zmp, line 2)"}},
      {"composite marker score without markers", "plain.ges", {{1, " 1 1 0 1 0.5 0.5"}},
       {"--ZMP error: there is no marker for the marker score in composite trait  1! (s.zmp, line 2)"}},
      {"marker-assisted composite of one trait", "markers.ges", {{0, " 1 1"}, {1, " 1 4 0 1.0"}},
       {"--ZMP error: marker-assisted composite trait  1 needs at least 2 traits! (s.zmp, line 2)"}},
      {"count beyond the file", "markers.ges", {{kRound2, " Y doublecross superbulk 1 1 99999 1"}},
       {"--ZMP error: number of test locations (99999) exceeds what the file can hold! (s.zmp, line 11)"}},
      // A repeat count gives values but no lines: records read from lines of their own are
      // bounded by the lines too, before their arrays are made.
      {"composites beyond the lines", "markers.ges", {{0, " 100 100*2"}},
       {"--ZMP error: number of composite traits (100) exceeds what the file can hold! (s.zmp, line 1)"}},
      {"strategies beyond the lines", "markers.ges", {{kSettings, settings("1000", 0) + " 2000*0"}},
       {"--ZMP error: number of strategies (1000) exceeds what the file can hold! (s.zmp, line 3)"}},
      {"generations beyond the lines", "markers.ges", {{kStrategy, " 1 Title 300 400*0"}},
       {"--ZMP error: number of generations (300) exceeds what the file can hold! (s.zmp, line 4)"}},
      {"rounds beyond the lines", "markers.ges", {{kRound1, " 500 0 X singlecross bulk 1 2 2 1 0 600*0"}},
       {"--ZMP error: number of selection rounds (500) exceeds what the file can hold! (s.zmp, line 8)"}},
  };
}

// Every case must fail with flag 1 and leave unit 911 closed; pellam, the system and all units are
// then released so the next case reads into empty state.
TEST_F(ReadZMPTest, EveryBrokenFileEndsWithItsMessage) {
  for (const BrokenFile& c : broken_files()) {
    SCOPED_TRACE(c.name);
    Lines zmp = edit(c.edits);
    // Cutting follows the edits, so keep_lines 0 gives an empty file whatever was edited.
    if (c.keep_lines >= 0) zmp.resize(std::size_t(c.keep_lines));
    // p.pox is written only for cases that carry one, so the missing-file case relies on running
    // before any case writes it.
    if (c.parents) dir.write("p.pox", c.parents);
    const Lines log = read(c.system, zmp);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(log, c.log);
    EXPECT_FALSE(rt::is_open(911));
    tallis::TALLIS_CLOSEPELLAM();
    brlib::BRLIB_CLOSEDOWN(9);
    rt::close_all();
  }
}

TEST_F(ReadZMPTest, GoodFileFillsTheStrategySet) {
  dir.copy("good.zmp");
  Lines zmp;
  std::istringstream text(dir.read("good.zmp"));
  for (std::string line; std::getline(text, line);) zmp.push_back(line);
  // The reader confirms each strategy in the log with a line starting with three spaces.
  EXPECT_EQ(read("markers.ges", zmp), (Lines{"   Strategy 1 read succesfully!", "   Strategy 2 read succesfully!"}));
  EXPECT_EQ(flag, 0);

  const auto& composites = tallis::composite_traits();
  ASSERT_EQ(composites.NumCompositeTraits, 2);
  const tallis::CompositeTrait& c2 = composites.CompositeTraits(2);
  EXPECT_EQ(c2.NumTraitIDs, 3);
  EXPECT_EQ(c2.CompositeKind, 4);
  EXPECT_EQ(c2.TraitIDs(1), 0);
  EXPECT_EQ(c2.TraitIDs(3), 2);
  EXPECT_FLOAT_EQ(c2.Weights(3), 1.0f);

  const tallis::CommonSettings& s = tallis::common_settings();
  EXPECT_EQ(s.NumRuns, 3);
  EXPECT_EQ(s.NumCycles, 2);
  EXPECT_EQ(s.NumCrosses, 4);
  EXPECT_EQ(s.SelectionHistoryOutput, 1);
  EXPECT_EQ(s.RogersOutput, 1);
  EXPECT_EQ(s.VarianceOutput, 1);
  // Text fields compare padded to fixed widths: 30 for names and titles, 16 for round fields, 6
  // for selection modes.
  EXPECT_EQ(s.ParentsFile, brlib::fit("random", 30));
  EXPECT_EQ(s.NumRandomMating, 1);
  EXPECT_EQ(s.RandomMatedPopSize, 50);

  const tallis::StrategySet& set = tallis::pellam();
  ASSERT_EQ(set.NumStrategies, 2);
  const tallis::Strategy& s1 = set.Strategies(1);
  EXPECT_EQ(s1.Title, brlib::fit("Pedigree selection", 30));
  ASSERT_EQ(s1.NumGenerations, 2);
  const tallis::Generation& g1 = s1.Generations(1);
  ASSERT_EQ(g1.NumRounds, 2);
  const tallis::SelectionRound& cross = g1.Rounds(1);
  EXPECT_EQ(cross.RoundName, brlib::fit("Cross1", 16));
  EXPECT_EQ(cross.PropagationType, brlib::fit("singlecross", 16));
  EXPECT_EQ(cross.PlantsPerPlot, 5);
  ASSERT_EQ(cross.NumTestLocations, 2);
  // Two test locations of types 1 and 2 yield two used environment types.
  EXPECT_EQ(cross.TestLocationETs(1), 1);
  EXPECT_EQ(cross.TestLocationETs(2), 2);
  EXPECT_EQ(cross.UsedETs.size(), 2u);
  EXPECT_EQ(cross.AmongFamilySelection.SelectedTraits(1).TraitID, 101);
  EXPECT_EQ(cross.WithinFamilySelection.SelectedTraits(1).SelectionMode, brlib::fit("T", 6));
  EXPECT_FLOAT_EQ(cross.WithinFamilySelection.SelectedTraits(1).SelectionValue, 0.3f);
  const tallis::SelectionRound& second = g1.Rounds(2);
  EXPECT_EQ(second.GenerationAdvance, brlib::fit("bulk", 16));
  EXPECT_EQ(second.AmongFamilySelection.NumTraitIDs, 0);
  EXPECT_EQ(second.WithinFamilySelection.SelectedTraits(1).TraitID, 102);
  EXPECT_EQ(set.Strategies(2).Title, brlib::fit("Control", 30));
  // Strategy 2 has only generation 0, so its Generations array, counted from 0, holds one entry.
  EXPECT_EQ(set.Strategies(2).Generations.size(), 1u);
}

TEST_F(ReadZMPTest, CommentsSplitLinesAndQuotedTexts) {
  // The "!" line inside the composite block is read as data, so composite 2's record fails.
  const Lines zmp = {"! composites", " 2 2", "", " 2 1", "! within the composite block this is data",
                     " 1 1 1 1 0.5", "   0.5", " 2 1 1 2.0", " 1 2 1 3 0 0 0 0 0 0 0 'random' 0 0"};
  EXPECT_EQ(read("markers.ges", zmp), Lines{"--ZMP error: can't read the information for composite trait  2"});

  tallis::release_strategy_set();
  brlib::BRLIB_CLOSEDOWN(9);
  rt::close_all();
  // The passing file splits composite 1's weights over two lines, puts blank and "!" lines between
  // records, and quotes the parents file and a two-word title.
  Lines ok = kBase;
  ok[0] = " 2 2 1";
  ok[1] = " 1 1 1 1 0.5";
  ok.insert(ok.begin() + 2, {"   0.5", "", " 2 1 1 2.0", "", "! comment"});
  ok[7] = " 1  2  1  3  0  0  0  0  0  0  0  'random'  0  0";
  // One element holding newlines writes three file lines, the title between two comments, without
  // changing the indexes of the elements after it.
  ok[8] = "! comment\n 1  'Two words'  1\n! comment";
  // Generation 1's first among-family line selects on composite 102, valid only because two
  // composites are declared.
  ok[14] = " 1 102 T 0.5";
  EXPECT_EQ(read("markers.ges", ok), Lines{"   Strategy 1 read succesfully!"});
  EXPECT_EQ(tallis::composite_traits().CompositeTraits(1).Weights(2), 0.5f);
  EXPECT_EQ(tallis::pellam().Strategies(1).Title, brlib::fit("Two words", 30));
  // Quoted 'random' still means random parents.
  EXPECT_TRUE(tallis::random_parents());
}

TEST_F(ReadZMPTest, ShortEnvironmentListTakesTheNextLineAsItsValues) {
  // Three test locations with two types on the line: the among-family line gives the third, so
  // the within-family line is read as the among-family one and the round line after it fails.
  const Lines log = read("markers.ges", edit({{kRound0, " 1 0 CB self pedigree 1 2 3 1 0"}}));
  // The types 1 and 0 come from the round line, and the third, 1, from the among line's count; the
  // among record is then read from the within line and takes mode TN.
  EXPECT_EQ(log, Lines{kRound1Prefix + "--ZMP error: can't read within family selection information!"});
  const tallis::SelectionRound& round = tallis::pellam().Strategies(1).Generations(0).Rounds(1);
  EXPECT_EQ(std::vector<std::int32_t>(round.TestLocationETs.begin(), round.TestLocationETs.end()),
            (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_EQ(round.AmongFamilySelection.SelectedTraits(1).SelectionMode, brlib::fit("TN", 6));
}

TEST_F(ReadZMPTest, RepeatCountsCountTheValuesTheyStandFor) {
  // "400*0" stands for 400 zeros on one line, so 400 test locations fit what the file can hold.
  EXPECT_EQ(read("markers.ges", edit({{kRound2, " Y doublecross superbulk 1 1 400 400*0"}})),
            Lines{"   Strategy 1 read succesfully!"});
  EXPECT_EQ(flag, 0);
  const tallis::SelectionRound& round = tallis::pellam().Strategies(1).Generations(1).Rounds(2);
  EXPECT_EQ(round.TestLocationETs.size(), 400u);
  EXPECT_EQ(round.TestLocationETs(400), 0);

  // One value short of the count, through the repeat count, still fails.
  tallis::release_strategy_set();
  brlib::BRLIB_CLOSEDOWN(9);
  rt::close_all();
  EXPECT_EQ(read("markers.ges", edit({{kRound2, " Y doublecross superbulk 1 1 40000 399*0"}})),
            Lines{"--ZMP error: number of test locations (40000) exceeds what the file can hold! (s.zmp, line 11)"});
}

TEST_F(ReadZMPTest, ParentsFileWithMoreRecordsThanNeededIsAccepted) {
  // Six records cover models 1 and 2, crosses 1 to 3, and a surplus model 3 record follows; the
  // reader accepts the file and leaves unit 911 closed.
  std::string pox = "Model CrossID parents\n";
  for (int m = 1; m <= 2; ++m)
    for (int c = 1; c <= 3; ++c) pox += std::to_string(m) + " " + std::to_string(c) + " 1 2 3 4 5 6\n";
  dir.write("p.pox", pox + "3 1 1 2 3 4 5 6\n");
  EXPECT_EQ(read("markers.ges", edit({{kSettings, settings("p.pox", 11)}})),
            Lines{"   Strategy 1 read succesfully!"});
  EXPECT_EQ(flag, 0);
  EXPECT_FALSE(rt::is_open(911));
  // Naming a parents file turns random parents off.
  EXPECT_FALSE(tallis::random_parents());
}

TEST_F(ReadZMPTest, NoCompositesRefusesCompositeIdsAndNegativeCountsGiveEmptyArrays) {
  // With no composites the composite line is removed, so id 101 in generation 1 round 2 is out of
  // range.
  Lines zmp = edit({{0, " 0"}});
  zmp.erase(zmp.begin() + 1);
  EXPECT_EQ(read("markers.ges", zmp), Lines{"Strategy= 1 Generation= 1 Round= 2--Traits for among family selection out of range!"});

  tallis::release_strategy_set();
  brlib::BRLIB_CLOSEDOWN(9);
  rt::close_all();
  // A trait count of -2 is kept as read and gives a made but empty TraitIDs array.
  read("markers.ges", edit({{0, " 1 -2"}, {1, " 1 1"}}));
  const tallis::CompositeTrait& c = tallis::composite_traits().CompositeTraits(1);
  EXPECT_EQ(c.NumTraitIDs, -2);
  EXPECT_TRUE(c.TraitIDs.made());
  EXPECT_EQ(c.TraitIDs.size(), 0u);
}

TEST_F(ReadZMPTest, HalfBuiltSetIsReleasedExactly) {
  // The failure comes at generation 0 round 1's within entries: generation 1's rounds are never
  // made, but the failing round's within array already is.
  read("markers.ges", edit({{kWithin0, " 1 1 TN x"}}));
  ASSERT_EQ(flag, 1);
  const tallis::StrategySet& set = tallis::pellam();
  ASSERT_TRUE(set.Strategies.made());
  ASSERT_TRUE(set.Strategies(1).Generations.made());
  EXPECT_FALSE(set.Strategies(1).Generations(1).Rounds.made());
  EXPECT_TRUE(set.Strategies(1).Generations(0).Rounds(1).WithinFamilySelection.SelectedTraits.made());

  // Releasing must free this half-built set along with the composites and reset the strategy count
  // to 0.
  tallis::TALLIS_CLOSEPELLAM();
  EXPECT_FALSE(set.Strategies.made());
  EXPECT_EQ(set.NumStrategies, 0);
  EXPECT_FALSE(tallis::composite_traits().CompositeTraits.made());
}

}  // namespace
