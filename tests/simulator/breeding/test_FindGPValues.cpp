// Plant values for selection: the plants' environments by test location, the value columns,
// the marker score, the composite kinds and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BreedingTestSystem.h"
#include "Tallis_FindGPValues.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace {

using namespace breedingtest;

class FindGPValues : public ::testing::Test {
protected:
  void TearDown() override { release_all(); }

  // Plant i: gene-1 class 1 + (i - 1) % 10, gene 2 aa for odd i and Aa for even i, marker
  // genotype AA, aa, Aa in turn.
  static Plant plant(int i) { return Plant{1 + (i - 1) % 10, 1 + i % 2, 2, 1 + (i % 3 == 2), 1 + (i % 3 != 1)}; }
  static float trait1(int i, int et) { return 10.0f * et + float(1 + (i - 1) % 10); }
  static float trait2(int i) { return i % 2 == 1 ? 3.0f : 2.0f; }
  static float marker(int i) { return float(i % 3 == 1 ? 0 : i % 3 == 2 ? 2 : 1); }

  ValueTable G, P;
};

TEST_F(FindGPValues, PlantsStandInTheirTestLocationsEnvironment) {
  load_system(false);
  brlib::Population family = make_population(20, plant);
  const SelectionRound round = round_at(2, 5, {3, 1});
  TALLIS_FINDGPVALUES(family, round, 1, G, P);
  ASSERT_EQ(G.lower(2), 1);
  ASSERT_EQ(G.upper(2), 2);  // no composites: the columns end at NumTraits
  ASSERT_EQ(G.extent(1), 20u);
  for (int i = 1; i <= 20; ++i) {
    const int et = i <= 10 ? 3 : 1;
    EXPECT_EQ(G(i, 1), trait1(i, et)) << i;
    EXPECT_EQ(G(i, 2), trait2(i)) << i;
    EXPECT_EQ(P(i, 1), G(i, 1)) << i;  // no error in this system
    EXPECT_EQ(P(i, 2), G(i, 2)) << i;
  }
  // The family keeps the plot layout and none of the arrays made for the call.
  EXPECT_EQ(family.Values.NumPlots, 4);
  EXPECT_EQ(family.Values.NumEnvSlots, 1);
  EXPECT_EQ(family.Values.NumValueTraits, 2);
  EXPECT_FALSE(family.Values.GValue.made());
  EXPECT_FALSE(family.Values.EnvSlotET.made());
  EXPECT_FALSE(family.MarkerScore.made());
  EXPECT_TRUE(family.Genotype.made());
}

TEST_F(FindGPValues, MarkerScoreColumnAndComposites) {
  load_system(true);
  set_composites({{1, {1, 2}, {0.5f, 0.5f}}, {2, {1, 2}, {1.0f, 1.0f}}, {1, {0}, {3.0f}}, {2, {2, 0}, {2.0f, 0.5f}}});
  brlib::Population family = make_population(6, plant);
  TALLIS_FINDGPVALUES(family, round_at(3, 2, {2}), 0, G, P);
  ASSERT_EQ(G.lower(2), 0);
  ASSERT_EQ(G.upper(2), 6);
  for (const ValueTable* t : {&G, &P})
    for (int i = 1; i <= 6; ++i) {
      const float v1 = trait1(i, 2), v2 = trait2(i), m = marker(i);
      EXPECT_EQ((*t)(i, 0), m) << i;
      EXPECT_FLOAT_EQ((*t)(i, 3), (v1 + v2) / 2) << i;
      EXPECT_FLOAT_EQ((*t)(i, 4), v1 * v2) << i;
      EXPECT_FLOAT_EQ((*t)(i, 5), 3.0f * m) << i;
      EXPECT_FLOAT_EQ((*t)(i, 6), 2.0f * v2 * 0.5f * m) << i;
    }
}

TEST_F(FindGPValues, PhenotypesCarryTheErrorsOfTheLibrary) {
  load_system(false);
  brlib::ge_system().Traits(1).ErrorTable(2, 1) = 4.0f;  // within-plot variance in environment 2
  brlib::Population family = make_population(400, plant);
  num::RNSET(2024);
  TALLIS_FINDGPVALUES(family, round_at(10, 20, {2, 1}), 1, G, P);
  double sum = 0, sum2 = 0;
  for (int i = 1; i <= 200; ++i) {
    const double e = double(P(i, 1)) - double(G(i, 1));
    sum += e;
    sum2 += e * e;
  }
  const double var = sum2 / 200 - (sum / 200) * (sum / 200);
  EXPECT_NEAR(var, 4.0, 4.0 * 0.35);  // 200 normal deviates: the variance is within 35 percent
  for (int i = 201; i <= 400; ++i) EXPECT_EQ(P(i, 1), G(i, 1)) << i;
}

TEST_F(FindGPValues, Refusals) {
  struct Case {
    Composite composite;
    bool markers;
    const char* message;
  };
  const Case cases[] = {
      {{6, {1}, {1.0f}}, true, "--Composite trait 101: kind 6 is not one of 1 to 5"},
      {{0, {1}, {1.0f}}, true, "--Composite trait 101: kind 0 is not one of 1 to 5"},
      {{1, {0, 1}, {1.0f, 1.0f}}, false, "--Composite trait 101: component trait 0 has no value column"},
      {{1, {3}, {1.0f}}, true, "--Composite trait 101: component trait 3 has no value column"},
      {{4, {1}, {1.0f}}, true, "--Composite trait 101: a marker-assisted index needs two components"},
  };
  for (const Case& c : cases) {
    load_system(c.markers);
    set_composites({c.composite});
    brlib::Population family = make_population(4, plant);
    try {
      TALLIS_FINDGPVALUES(family, round_at(2, 2, {1}), c.markers ? 0 : 1, G, P);
      ADD_FAILURE() << c.message;
    } catch (const rt::Fatal& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // A family that does not fill the test locations.
  load_system(false);
  set_composites({});
  brlib::Population family = make_population(5, plant);
  EXPECT_THROW(TALLIS_FINDGPVALUES(family, round_at(2, 2, {1}), 1, G, P), rt::Fatal);
}

TEST_F(FindGPValues, MarkerMatrixIsTheAlleleSumLessTwo) {
  load_system(true);
  const brlib::Population family = make_population(6, plant);
  const brlib::Array2<std::int32_t> x = marker_matrix(family);
  ASSERT_EQ(x.extent(1), 6u);
  ASSERT_EQ(x.extent(2), 1u);  // gene 3 only
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(x(i, 1), std::int32_t(marker(i))) << i;
}

}  // namespace
