/*
 * Checks the random routines, which share one generator state: s becomes 16807 s mod 2147483647 on
 * the states 1 to 2147483646. RNSET sets that state and RNGET reads it. RNUN maps each state to a
 * float strictly inside (0, 1); RNUND turns a uniform u into int(k u) + 1; RNNOA turns it into
 * inverse_normal(u); RNPER and RNSRI build permutations and ascending samples. Batch and vector
 * forms must reproduce the one-step stream exactly and leave the state where single steps would.
 * The tests also cover clock seeding, refused arguments under ERSET and the switchable stream
 * paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include "numerics/Errors.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace {

class RandomTest : public ::testing::Test {
protected:
  void TearDown() override { num::ERSET(0, 2, 2); }
};

TEST_F(RandomTest, PublishedExamplesForSeed123457) {
  num::RNSET(123457);
  float u[5];
  num::RNUN(5, u);
  // Each routine is reseeded so all three start from the same state.
  const float expected_u[5] = {0.9662f, 0.2607f, 0.7663f, 0.5693f, 0.8448f};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(u[i], expected_u[i], 5e-5) << i;

  num::RNSET(123457);
  int k[5];
  num::RNUND(5, 6, k);
  // RNUND(5, 6) gives int(6 u) + 1 for the uniforms above: 0.9662 gives 5.797, so 6; 0.2607 gives
  // 1.56, so 2; then 5, 4 and 6.
  EXPECT_EQ(std::vector<int>(k, k + 5), (std::vector<int>{6, 2, 5, 4, 6}));

  num::RNSET(123457);
  int perm[10];
  num::RNPER(10, perm);
  EXPECT_EQ(std::vector<int>(perm, perm + 10), (std::vector<int>{5, 9, 2, 8, 1, 6, 4, 7, 3, 10}));
}

TEST_F(RandomTest, RecurrenceMatchesModularArithmetic) {
  // The classic check of this generator: 10000 steps from seed 1 reach 1043618065.
  std::uint32_t s = 1;
  for (int i = 0; i < 10000; ++i) s = num::detail::advance(s);
  EXPECT_EQ(s, 1043618065u);
  // Values near the top of the range exercise the folded reduction.
  for (std::uint64_t x : {1ull, 2ull, 127773ull, 2147483646ull, 2147483645ull, 1073741824ull, 16807ull}) {
    // The reference uses a plain 64-bit product, so any slip in the folded 32-bit reduction shows
    // at once.
    EXPECT_EQ(num::detail::advance(std::uint32_t(x)), std::uint32_t((x * 16807ull) % 2147483647ull)) << x;
  }
}

TEST_F(RandomTest, UniformNeverReachesZeroOrOne) {
  EXPECT_GT(num::detail::to_uniform(1), 0.0f);
  // Near the top of the range the quotient can round up to 1.0f as a float. to_uniform must
  // replace that value with the largest float below 1, and the top state must give exactly that
  // float.
  for (std::uint32_t s = 2147483646u; s > 2147483646u - 200; --s) {
    const float u = num::detail::to_uniform(s);
    EXPECT_LT(u, 1.0f) << s;
    EXPECT_GT(u, 0.99999f) << s;
  }
  EXPECT_EQ(num::detail::to_uniform(2147483646u), std::nextafter(1.0f, 0.0f));
}

TEST_F(RandomTest, GetThenSetResumesTheStreamExactly) {
  num::RNSET(987654);
  std::vector<float> skip(37);
  num::RNUN(skip);
  // The state after 37 draws is saved. Restoring it must replay the same uniforms, integers and
  // normals, since all three routines draw from the one stream.
  const std::int32_t saved = num::RNGET();
  std::vector<float> a(100), b(100);
  std::vector<int> ia(50), ib(50);
  std::vector<float> na(20), nb(20);
  num::RNUN(a);
  num::RNUND(17, ia);
  num::RNNOA(na);
  num::RNSET(saved);
  num::RNUN(b);
  num::RNUND(17, ib);
  num::RNNOA(nb);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ia, ib);
  EXPECT_EQ(na, nb);
  std::int32_t again = 0;
  // The out-parameter form of RNGET must give the same state as the returning form.
  num::RNGET(again);
  EXPECT_EQ(again, num::RNGET());
}

TEST_F(RandomTest, SingleDrawsFollowTheSameStream) {
  num::RNSET(4711);
  std::vector<float> u(64);
  num::RNUN(u);
  num::RNSET(4711);
  // rnun1 and rnund1 take one step per call, so they must match the batch results element by
  // element.
  for (float v : u) EXPECT_EQ(num::rnun1(), v);

  num::RNSET(4711);
  std::vector<int> k(64);
  num::RNUND(13, k);
  num::RNSET(4711);
  for (int v : k) EXPECT_EQ(num::rnund1(13), v);
}

TEST_F(RandomTest, BatchesOfAnyLengthGiveTheOneStepStream) {
  // Long batches run in interleaved lanes; every length must give the same values as single steps.
  for (int n : {1, 2, 7, 15, 16, 17, 23, 24, 25, 255, 256, 257, 1001}) {
    const std::int32_t seed = 1000 + n;
    num::RNSET(seed);
    std::vector<float> one(static_cast<std::size_t>(n));
    for (float& v : one) v = num::rnun1();
    // end is the state after n single steps. Every batch routine, whatever it makes of each
    // uniform, must stop exactly there.
    const std::int32_t end = num::RNGET();

    std::vector<float> u(one.size()), z(one.size());
    std::vector<int> k(one.size());
    num::RNSET(seed);
    num::RNUN(u);
    EXPECT_EQ(u, one) << n;
    EXPECT_EQ(num::RNGET(), end) << n;
    num::RNSET(seed);
    num::RNUND(97, k);
    EXPECT_EQ(num::RNGET(), end) << n;
    num::RNSET(seed);
    num::RNNOA(z);
    EXPECT_EQ(num::RNGET(), end) << n;
    for (std::size_t i = 0; i < one.size(); ++i) {
      // Both derived values come from the same uniform: k is int(97 u) + 1 and z is
      // inverse_normal(u) rounded to float.
      ASSERT_EQ(k[i], int(97.0 * double(one[i])) + 1) << n << " " << i;
      ASSERT_EQ(z[i], float(num::inverse_normal(one[i]))) << n << " " << i;
    }
  }
}

TEST_F(RandomTest, JumpMultiplierAndFloatConversionMatchPlainArithmetic) {
  const std::uint64_t m = 2147483647ull;
  // Because the recurrence is a product, multiplying a state by 16807^8 mod m advances it eight
  // steps at once.
  const std::uint32_t a8 = num::detail::jump_multiplier(8);
  std::uint64_t expected_a8 = 1;
  for (int i = 0; i < 8; ++i) expected_a8 = expected_a8 * 16807 % m;
  EXPECT_EQ(a8, expected_a8);
  std::uint32_t s = 1;
  for (int i = 0; i < 20000; ++i) {
    s = num::detail::advance(s);
    // Both x and m - x are tried, and so is the multiplier m - 1, so products near the largest
    // possible value are covered.
    for (std::uint32_t x : {s, std::uint32_t(m - s)}) {
      ASSERT_EQ(num::detail::multiply_mod(x, a8), std::uint32_t(std::uint64_t(x) * a8 % m)) << x;
      ASSERT_EQ(num::detail::multiply_mod(x, 2147483646u), std::uint32_t(std::uint64_t(x) * 2147483646u % m));
      const float ref = float(double(x) / 2147483647.0);
      // The reference rounds the double quotient to float and replaces 1.0f with the float just
      // below 1.
      ASSERT_EQ(num::detail::to_uniform(x), ref < 1.0f ? ref : std::nextafter(1.0f, 0.0f)) << x;
    }
  }
}

TEST_F(RandomTest, DrawCountsOfEachRoutine) {
  // Each routine advances the state by its documented number of steps.
  auto state_after_uniforms = [](std::int32_t seed, int n) {
    num::RNSET(seed);
    std::vector<float> u(std::size_t(std::max(n, 0)));
    num::RNUN(n, u.data());
    return num::RNGET();
  };
  std::vector<float> x(25);
  std::vector<int> ix(25);

  num::RNSET(555);
  num::RNNOA(25, x.data());
  // RNNOA and RNUND each take one step per value, so 25 values cost as many steps as 25 uniforms.
  EXPECT_EQ(num::RNGET(), state_after_uniforms(555, 25));

  num::RNSET(555);
  num::RNUND(25, 1000, ix.data());
  EXPECT_EQ(num::RNGET(), state_after_uniforms(555, 25));

  num::RNSET(555);
  num::RNPER(25, ix.data());
  // RNPER of 25 items costs 24 steps. An empty sample and an empty uniform batch cost none, so the
  // state stays at the seed.
  EXPECT_EQ(num::RNGET(), state_after_uniforms(555, 24));

  num::RNSET(555);
  num::RNSRI(0, 25, ix.data());
  EXPECT_EQ(num::RNGET(), 555);

  num::RNSET(555);
  num::RNUN(0, x.data());
  EXPECT_EQ(num::RNGET(), 555);
}

TEST_F(RandomTest, DiscreteUniformStaysInRange) {
  num::RNSET(31337);
  std::vector<int> k(5000);
  num::RNUND(1, k);
  // With k = 1, int(u) + 1 is 1 for every u in (0, 1).
  EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](int v) { return v == 1; }));
  num::RNUND(3, k);
  std::vector<int> count(4, 0);
  for (int v : k) {
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    ++count[std::size_t(v)];
  }
  // Each count has a standard deviation of sqrt(5000 * 1/3 * 2/3), about 33, so 150 is about 4.5
  // of them.
  for (int c = 1; c <= 3; ++c) EXPECT_NEAR(count[std::size_t(c)], 5000.0 / 3, 150) << c;
  num::RNUND(2147483647, k);
  // Even the largest k must not produce a value below 1.
  EXPECT_TRUE(std::all_of(k.begin(), k.end(), [](int v) { return v >= 1; }));
}

TEST_F(RandomTest, PermutationHoldsEveryNumberOnce) {
  num::RNSET(2024);
  std::vector<int> perm(1000);
  num::RNPER(perm);
  std::vector<int> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(1000);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(sorted, expected);
  // Only distinctness and coverage are exact; the test merely expects the order to differ from 1
  // to 1000.
  EXPECT_NE(perm, expected);
  int one = 0;
  // A single item has only the permutation {1}.
  num::RNPER(1, &one);
  EXPECT_EQ(one, 1);
}

TEST_F(RandomTest, SampleIsAscendingDistinctAndUniform) {
  num::RNSET(123457);
  std::vector<int> all(7);
  num::RNSRI(7, 7, all.data());
  // Taking every position of the population must give them all in ascending order.
  EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

  // 10 positions, samples of 3: each position is chosen with probability 0.3.
  const int reps = 30000;
  std::vector<int> count(11, 0);
  int idx[3];
  for (int r = 0; r < reps; ++r) {
    num::RNSRI(3, 10, idx);
    ASSERT_TRUE(idx[0] >= 1 && idx[0] < idx[1] && idx[1] < idx[2] && idx[2] <= 10);
    for (int v : idx) ++count[std::size_t(v)];
  }
  const double sd = std::sqrt(reps * 0.3 * 0.7);
  // Here sd is sqrt(30000 * 0.21), about 79, so each count must lie within about 357 of 9000.
  for (int i = 1; i <= 10; ++i) EXPECT_NEAR(count[std::size_t(i)], reps * 0.3, 4.5 * sd) << i;

  // Every one of the 10 pairs of 1..5 equally often.
  std::map<std::pair<int, int>, int> pairs;
  const int preps = 20000;
  for (int r = 0; r < preps; ++r) {
    num::RNSRI(2, 5, idx);
    ++pairs[{idx[0], idx[1]}];
  }
  ASSERT_EQ(pairs.size(), 10u);
  const double psd = std::sqrt(preps * 0.1 * 0.9);
  // Each pair is expected 2000 times with sd about 42, so the tolerance is about 191.
  for (const auto& [pair, n] : pairs) EXPECT_NEAR(n, preps * 0.1, 4.5 * psd) << pair.first << "," << pair.second;
}

TEST_F(RandomTest, SampleDrawsExactlyAsOneCandidateAtATime) {
  // Candidate t + 1 is taken when (npop - t) u < (still needed), one uniform per candidate up to
  // the last one taken; the sample and the stream after it must be exactly those.
  const std::pair<int, int> cases[] = {{1, 1},     {1, 2},     {1, 1000},  {3, 10},    {5, 127},
                                       {5, 128},   {5, 129},   {127, 128}, {128, 128}, {129, 300},
                                       {40, 1000}, {100, 500}, {200, 1000}, {1000, 1001},
                                       {10, 100000}, {50000, 100000}};
  for (const auto& [nsamp, npop] : cases) {
    for (std::int32_t seed : {7, 123457, 2147483646}) {
      num::RNSET(seed);
      std::vector<int> expected;
      // For 1 of 1: t = 0 tests 1 * u < 1, which always holds since u < 1. Candidate 1 is taken on
      // one uniform and the loop stops, so no draw follows the last one taken.
      for (int t = 0; int(expected.size()) < nsamp; ++t)
        if (double(npop - t) * double(num::rnun1()) < double(nsamp - int(expected.size())))
          expected.push_back(t + 1);
      const std::int32_t end = num::RNGET();
      num::RNSET(seed);
      std::vector<int> sample(static_cast<std::size_t>(nsamp));
      num::RNSRI(nsamp, npop, sample.data());
      ASSERT_EQ(sample, expected) << nsamp << " of " << npop << ", seed " << seed;
      ASSERT_EQ(num::RNGET(), end) << nsamp << " of " << npop << ", seed " << seed;
    }
  }
}

TEST_F(RandomTest, NormalMomentsAndTailOnAMillionDraws) {
  num::RNSET(123457);
  const int n = 1000000;
  std::vector<float> z(static_cast<std::size_t>(n));
  num::RNNOA(z);
  double sum = 0.0, sum2 = 0.0;
  int above = 0;
  for (float v : z) {
    sum += v;
    sum2 += double(v) * v;
    if (v > 1.959964f) ++above;
  }
  const double mean = sum / n;
  const double var = (sum2 - sum * mean) / (n - 1);
  // One standard error of the mean is 1/sqrt(1e6), or 0.001. For the variance it is about
  // sqrt(2/n), or 0.0014.
  EXPECT_NEAR(mean, 0.0, 0.005);                                  // 5 standard errors
  EXPECT_NEAR(var, 1.0, 0.007);                                   // 5 standard errors
  // 1.959964 is the 0.975 quantile, so about 2.5 percent of the draws should lie above it.
  EXPECT_NEAR(double(above) / n, 0.025, 5 * std::sqrt(0.025 * 0.975 / n));
}

TEST_F(RandomTest, NormalDeviatesAreQuantilesOfTheUniforms) {
  num::RNSET(99);
  std::vector<float> u(50), z(50);
  num::RNUN(u);
  num::RNSET(99);
  num::RNNOA(z);
  // Each normal deviate must be the float-rounded quantile of the uniform at the same position of
  // the stream.
  for (std::size_t i = 0; i < u.size(); ++i) EXPECT_EQ(z[i], float(num::inverse_normal(u[i])));
}

TEST_F(RandomTest, InverseNormalInvertsTheDistributionFunction) {
  EXPECT_EQ(num::inverse_normal(0.5), 0.0);
  EXPECT_NEAR(num::inverse_normal(0.975), 1.959963984540054, 1e-14);
  EXPECT_NEAR(num::inverse_normal(0.8413447460685429), 1.0, 1e-14);
  // Each branch of the approximation, both tails, down to the smallest uniform of the stream.
  for (double p : {4.656612875245797e-10, 1e-9, 1e-7, 1e-5, 1e-3, 0.02, 0.074, 0.075, 0.076, 0.3, 0.6,
                   0.924, 0.925, 0.926, 0.999, 1 - 1e-6, 1 - 4.656612875245797e-10}) {
    const double x = num::inverse_normal(p);
    // erfc keeps relative accuracy in the lower tail, where 1 + erf would lose digits.
    const double phi = 0.5 * std::erfc(-x / std::sqrt(2.0));
    const double tail = std::min(p, 1 - p);
    // The tolerance scales with the smaller tail probability, so tiny p values must be matched
    // relatively.
    EXPECT_NEAR(phi, p, 1e-12 * tail + 1e-16) << p;
    EXPECT_NEAR(num::inverse_normal(1 - p), -x, 1e-9 * std::fabs(x) + 1e-12) << p;
  }
}

TEST_F(RandomTest, ClockSeed) {
  EXPECT_EQ(num::clock_seed(0, 0, 0), 123457);
  EXPECT_EQ(num::clock_seed(0, 0, 1), 2);
  // The seed is hhmmss + 1: 9:05:03 gives 90503 + 1 = 90504. Midnight exactly gives 123457
  // instead, as the first check expects.
  EXPECT_EQ(num::clock_seed(23, 59, 59), 235960);
  EXPECT_EQ(num::clock_seed(9, 5, 3), 90504);
  num::RNSET(0);
  const std::int32_t seed = num::RNGET();
  // A seed of 0 asks for the clock, so only the range of clock_seed can be checked.
  EXPECT_TRUE((seed >= 2 && seed <= 235960) || seed == 123457) << seed;
}

TEST_F(RandomTest, FixedClockSeedStandsForTheClockUntilReset) {
  // While a fixed seed is set, RNSET(0) takes it in place of the clock. Setting it back to 0
  // restores the clock.
  num::set_fixed_clock_seed(999999);  // no clock gives it
  num::RNSET(0);
  EXPECT_EQ(num::RNGET(), 999999);
  num::RNSET(7);
  EXPECT_EQ(num::RNGET(), 7);  // a seed given is still taken as it stands
  num::set_fixed_clock_seed(0);
  num::RNSET(0);
  const std::int32_t seed = num::RNGET();
  EXPECT_TRUE((seed >= 2 && seed <= 235960) || seed == 123457) << seed;
}

TEST_F(RandomTest, SeedsOutsideTheRangeAreRefused) {
  num::RNSET(42);
  EXPECT_THROW(num::RNSET(-1), rt::Fatal);
  // 2147483647 is the modulus itself and not a state. A refused seed leaves the earlier state in
  // place.
  EXPECT_THROW(num::RNSET(2147483647), rt::Fatal);
  EXPECT_EQ(num::RNGET(), 42);
  num::RNSET(2147483646);
  EXPECT_EQ(num::RNGET(), 2147483646);

  num::ERSET(0, 0, 0);
  num::RNSET(7);
  num::RNSET(-5);
  // With stopping off, the bad seed is recorded at the terminal severity and the state is kept.
  EXPECT_EQ(num::N1RTY(1), int(num::Severity::Terminal));
  EXPECT_EQ(num::RNGET(), 7);
  EXPECT_EQ(num::N1RTY(1), 0);  // the successful call cleared it
}

TEST_F(RandomTest, BadArgumentsOfTheDeviatesAreRefused) {
  int idx[4] = {0, 0, 0, 0};
  EXPECT_THROW(num::RNUND(4, 0, idx), rt::Fatal);
  EXPECT_THROW(num::RNSRI(5, 4, idx), rt::Fatal);
  EXPECT_THROW(num::RNSRI(-1, 4, idx), rt::Fatal);
  num::ERSET(0, 0, 0);
  num::RNSET(3);
  // The refused sample records 5 and draws nothing, so the state remains the seed.
  num::RNSRI(5, 4, idx);
  EXPECT_EQ(num::N1RTY(1), 5);
  EXPECT_EQ(num::RNGET(), 3);
}

// ---------------------------------------------------------------- vector paths and thresholds

// Every path the processor offers, the portable one first; the chosen path is put back after.
class StreamPaths : public RandomTest {
protected:
  // The path in force before the test is saved here so TearDown can put it back.
  void SetUp() override { saved_ = num::stream_path(); }
  void TearDown() override {
    num::set_stream_path(saved_);
    RandomTest::TearDown();
  }
  // Portable comes first and the vector paths follow in order, each kept only if the processor
  // offers it.
  static std::vector<num::StreamPath> available() {
    std::vector<num::StreamPath> paths;
    for (auto p : {num::StreamPath::Portable, num::StreamPath::Avx2, num::StreamPath::Avx512})
      if (num::stream_path_available(p)) paths.push_back(p);
    return paths;
  }

private:
  // Starts as Portable and is overwritten in SetUp with the current path.
  num::StreamPath saved_ = num::StreamPath::Portable;
};

TEST_F(StreamPaths, EveryPathGivesTheOneStepStream) {
  EXPECT_TRUE(num::stream_path_available(num::StreamPath::Portable));
  EXPECT_TRUE(num::stream_path_available(num::stream_path()));
  std::uint32_t seed = 99991;
  for (num::StreamPath path : available()) {
    // set_stream_path returns false when the path cannot be used, and the test then stops.
    ASSERT_TRUE(num::set_stream_path(path));
    // Lengths around the block of 32 states and the portable 8 lanes, and seeds that reach the
    // top of the range, where the folded products are largest.
    for (int n : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 95, 96, 97, 500, 4099}) {
      for (std::int32_t start : {std::int32_t(seed), 2147483646, 1, 16807}) {
        // seed is advanced on every inner pass, so each length also meets a new seed from the
        // stream.
        seed = num::detail::advance(seed);
        num::RNSET(start);
        std::vector<std::uint32_t> one(static_cast<std::size_t>(n));
        // next_state takes one step and returns the new state; this is the reference stream for
        // draw_states.
        for (auto& v : one) v = num::detail::next_state();
        const std::int32_t end = num::RNGET();

        // The extra trailing slot, left at 0, catches any write past n.
        std::vector<std::uint32_t> states(one.size() + 1, 0u);
        num::RNSET(start);
        num::detail::draw_states(n, states.data());
        EXPECT_EQ(std::vector<std::uint32_t>(states.begin(), states.begin() + n), one) << n;
        EXPECT_EQ(states.back(), 0u) << "written past the end, n = " << n;
        EXPECT_EQ(num::RNGET(), end);

        std::vector<float> u(one.size());
        num::RNSET(start);
        num::RNUN(u);
        for (std::size_t i = 0; i < one.size(); ++i)
          ASSERT_EQ(u[i], num::detail::to_uniform(one[i])) << int(path) << " n " << n << " i " << i;
        EXPECT_EQ(num::RNGET(), end);
      }
    }
    // The sampler stops the stream at its last candidate whatever the path.
    num::RNSET(4242);
    std::vector<int> sample(300);
    num::RNSRI(300, 5000, sample.data());
    const std::int32_t after = num::RNGET();
    // Portable is set only for the comparison run; the next iteration sets its own path again at
    // the loop head.
    ASSERT_TRUE(num::set_stream_path(num::StreamPath::Portable));
    num::RNSET(4242);
    std::vector<int> plain(300);
    num::RNSRI(300, 5000, plain.data());
    EXPECT_EQ(sample, plain);
    EXPECT_EQ(num::RNGET(), after);
  }
}

TEST_F(StreamPaths, ThresholdEqualsTheFloatComparisonAtItsNeighbours) {
  const std::uint32_t top = 2147483646u;  // the largest state
  std::vector<float> rs = {0.0f, -0.0f, -1.0f, 0.5f, 0.25f, 0.05f, 0.45f, 1.0f, 2.0f,
                           std::nextafter(1.0f, 0.0f), std::nextafter(0.5f, 1.0f),
                           std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  // The uniforms themselves and the floats next to them, where the two forms could part.
  std::uint32_t s = 12345;
  for (int k = 0; k < 300; ++k) {
    s = num::detail::advance(s);
    const float u = num::detail::to_uniform(s);
    rs.insert(rs.end(), {u, std::nextafter(u, 0.0f), std::nextafter(u, 1.0f)});
    rs.push_back(num::detail::to_uniform(std::uint32_t(k + 1)));
    rs.push_back(num::detail::to_uniform(top - std::uint32_t(k)));
  }
  for (float r : rs) {
    // uniform_threshold(r) returns t such that state x is below t exactly when to_uniform(x) < r,
    // with t between 1 and top + 1. For r of 0, -1 or NaN no uniform compares below r, so t must
    // be 1. For r of 1, 2 or infinity every uniform does, so t must be top + 1.
    const std::uint32_t t = num::uniform_threshold(r);
    ASSERT_GE(t, 1u);
    ASSERT_LE(t, top + 1);
    // The states within two of t are exactly where the integer and float comparisons could
    // disagree.
    for (std::int64_t d = -2; d <= 2; ++d) {
      const std::int64_t x = std::int64_t(t) + d;
      if (x < 1 || x > top) continue;
      ASSERT_EQ(std::uint32_t(x) < t, num::detail::to_uniform(std::uint32_t(x)) < r)
          << "r " << r << " threshold " << t << " state " << x;
    }
    // And at the ends of the range.
    ASSERT_EQ(1u < t, num::detail::to_uniform(1u) < r) << r;
    ASSERT_EQ(top < t, num::detail::to_uniform(top) < r) << r;
  }
}

}  // namespace
