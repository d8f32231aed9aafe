// The selection procedure and its two users: numbers to select, the modes on a table, entries
// in turn, the draws of the random modes, within-family rebuilding and among-family flags.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BreedingTestSystem.h"
#include "Brlibm_Initialise.h"
#include "Tallis_AmongFamilySelection.h"
#include "Tallis_SelectionProcedure.h"
#include "Tallis_WithinFamilySelection.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace {

using namespace breedingtest;
using K = SelectionModeKind;

TEST(NumberToSelect, ProportionsAndNumbersRoundHalfAwayFromZero) {
  struct Case {
    K kind;
    float value;
    int m, expected;
  };
  const Case cases[] = {
      {K::Top, 0.5f, 5, 3},          {K::Top, 0.1f, 4, 0},           {K::TopNumber, 2.5f, 5, 3},
      {K::Top, 1.2f, 4, 4},          {K::TopNumber, 10.0f, 4, 4},    {K::BottomNumber, 0.0f, 3, 0},
      {K::Bottom, 0.49f, 1, 0},      {K::Middle, 0.5f, 1, 1},        {K::Random, 0.25f, 8, 2},
      {K::RandomNumber, 0.5f, 9, 1}, {K::Top, -0.5f, 4, 0},          {K::TopNumber, -3.0f, 4, 0},
      {K::Top, 0.5f, 0, 0},          {K::TopNumber, 3.0e9f, 7, 7},   {K::Bottom, 0.25f, 10, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(number_to_select(c.kind, c.value, c.m), c.expected) << int(c.kind) << " " << c.value << " " << c.m;
}

TEST(SelectionModeKind, WholeSixCharacterField) {
  EXPECT_EQ(selection_mode_kind("T     "), K::Top);
  EXPECT_EQ(selection_mode_kind("TN"), K::TopNumber);
  EXPECT_EQ(selection_mode_kind("BV    "), K::BottomThreshold);
  EXPECT_EQ(selection_mode_kind("RN    "), K::RandomNumber);
  for (const char* bad : {"t     ", " T    ", "TOP   ", "      "}) EXPECT_THROW(selection_mode_kind(bad), rt::Fatal) << bad;
}

// Tables of n rows over columns first..NumTraits + composites, filled from per-column values.
class SelectionProcedure : public ::testing::Test {
protected:
  void SetUp() override { load_system(true); }
  void TearDown() override { release_all(); }

  static ValueTable table(int first, const std::vector<std::vector<float>>& columns) {
    ValueTable t;
    const int n = int(columns.front().size());
    make_value_table(t, n, first);
    for (int c = 0; c < int(columns.size()); ++c)
      for (int i = 1; i <= n; ++i) t(i, first + c) = columns[std::size_t(c)][std::size_t(i - 1)];
    return t;
  }

  static std::vector<std::int32_t> select(const ValueTable& t, const SelectionSpecification& selection, int first = 0) {
    const int n = int(t.extent(1));
    std::vector<std::int32_t> flags(std::size_t(n), 1);
    selection_procedure(n, first, t, flags, selection);
    return flags;
  }
};

TEST_F(SelectionProcedure, ModesOnOneColumn) {
  // Column 1 over 10 rows: ascending order is rows 4 2 9 1 7 10 3 6 8 5.
  const std::vector<float> v{4, 2, 7, 1, 10, 8, 5, 9, 3, 6};
  const ValueTable t = table(0, {std::vector<float>(10, 0.0f), v, std::vector<float>(10, 0.0f)});
  struct Case {
    const char* mode;
    float value;
    std::vector<std::int32_t> flags;
  };
  const Case cases[] = {
      {"T", 0.3f, {0, 0, 0, 0, 1, 1, 0, 1, 0, 0}},     // 10 9 8
      {"TN", 2.5f, {0, 0, 0, 0, 1, 1, 0, 1, 0, 0}},    // 3 highest
      {"B", 0.2f, {0, 1, 0, 1, 0, 0, 0, 0, 0, 0}},     // 1 2
      {"BN", 0.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},    // none
      {"M", 0.5f, {1, 0, 1, 0, 0, 1, 1, 0, 0, 1}},     // ascending ranks 4..8: values 4 5 6 7 8
      {"TV", 8.0f, {0, 0, 0, 0, 1, 1, 0, 1, 0, 0}},    // 8 and above
      {"BV", 3.0f, {0, 1, 0, 1, 0, 0, 0, 0, 1, 0}},    // 3 and below
      {"TV", 11.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},   // reached by none
      {"BV", 10.0f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},   // met by all
      {"T", 1.2f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},     // more than all
  };
  for (const Case& c : cases) EXPECT_EQ(select(t, specification({{1, c.mode, c.value}})), c.flags) << c.mode << " " << c.value;
  EXPECT_EQ(select(t, SelectionSpecification{}), std::vector<std::int32_t>(10, 1));
}

TEST_F(SelectionProcedure, SmallCounts) {
  const ValueTable five = table(1, {{1, 5, 3, 2, 4}});
  EXPECT_EQ(select(five, specification({{1, "T", 0.5f}}), 1), (std::vector<std::int32_t>{0, 1, 1, 0, 1}));
  const ValueTable four = table(1, {{1, 2, 3, 4}});
  EXPECT_EQ(select(four, specification({{1, "T", 0.1f}}), 1), (std::vector<std::int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(select(four, specification({{1, "TN", 10.0f}}), 1), (std::vector<std::int32_t>{1, 1, 1, 1}));
}

TEST_F(SelectionProcedure, EntriesActInTurnOnTheSurvivors) {
  // 20 rows: trait 1 = row number, trait 2 = 20 - row. T 0.5 on trait 1 keeps rows 11..20,
  // then B 0.2 on trait 2 keeps 2 of those 10: the lowest trait 2, rows 19 and 20.
  std::vector<float> t1, t2;
  for (int i = 1; i <= 20; ++i) {
    t1.push_back(float(i));
    t2.push_back(float(20 - i));
  }
  const ValueTable t = table(1, {t1, t2});
  std::vector<std::int32_t> expected(20, 0);
  expected[18] = expected[19] = 1;
  EXPECT_EQ(select(t, specification({{1, "T", 0.5f}, {2, "B", 0.2f}}), 1), expected);
  // Proportions are of the current candidates: T 0.5 then T 0.5 keeps 5 of 20.
  const auto twice = select(t, specification({{1, "T", 0.5f}, {1, "T", 0.5f}}), 1);
  EXPECT_EQ(std::count(twice.begin(), twice.end(), 1), 5);
}

TEST_F(SelectionProcedure, ColumnsOfMarkerScoreAndComposites) {
  set_composites({{1, {1}, {1.0f}}, {1, {2}, {1.0f}}});
  EXPECT_EQ(value_column(0), 0);
  EXPECT_EQ(value_column(2), 2);
  EXPECT_EQ(value_column(101), 3);
  EXPECT_EQ(value_column(102), 4);
  EXPECT_EQ(last_value_column(), 4);
  // Columns 0..4 each rank the rows differently.
  const ValueTable t = table(0, {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}, {1, 3, 2}, {3, 2, 1}});
  const std::vector<std::vector<std::int32_t>> top{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}};
  for (int id : {0, 1, 2, 101, 102})
    EXPECT_EQ(select(t, specification({{id, "TN", 1.0f}})), top[std::size_t(value_column(id))]) << id;
  EXPECT_THROW(select(t, specification({{103, "TN", 1.0f}})), rt::Fatal);
  const ValueTable no_markers = table(1, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
  EXPECT_THROW(select(no_markers, specification({{0, "TN", 1.0f}}), 1), rt::Fatal);
}

TEST_F(SelectionProcedure, RandomModesDrawOnlyWhenTheyChoose) {
  const ValueTable t = table(1, {{1, 2, 3, 4, 5, 6, 7, 8}});
  num::RNSET(4711);
  const auto first = select(t, specification({{1, "R", 0.25f}}), 1);
  const std::int32_t after = num::RNGET();
  EXPECT_EQ(std::count(first.begin(), first.end(), 1), 2);
  num::RNSET(4711);
  EXPECT_EQ(select(t, specification({{1, "R", 0.25f}}), 1), first);
  EXPECT_EQ(num::RNGET(), after);
  // The sample is that of the library's random mode on the same stream state.
  num::RNSET(4711);
  std::vector<int> sample(2);
  num::RNSRI(2, 8, sample.data());
  for (int p : sample) EXPECT_EQ(first[std::size_t(p - 1)], 1);

  // Nothing is drawn when the entry keeps none, keeps all, or finds no candidates left.
  for (const auto& selection : {specification({{1, "RN", 0.0f}}), specification({{1, "R", 0.01f}}),
                           specification({{1, "R", 1.0f}}), specification({{1, "TV", 100.0f}, {1, "RN", 1.0f}})}) {
    num::RNSET(4711);
    select(t, selection, 1);
    EXPECT_EQ(num::RNGET(), 4711);
  }
  // No rows: nothing happens.
  std::vector<std::int32_t> none;
  num::RNSET(4711);
  selection_procedure(0, 1, t, none, specification({{1, "R", 0.5f}}));
  EXPECT_EQ(num::RNGET(), 4711);
}

TEST_F(SelectionProcedure, AmongFamiliesFlagsOnly) {
  // 8 families; T 0.5 on trait 1 keeps families 5..8, then BV 10 on trait 2 keeps those at 10 or less.
  const ValueTable t = table(1, {{1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 0, 12, 10, 11, 3}});
  brlib::Array1<std::int32_t> flags;
  flags.make(1, 8, 1);
  TALLIS_AMONGFAMILYSELECTION(8, 1, t, flags, specification({{1, "T", 0.5f}, {2, "BV", 10.0f}}));
  EXPECT_EQ(std::vector<std::int32_t>(flags.begin(), flags.end()), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 0, 1}));
  flags.fill(1);
  TALLIS_AMONGFAMILYSELECTION(8, 1, t, flags, specification({{1, "TN", 3.0f}}));
  EXPECT_EQ(std::vector<std::int32_t>(flags.begin(), flags.end()), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 1, 1}));
}

class WithinFamily : public SelectionProcedure {};

TEST_F(WithinFamily, SurvivorsKeepOrderGenotypesAndParents) {
  // 20 plants: gene-1 class 1 + (i - 1) % 10 and gene-2 genotype by i; values from a table.
  auto plant = [](int i) { return Plant{1 + (i - 1) % 10, 1 + i % 2, 1 + i / 2 % 2, 2, 1}; };
  brlib::Population family = make_population(20, plant);
  family.PopName = brlib::fit("family", brlib::kPopNameLength);
  std::vector<float> t1, t2;
  for (int i = 1; i <= 20; ++i) {
    t1.push_back(float(i));
    t2.push_back(float(i % 7));
  }
  const ValueTable t = table(1, {t1, t2});
  // T 0.5 keeps plants 11..20 (trait 2: 4 5 6 0 1 2 3 4 5 6); B 0.2 keeps 2: plants 14 and 15.
  TALLIS_WITHINFAMILYSELECTION(family, 1, t, specification({{1, "T", 0.5f}, {2, "B", 0.2f}}));
  ASSERT_EQ(family.PopSize, 2);
  EXPECT_EQ(family.Genotype.pop_size(), 2);
  EXPECT_EQ(family.PopName, brlib::fit("family", brlib::kPopNameLength));
  const brlib::Population original = make_population(20, plant);
  const int kept[2] = {14, 15};
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(family.Parents(j, 1), kept[j - 1]);
    EXPECT_EQ(family.Parents(j, 2), 1000 + kept[j - 1]);
    for (int g = 1; g <= 3; ++g)
      for (int h = 1; h <= 2; ++h) EXPECT_EQ(family.Genotype(j, g, h), original.Genotype(kept[j - 1], g, h));
  }
  // The survivors moved up in the family's own storage; a family made again in it reads as new.
  family.PopSize = 20;
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), family);
  for (int i = 1; i <= 20; ++i)
    for (int g = 1; g <= 3; ++g) ASSERT_EQ(family.Genotype(i, g, 2), 0) << i << " " << g;
}

TEST_F(WithinFamily, EmptiedAndUnchangedFamilies) {
  auto plant = [](int i) { return Plant{i, 1, 2, 1, 1}; };
  const ValueTable four = table(1, {{1, 2, 3, 4}, {4, 3, 2, 1}});

  brlib::Population family = make_population(4, plant);
  TALLIS_WITHINFAMILYSELECTION(family, 1, four, specification({{1, "T", 0.1f}}));
  EXPECT_EQ(family.PopSize, 0);
  EXPECT_FALSE(family.Genotype.made());
  EXPECT_FALSE(family.Parents.made());
  // An empty family stays empty.
  TALLIS_WITHINFAMILYSELECTION(family, 1, four, specification({{1, "R", 0.5f}}));
  EXPECT_EQ(family.PopSize, 0);

  // A threshold that every plant meets changes nothing.
  brlib::Population all = make_population(4, plant);
  TALLIS_WITHINFAMILYSELECTION(all, 1, four, specification({{2, "TV", 1.0f}}));
  ASSERT_EQ(all.PopSize, 4);
  const brlib::Population original = make_population(4, plant);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(all.Parents(i, 1), i);
    EXPECT_EQ(all.Genotype(i, 1, 1), original.Genotype(i, 1, 1));
    EXPECT_EQ(all.Genotype(i, 1, 2), original.Genotype(i, 1, 2));
  }
}

}  // namespace
