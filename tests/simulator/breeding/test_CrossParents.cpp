// Master lists of the crossing block and the parents of the crosses: from the parents file,
// with its range check and pause, and drawn at random in the stated order with the male shift.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BreedingTestSystem.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_FindMasterList.h"
#include "TempDir.h"
#include "numerics/Random.h"
#include "runtime/Console.h"
#include "runtime/ListRead.h"
#include "runtime/Units.h"

namespace {

using namespace breedingtest;

// Copies the list's elements in order into a std::vector, so each test can compare a master list
// with a vector literal and see both lists printed on a mismatch.
std::vector<std::int32_t> as_vector(const brlib::Array1<std::int32_t>& a) { return {a.begin(), a.end()}; }

// Every test starts from load_system(false); tear-down clears the console redirection, closes the
// parents unit and releases everything, so a test that opened the file or redirected output leaves
// nothing behind for the next.
class CrossParents : public ::testing::Test {
protected:
  void SetUp() override { load_system(false); }
  void TearDown() override {
    rt::set_console(nullptr, nullptr);
    rt::close(kUnit);
    release_all();
  }

  // A crossing block whose individual i has gene-1 class classes[i - 1], so its TPE value of
  // trait 1 is 17.5 + that class.
  static brlib::Population block(const std::vector<int>& classes) {
    // Every other field is 1, so individuals differ only in their gene-1 class. The lambda holds
    // `classes` by reference, which is enough because make_population calls it before returning.
    return make_population(int(classes.size()), [&](int i) { return Plant{classes[std::size_t(i - 1)], 1, 1, 1, 1}; });
  }

  // The unit the parents file is opened on; tear-down closes it whether or not the test opened it.
  static constexpr int kUnit = 71;
};

// Classes 9, 7, 10, 6 and 8 stand at individuals 2, 4, 5, 7 and 9, so "T" 0.5 keeps the top half
// and returns them in individual order. The empty male specification keeps all ten.
TEST_F(CrossParents, MasterListsSelectOnTPEValues) {
  brlib::Population cb = block({4, 9, 1, 7, 10, 2, 6, 3, 8, 5});
  brlib::Array1<std::int32_t> females, males;
  TALLIS_FINDMASTERLIST(cb, specification({{1, "T", 0.5f}}), females, SelectionSpecification{}, males);
  EXPECT_EQ(as_vector(females), (std::vector<std::int32_t>{2, 4, 5, 7, 9}));
  EXPECT_EQ(as_vector(males), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Kept none; the threshold is on the TPE value 17.5 + class.
  TALLIS_FINDMASTERLIST(cb, specification({{1, "TV", 100.0f}}), females, specification({{1, "BV", 19.5f}}), males);
  // The highest TPE value is 17.5 + 10 = 27.5, below 100, so no female passes.
  EXPECT_EQ(females.size(), 0u);
  // "BV" 19.5 keeps the values at or below it: individuals 3 and 6 have classes 1 and 2, so values
  // 18.5 and 19.5.
  EXPECT_EQ(as_vector(males), (std::vector<std::int32_t>{3, 6}));
  // After the call StatSwitch holds 2 in its first slot and 0 elsewhere, and the per-individual
  // trait values are not left made.
  EXPECT_EQ(cb.StatSwitch, (brlib::FixedArray1<std::int32_t, 1, 6>{2, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(cb.Stats.IndTraitValue.made());
}

// Composite 102 gives (17.5 + class) x 2 for classes 4, 9, 1 and 7, that is 43, 53, 37 and 49.
// "TV" 49 keeps individuals 2 and 4, so the threshold itself passes. "BV" 0 keeps all four, since
// every index value is 0.
TEST_F(CrossParents, MasterListCompositesIndicesAreZero) {
  set_composites({{3, {1, 2}, {1.0f, 1.0f}}, {2, {1, 2}, {1.0f, 2.0f}}});
  brlib::Population cb = block({4, 9, 1, 7});
  brlib::Array1<std::int32_t> females, males;
  // Composite 101 (an index) is 0 for all; 102 is (17.5 + class) x 2 x 1 (trait 2 is AA: 1).
  TALLIS_FINDMASTERLIST(cb, specification({{101, "BV", 0.0f}}), females, specification({{102, "TV", 49.0f}}), males);
  EXPECT_EQ(as_vector(females), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(as_vector(males), (std::vector<std::int32_t>{2, 4}));
}

// Each line after the header holds a model, a cross and six parents. The model 1, cross 2 line
// splits its values with commas and over a line break, so the reader must take list-style input.
TEST_F(CrossParents, ParentsFileGivesTheTableWithoutDraws) {
  testsupport::TempDir dir;
  dir.write("pox.txt",
            "model cross parents\r\n"
            "1 1 1 2 3 4 5 6\r\n"
            "1 2 2,3,4,5\r\n 6 1\r\n"
            "2 1 6 5 4 3 2 1\r\n"
            "2 2 1 7 1 1 1 1\r\n"
            "3 1 0 1 1 1 1 1\r\n"
            "3 2 1 1 1 1 1 1\r\n"
            "4 1 1 2 0 0 0 9\r\n"
            "4 2 2 1 0 0 0 9\r\n");
  common_settings().ParentsFile = brlib::fit("pox.txt", kTitleLength);
  rt::open(kUnit, "pox.txt", rt::Status::Old);
  // Skips the header line so that the first call starts at model 1.
  rt::skip_read(rt::unit(kUnit));
  brlib::Population cb = block({1, 2, 3, 4, 5, 6});
  CrossParentsTable table;
  make_cross_parents_table(table, 2);
  std::int32_t found = -1;
  std::ostringstream out;
  std::istringstream in;  // at its end: the pause returns at once
  rt::set_console(&out, &in);

  num::RNSET(99);
  TALLIS_FINDCROSSPARENTS(cb, table, found, kUnit);
  EXPECT_EQ(found, 1);
  // The file path leaves the random stream where it was seeded, so no draws are made.
  EXPECT_EQ(num::RNGET(), 99);
  const std::int32_t model1[2][6] = {{1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6, 1}};
  for (int c = 1; c <= 2; ++c)
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(table(c, k), model1[c - 1][k - 1]) << c << "," << k;
  // Cross 2's double-cross male is the last value, 1, read from the continuation line.
  EXPECT_EQ(cross_parent(table, 2, CrossParent::DblcrossMale), 1);

  // Model 2 holds 7 = PopSize + 1, model 3 holds 0: both out of range.
  for (int model = 2; model <= 3; ++model) {
    // Each call reads the next model, so the output is cleared for each one and only that call's
    // message is checked.
    out.str("");
    TALLIS_FINDCROSSPARENTS(cb, table, found, kUnit);
    EXPECT_EQ(found, 0) << model;
    EXPECT_EQ(out.str(), "--Parents in POX file out of range, and the program stops!\r\n") << model;
  }
  // Model 4 is out of range only in the columns of propagations that no strategy has.
  out.str("");
  // Model 4 holds 0 in columns 3 to 5 and 9 in column 6, outside 1 to 6. The call still succeeds,
  // prints nothing and draws nothing.
  TALLIS_FINDCROSSPARENTS(cb, table, found, kUnit);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(num::RNGET(), 99);
}

// Only columns 1 and 2 start as used. Setting topcross in generation 2 round 2 adds column 4, and
// the double-cross and backcross rounds together add columns 3, 5 and 6.
TEST_F(CrossParents, ColumnsAreUsedByTheirPropagationsOnly) {
  set_crossing_block_round({}, {});
  Strategy& s = pellam().Strategies(1);
  s.NumGenerations = 2;
  s.Generations.make(0, 2);
  s.Generations(0).NumRounds = 1;
  s.Generations(0).Rounds.make(1, 1);
  for (int g = 1; g <= 2; ++g) {
    s.Generations(g).NumRounds = 2;
    s.Generations(g).Rounds.make(1, 2);
  }
  // The flags are read again at each call, so every change to a round's PropagationType shows in
  // the next check.
  const auto used = [] {
    std::vector<bool> columns;
    for (int k = 1; k <= kCrossParentColumns; ++k) columns.push_back(cross_parent_column_used(CrossParent(k)));
    return columns;
  };
  EXPECT_EQ(used(), (std::vector<bool>{true, true, false, false, false, false}));
  s.Generations(2).Rounds(2).PropagationType = brlib::fit("topcross", kRoundTextLength);
  EXPECT_EQ(used(), (std::vector<bool>{true, true, false, true, false, false}));
  s.Generations(1).Rounds(2).PropagationType = brlib::fit("doublecross", kRoundTextLength);
  s.Generations(2).Rounds(1).PropagationType = brlib::fit("backcross", kRoundTextLength);
  EXPECT_EQ(used(), (std::vector<bool>{true, true, true, true, true, true}));
}

// The random choice, replayed from the same stream state: columns 1, 2, 4, 5, 6 drawn in that
// order, each male position moved once past a female equal to it.
void expect_random_choice(const CrossParentsTable& table, int crosses, const std::vector<int>& females,
                          const std::vector<int>& males, std::int32_t seed) {
  // Reseeding repeats the draws the function made from the same seed. This only holds while the
  // draws below keep the function's order and count.
  num::RNSET(seed);
  auto draw = [&](const std::vector<int>& list) {
    std::vector<int> p(static_cast<std::size_t>(crosses));
    // Draws `crosses` positions in 1 to the list's size; they are indices into the list, not
    // individual numbers.
    num::RNUND(crosses, int(list.size()), p.data());
    return p;
  };
  // A male position equal to its female moves once to the next position, wrapping from the last to
  // 1. With three males, position 3 becomes 3 % 3 + 1 = 1.
  auto shift = [&](const std::vector<int>& f, std::vector<int>& m) {
    for (int c = 0; c < crosses; ++c)
      if (females[std::size_t(f[c] - 1)] == males[std::size_t(m[c] - 1)]) m[c] = m[c] % int(males.size()) + 1;
  };
  const std::vector<int> f1 = draw(females);
  std::vector<int> m1 = draw(males);
  shift(f1, m1);
  // The top-cross parents are drawn between the two female-male pairs. Column 3 is never drawn; it
  // repeats column 1.
  const std::vector<int> top = draw(females);
  const std::vector<int> f2 = draw(females);
  std::vector<int> m2 = draw(males);
  shift(f2, m2);
  for (int c = 1; c <= crosses; ++c) {
    const std::size_t x = std::size_t(c - 1);
    EXPECT_EQ(table(c, 1), females[std::size_t(f1[x] - 1)]) << c;
    EXPECT_EQ(table(c, 2), males[std::size_t(m1[x] - 1)]) << c;
    EXPECT_EQ(table(c, 3), table(c, 1)) << c;
    EXPECT_EQ(table(c, 4), females[std::size_t(top[x] - 1)]) << c;
    EXPECT_EQ(table(c, 5), females[std::size_t(f2[x] - 1)]) << c;
    EXPECT_EQ(table(c, 6), males[std::size_t(m2[x] - 1)]) << c;
  }
}

TEST_F(CrossParents, RandomChoiceColumnsAndMaleShift) {
  set_crossing_block_round(SelectionSpecification{}, SelectionSpecification{});
  common_settings().ParentsFile = brlib::fit("random", kTitleLength);
  brlib::Population cb = block({1, 2, 3});
  CrossParentsTable table;
  make_cross_parents_table(table, 40);
  std::int32_t found = 0;
  num::RNSET(12345);
  TALLIS_FINDCROSSPARENTS(cb, table, found, kUnit);  // "random": the unit is not read
  EXPECT_EQ(found, 1);
  // The replay must end at this same stream state, which shows the function drew nothing beyond
  // the five columns.
  const std::int32_t after = num::RNGET();
  expect_random_choice(table, 40, {1, 2, 3}, {1, 2, 3}, 12345);
  EXPECT_EQ(num::RNGET(), after);
  for (int c = 1; c <= 40; ++c) {
    // With three distinct parents in each list, a single shift always reaches a different male, so
    // no cross in columns 1-2 or 5-6 is a self.
    EXPECT_NE(table(c, 1), table(c, 2)) << c;
    EXPECT_NE(table(c, 5), table(c, 6)) << c;
  }
}

// Classes 9 and 10 sit at individuals 3 and 8, giving TPE 26.5 and 27.5. With a single male the
// shift gives 1 % 1 + 1 = 1 and returns to him, so female 8 is crossed with herself.
TEST_F(CrossParents, OneMaleWrapsToHimself) {
  // Females (3, 8): TPE at least 17.5 + 9; males (8): the single highest.
  set_crossing_block_round(specification({{1, "TV", 26.5f}}), specification({{1, "TN", 1.0f}}));
  brlib::Population cb = block({1, 2, 9, 3, 4, 5, 6, 10});
  CrossParentsTable table;
  make_cross_parents_table(table, 30);
  std::int32_t found = 0;
  TALLIS_FINDCROSSPARENTS(cb, table, found);  // no unit: random whatever ParentsFile says
  EXPECT_EQ(found, 1);
  int selfs = 0;
  for (int c = 1; c <= 30; ++c) {
    EXPECT_TRUE(table(c, 1) == 3 || table(c, 1) == 8);
    EXPECT_EQ(table(c, 2), 8);
    EXPECT_EQ(table(c, 6), 8);
    selfs += table(c, 1) == 8;
  }
  EXPECT_GT(selfs, 0);
}

// The male threshold 1000 leaves an empty list: found is 0, the table keeps its fill of 7 and the
// stream is untouched.
TEST_F(CrossParents, EmptyListOrNoCrosses) {
  brlib::Population cb = block({1, 2, 3});
  CrossParentsTable table;
  make_cross_parents_table(table, 2);
  table.fill(7);
  std::int32_t found = 1;
  set_crossing_block_round(SelectionSpecification{}, specification({{1, "TV", 1000.0f}}));
  num::RNSET(5);
  TALLIS_FINDCROSSPARENTS(cb, table, found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(num::RNGET(), 5);
  for (int c = 1; c <= 2; ++c)
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(table(c, k), 7);

  set_crossing_block_round(SelectionSpecification{}, SelectionSpecification{});
  CrossParentsTable none;
  // With zero crosses there is nothing to draw, yet found is 1.
  make_cross_parents_table(none, 0);
  TALLIS_FINDCROSSPARENTS(cb, none, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(num::RNGET(), 5);
}

}  // namespace
