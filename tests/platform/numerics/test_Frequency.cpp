/*
 * Checks one-way and two-way frequency tables. With K classes, OWFRQ splits (L, H] into K - 2
 * equal intervals, adds an open class below L and another above H, and closes every class on the
 * right. The class marks are the interval midpoints, and each outer mark lies half a width beyond
 * L or H. TWFRQ classifies x and y the same way and counts the pairs into a table whose row stride
 * is passed separately.
 */
#include <gtest/gtest.h>

#include <vector>

#include "numerics/Errors.h"
#include "numerics/Frequency.h"
#include "runtime/Stop.h"

namespace {

class FrequencyTest : public ::testing::Test {
protected:
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(FrequencyTest, ClassEdgesAreClosedOnTheRight) {
  // L = 0, H = 8, K = 6: width 2; classes <=0, (0,2], (2,4], (4,6], (6,8], >8.
  struct Case {
    float x;
    int cls;
  };
  const std::vector<Case> cases = {{-1.0f, 1}, {0.0f, 1},    {1e-6f, 2}, {2.0f, 2},  {2.0001f, 3},
                                   {4.0f, 3},  {5.999f, 4},  {6.0f, 4},  {7.0f, 5},  {8.0f, 5},
                                   {8.0001f, 6}, {100.0f, 6}};
  for (const Case& c : cases) {
    std::vector<float> marks(6), counts(6);
    // Each point is tallied alone into fresh arrays, so counts must hold a single 1 at the
    // expected class, while the marks never depend on the data.
    num::OWFRQ(1, &c.x, 6, 1, 0.0f, 8.0f, 0.0f, marks.data(), counts.data());
    std::vector<float> expected(6, 0.0f);
    expected[std::size_t(c.cls - 1)] = 1.0f;
    EXPECT_EQ(counts, expected) << c.x;
    EXPECT_EQ(marks, (std::vector<float>{-1.0f, 1.0f, 3.0f, 5.0f, 7.0f, 9.0f}));
  }
}

TEST_F(FrequencyTest, WorstBestAndMidpointWithTwentyOneClasses) {
  const float worst = 10.0f, best = 30.0f;
  const std::vector<float> v = {worst, best, 20.0f, 20.0f};
  std::vector<float> marks(21), counts(21);
  // H sits just below best, so best falls into the open top class, and worst equals L, so it lands
  // in the bottom class, which is closed on the right. The width is 20/19, so 20 lies 9.5 widths
  // above L: it falls inside interval 10, whose midpoint is exactly 20.
  num::OWFRQ(4, v.data(), 21, 1, worst, best - 0.00001f, 0.0f, marks.data(), counts.data());
  std::vector<float> expected(21, 0.0f);
  expected[0] = 1.0f;
  expected[20] = 1.0f;
  expected[10] = 2.0f;  // 20 lies in the 10th of 19 equal intervals, class 11
  EXPECT_EQ(counts, expected);
  EXPECT_NEAR(marks[10], 20.0f, 1e-4);
}

TEST_F(FrequencyTest, TwoWayTableIsRowMajorWithItsRowLength) {
  // X: L = 0, H = 4, KX = 4 (width 2); Y: L = 0, H = 1, KY = 3 (width 1).
  const std::vector<float> x = {0.0f, 1.0f, 3.0f, 5.0f, 3.0f};
  const std::vector<float> y = {0.5f, 2.0f, -1.0f, 0.5f, 0.5f};
  const int row_length = 5;
  // Every slot starts at -7, so the untouched pads show that only KY entries of each of the KX
  // rows are written, with rows row_length apart.
  std::vector<float> table(4 * row_length, -7.0f), divx(4), divy(3);
  num::TWFRQ(5, x.data(), y.data(), 4, 3, 1, 0.0f, 0.0f, 4.0f, 1.0f, 0.0f, 0.0f, divx.data(), divy.data(),
             table.data(), row_length);
  auto cell = [&](int i, int j) { return table[std::size_t((i - 1) * row_length + (j - 1))]; };
  EXPECT_EQ(cell(1, 2), 1.0f);  // (0, 0.5)
  EXPECT_EQ(cell(2, 3), 1.0f);  // (1, 2)
  EXPECT_EQ(cell(3, 1), 1.0f);  // (3, -1)
  EXPECT_EQ(cell(4, 2), 1.0f);  // (5, 0.5)
  EXPECT_EQ(cell(3, 2), 1.0f);  // (3, 0.5)
  float total = 0.0f;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) total += cell(i, j);
  EXPECT_EQ(total, 5.0f);
  EXPECT_EQ(cell(1, 4), -7.0f);  // beyond KY: untouched
  EXPECT_EQ(divx, (std::vector<float>{-1.0f, 1.0f, 3.0f, 5.0f}));
  EXPECT_EQ(divy, (std::vector<float>{-0.5f, 0.5f, 1.5f}));
}

TEST_F(FrequencyTest, RefusesTooFewClassesAndAnEmptyRange) {
  float x = 1.0f, marks[3], counts[3];
  EXPECT_THROW(num::OWFRQ(1, &x, 2, 1, 0.0f, 1.0f, 0.0f, marks, counts), rt::Fatal);
  EXPECT_THROW(num::OWFRQ(1, &x, 3, 1, 1.0f, 1.0f, 0.0f, marks, counts), rt::Fatal);
  EXPECT_THROW(num::OWFRQ(1, &x, 3, 2, 0.0f, 1.0f, 0.0f, marks, counts), rt::Fatal);
  num::ERSET(0, 0, 0);
  // With stopping off, L above H is recorded as 5 instead of throwing. The next valid call clears
  // that record, and with K = 3 its single interval (0, 2] takes x = 1.
  num::OWFRQ(1, &x, 3, 1, 2.0f, 1.0f, 0.0f, marks, counts);
  EXPECT_EQ(num::N1RTY(1), 5);
  num::OWFRQ(1, &x, 3, 1, 0.0f, 2.0f, 0.0f, marks, counts);
  EXPECT_EQ(num::N1RTY(1), 0);
  EXPECT_EQ(counts[1], 1.0f);
}

}  // namespace
