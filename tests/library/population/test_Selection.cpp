// Choosing candidates by their values: highest, lowest, the middle block, a random sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Brlibm_Selection.h"
#include "numerics/Random.h"
#include "numerics/Sort.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

// Mode codes passed to BRLIB_SELECTION; other codes leave the output and the stream alone.
constexpr int kHighest = 1, kLowest = 2, kMiddle = 3, kRandom = 4;

// Values whose ascending ranking is known: the candidate at position rank_position[r - 1] has
// rank r (values 10, 20, 30, ... by rank, placed out of order).
struct Ranked {
  std::vector<float> values;
  std::vector<int> rank_position;
  explicit Ranked(int n) : values(std::size_t(n)) {
    // Position of rank r is (7r mod n) + 1; for n = 10, ranks 1, 2, 3 sit at 8, 5, 2, ... and rank
    // 10 at 1. Since 7 shares no factor with any n used, every position gets exactly one rank.
    for (int r = 1; r <= n; ++r) rank_position.push_back((r * 7) % n + 1);  // 7 prime to the n used
    for (int r = 1; r <= n; ++r) values[std::size_t(rank_position[std::size_t(r - 1)] - 1)] = 10.0f * r;
  }
  std::vector<int> positions_of_ranks(int first, int last) const {
    std::vector<int> out;
    for (int r = first; r <= last; ++r) out.push_back(rank_position[std::size_t(r - 1)]);
    return out;
  }
};

std::vector<int> select(const std::vector<float>& values, int nsel, int mode, int fill = -1) {
  // The output starts filled with fill, so slots the selection leaves untouched can be seen.
  std::vector<int> selected(std::size_t(nsel), fill);
  BRLIB_SELECTION(values, int(values.size()), selected, nsel, mode);
  return selected;
}

TEST(Selection, MiddleModeTakesTheBlockOfAscendingRanksAboutTheCentre) {
  struct Case {
    int n, nsel, first, last;
  };
  // The block starts at rank min((n+1)/2 - nsel/2 + 1, n - nsel + 1); for n = 10, nsel = 4 that is
  // min(4, 7) = 4, ranks 4 to 7; for n = 9, nsel = 9 the first term is 2, and the second, 1, wins.
  const Case cases[] = {
      {10, 4, 4, 7}, {10, 3, 5, 7}, {9, 3, 5, 7}, {9, 1, 6, 6}, {8, 8, 1, 8}, {10, 2, 5, 6},
      {10, 5, 4, 8}, {10, 10, 1, 10}, {9, 8, 2, 9},
      // Odd n with nsel = n would run one rank past n: the block is moved back to end at n.
      {9, 9, 1, 9}, {1, 1, 1, 1}, {3, 3, 1, 3},
  };
  for (const Case& c : cases) {
    const Ranked r(c.n);
    EXPECT_EQ(select(r.values, c.nsel, kMiddle), r.positions_of_ranks(c.first, c.last))
        << "n = " << c.n << ", nsel = " << c.nsel;
  }
}

TEST(Selection, HighestListsBestFirstAndLowestSmallestFirst) {
  const Ranked r(12);
  std::vector<int> all_descending = r.positions_of_ranks(1, 12);
  std::reverse(all_descending.begin(), all_descending.end());
  EXPECT_EQ(select(r.values, 12, kHighest), all_descending);
  EXPECT_EQ(select(r.values, 12, kLowest), r.positions_of_ranks(1, 12));
  EXPECT_EQ(select(r.values, 3, kHighest), (std::vector<int>(all_descending.begin(), all_descending.begin() + 3)));
  EXPECT_EQ(select(r.values, 3, kLowest), r.positions_of_ranks(1, 3));
}

TEST(Selection, EqualValuesKeepTheirOrderOfPosition) {
  const std::vector<float> values = {5.0f, 1.0f, 5.0f, 3.0f, 1.0f, 5.0f};
  EXPECT_EQ(select(values, 6, kLowest), (std::vector<int>{2, 5, 4, 1, 3, 6}));
  // Among equal values the highest listing is the lowest listing reversed, so the later position
  // comes first.
  EXPECT_EQ(select(values, 6, kHighest), (std::vector<int>{6, 3, 1, 4, 5, 2}));
  // For n = 6, nsel = 2 the block starts at min(3 - 1 + 1, 5) = 3, and ranks 3 and 4 are positions
  // 4 and 1.
  EXPECT_EQ(select(values, 2, kMiddle), (std::vector<int>{4, 1}));  // ranks 3 and 4
}

TEST(Selection, RanksAreThoseOfTheSortWithPermutationWithTiesNaNsAndSignedZeros) {
  const float nan = std::nanf("");
  std::vector<float> values;
  // (37j mod 11) - 5 runs over -5 to 5 many times, so most values are tied.
  for (int j = 0; j < 97; ++j) values.push_back(float((j * 37) % 11) - 5.0f);  // many ties
  values[3] = nan;
  values[40] = nan;
  values[10] = -0.0f;
  values[60] = 0.0f;
  const int n = int(values.size());
  std::vector<float> sorted(values.size());
  std::vector<int> p(values.size());
  // Starting p at 1..n makes the permutation from SVRGP hold the 1-based positions in ascending
  // order of value.
  for (int j = 0; j < n; ++j) p[std::size_t(j)] = j + 1;
  num::SVRGP(n, values.data(), sorted.data(), p.data());
  for (int nsel : {0, 1, 2, 10, 48, 49, 96, 97}) {
    std::vector<int> highest, lowest, middle;
    const int s = std::min((n + 1) / 2 - nsel / 2 + 1, n - nsel + 1);
    for (int j = 1; j <= nsel; ++j) {
      // Highest reads the permutation from its end, lowest from its start, and middle from rank s
      // on.
      highest.push_back(p[std::size_t(n - j)]);
      lowest.push_back(p[std::size_t(j - 1)]);
      middle.push_back(p[std::size_t(s + j - 2)]);
    }
    EXPECT_EQ(select(values, nsel, kHighest), highest) << nsel;
    EXPECT_EQ(select(values, nsel, kLowest), lowest) << nsel;
    EXPECT_EQ(select(values, nsel, kMiddle), middle) << nsel;
  }
}

TEST(Selection, RandomModeIsTheStreamsSampleWithoutRepeats) {
  const Ranked r(50);
  num::RNSET(123457);
  const std::vector<int> chosen = select(r.values, 10, kRandom);
  // Random mode must take the same draws as RNSRI(10, 50, ...) from the same seed and leave the
  // generator in the same state.
  const std::int32_t after = num::RNGET();
  std::vector<int> expected(10);
  num::RNSET(123457);
  num::RNSRI(10, 50, expected.data());
  EXPECT_EQ(chosen, expected);
  EXPECT_EQ(num::RNGET(), after);
  // No position is chosen twice, and each lies in 1..50.
  EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), 10u);
  for (int p : chosen) EXPECT_TRUE(p >= 1 && p <= 50);
}

TEST(Selection, NothingToSelectWritesNothing) {
  const Ranked r(6);
  for (int mode : {kHighest, kLowest, kMiddle, kRandom}) {
    // A one-element output with -5 shows that selecting 0 writes nothing, even in random mode.
    std::vector<int> sentinel = {-5};
    num::RNSET(99);
    BRLIB_SELECTION(r.values, 6, sentinel, 0, mode);
    EXPECT_EQ(sentinel, std::vector<int>{-5}) << mode;
    EXPECT_EQ(num::RNGET(), 99) << mode;  // a sample of 0 examines no candidate
  }
}

TEST(Selection, OtherModesLeaveTheOutputAndTheStreamAlone) {
  const Ranked r(8);
  for (int mode : {0, 5, -1}) {
    num::RNSET(2468);
    EXPECT_EQ(select(r.values, 4, mode, 77), std::vector<int>(4, 77)) << mode;
    EXPECT_EQ(num::RNGET(), 2468) << mode;
  }
}

TEST(Selection, ValuesAreUnchangedAndModesOneToThreeDrawNothing) {
  const Ranked r(15);
  const std::vector<float> before = r.values;
  for (int mode : {kHighest, kLowest, kMiddle}) {
    num::RNSET(13579);
    select(r.values, 5, mode);
    EXPECT_EQ(num::RNGET(), 13579) << mode;
  }
  select(r.values, 5, kRandom);
  // The values are unchanged even after a random selection.
  EXPECT_EQ(r.values, before);
}

TEST(Selection, NumberToSelectOutsideZeroToNEndsTheProgram) {
  const Ranked r(5);
  std::vector<int> selected(6);
  // Selecting more than n, a negative count, or more than the output can hold ends the program
  // with rt::Fatal.
  EXPECT_THROW(BRLIB_SELECTION(r.values, 5, selected, 6, kHighest), rt::Fatal);
  EXPECT_THROW(BRLIB_SELECTION(r.values, 5, selected, -1, kMiddle), rt::Fatal);
  std::vector<int> too_short(2);
  EXPECT_THROW(BRLIB_SELECTION(r.values, 5, too_short, 3, kLowest), rt::Fatal);
}

}  // namespace
}  // namespace brlib
