#pragma once
// The process random stream: one multiplicative congruential generator
// s := 16807 s mod (2^31 - 1) for the whole process, and the deviates drawn from it. The number
// of values each routine takes from the stream is part of its contract:
//   RNUN, RNUND, RNNOA: one state step per value; RNPER(n): n - 1 steps;
//   RNSRI(nsamp, npop): one step per candidate examined until the sample is complete.

#include <cstdint>
#include <span>

namespace num {

// Sets the state; 0 takes the clock seed. Seeds outside 0..kLargestSeed are refused (error).
inline constexpr std::int32_t kLargestSeed = 2147483646;
void RNSET(std::int32_t seed);
// The current state (the clock seed is taken first when the stream was never seeded).
std::int32_t RNGET();
void RNGET(std::int32_t& seed);

// n uniform deviates on (0, 1), in order.
void RNUN(int n, float* x);
inline void RNUN(std::span<float> x) { RNUN(int(x.size()), x.data()); }
float rnun1();  // one uniform deviate (inline below)

// n integers uniform on 1..k: int(k u) + 1.
void RNUND(int n, int k, int* ix);
inline void RNUND(int k, std::span<int> ix) { RNUND(int(ix.size()), k, ix.data()); }
int rnund1(int k);  // one integer on 1..k (inline below); k must be at least 1

// A random permutation of 1..n into perm(1..n).
void RNPER(int n, int* perm);
inline void RNPER(std::span<int> perm) { RNPER(int(perm.size()), perm.data()); }

// n standard normal deviates, one uniform each through the inverse normal distribution.
void RNNOA(int n, float* x);
inline void RNNOA(std::span<float> x) { RNNOA(int(x.size()), x.data()); }

// A simple random sample without replacement of nsamp of 1..npop, ascending, into index(1..nsamp).
void RNSRI(int nsamp, int npop, int* index);

// The vector units the stream's long runs are stepped on. The widest the processor offers is
// taken at first use; every path gives the same states as one step at a time.
enum class StreamPath { Portable, Avx2, Avx512 };
StreamPath stream_path();
bool stream_path_available(StreamPath path);
// Chooses a path (tests and benchmarks compare them); false, and no change, when unavailable.
bool set_stream_path(StreamPath path);

// The integer form of "uniform < r": for every state s, s < uniform_threshold(r) exactly when
// the uniform of s lies below r (NaN compares false, so its threshold admits no state).
std::uint32_t uniform_threshold(float r);

// The seed RNSET(0) takes at hh:mm:ss local time.
std::int32_t clock_seed(int hour, int minute, int second);

// A seed that RNSET(0) and a stream never seeded take in place of the clock's, so that a process
// draws the same on every run (the fuzz targets set one); 0, the default, takes the clock again.
void set_fixed_clock_seed(std::int32_t seed);

// The standard normal quantile of p, 0 < p < 1, to about 1e-16 relative accuracy.
double inverse_normal(double p);

namespace detail {

inline constexpr std::uint32_t kModulus = 2147483647u;  // 2^31 - 1
inline constexpr std::uint32_t kMultiplier = 16807u;
// Multiplying by the rounded reciprocal gives the same float as the division for every state.
inline constexpr double kInverseModulus = 1.0 / 2147483647.0;
inline constexpr float kBelowOne = 0x1.fffffep-1f;

// The stream's state; 0 until the stream is seeded.
inline std::uint32_t stream_state = 0;

void seed_from_clock();

// The next n states of the stream into out (n >= 0), the stream left at the last of them.
void draw_states(int n, std::uint32_t* out);

// 16807 s mod (2^31 - 1) without division: fold the bits above 31 back in (2^31 = 1 mod M).
inline std::uint32_t advance(std::uint32_t s) {
  const std::uint64_t p = std::uint64_t(s) * kMultiplier;
  const std::uint32_t r = std::uint32_t(p & kModulus) + std::uint32_t(p >> 31);
  return r >= kModulus ? r - kModulus : r;
}

// The state as a float on (0, 1); the few states that round to 1 give the largest float below 1.
inline float to_uniform(std::uint32_t s) {
  const float u = float(double(std::int32_t(s)) * kInverseModulus);
  return u < kBelowOne ? u : kBelowOne;
}

// a s mod (2^31 - 1) for 0 < a, s < 2^31 - 1: two folds bring the 62-bit product into
// 0..2^31 - 1, whose two ends are 0 mod the prime, which a product of non-zero residues never
// is; so no comparison is needed.
inline std::uint32_t multiply_mod(std::uint32_t s, std::uint32_t a) {
  std::uint64_t r = std::uint64_t(s) * a;
  r = (r & kModulus) + (r >> 31);
  r = (r & kModulus) + (r >> 31);
  return std::uint32_t(r);
}

// 16807^k mod (2^31 - 1): the multiplier that jumps k steps at once.
constexpr std::uint32_t jump_multiplier(int k) {
  std::uint64_t a = 1;
  for (int i = 0; i < k; ++i) a = (a * kMultiplier) % kModulus;
  return std::uint32_t(a);
}

inline std::uint32_t next_state() {
  if (stream_state == 0) [[unlikely]]
    seed_from_clock();
  stream_state = advance(stream_state);
  return stream_state;
}

}  // namespace detail

inline float rnun1() { return detail::to_uniform(detail::next_state()); }

inline int rnund1(int k) { return int(double(k) * double(rnun1())) + 1; }

}  // namespace num
