#include "numerics/Random.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <utility>

#include "numerics/Errors.h"
#include "numerics/RandomLanes.h"

namespace num {
namespace {

std::int32_t fixed_clock_seed = 0;

}  // namespace

namespace detail {

void seed_from_clock() {
  if (fixed_clock_seed != 0) {
    stream_state = std::uint32_t(fixed_clock_seed);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  stream_state = std::uint32_t(clock_seed(local.tm_hour, local.tm_min, local.tm_sec));
}

}  // namespace detail

std::int32_t clock_seed(int hour, int minute, int second) {
  const std::int32_t seed = 10000 * hour + 100 * minute + second + 1;
  return seed > 1 ? seed : 123457;
}

void set_fixed_clock_seed(std::int32_t seed) { fixed_clock_seed = seed; }

void RNSET(std::int32_t seed) {
  begin_call();
  if (seed < 0 || seed > kLargestSeed) {
    report_error(Severity::Terminal, "RNSET",
                 "The seed " + std::to_string(seed) + " lies outside 0 to 2147483646.");
    return;
  }
  if (seed == 0)
    detail::seed_from_clock();
  else
    detail::stream_state = std::uint32_t(seed);
}

std::int32_t RNGET() {
  begin_call();
  if (detail::stream_state == 0) detail::seed_from_clock();
  return std::int32_t(detail::stream_state);
}

void RNGET(std::int32_t& seed) { seed = RNGET(); }

namespace {

constexpr int kLanes = 8;
constexpr std::uint32_t kJump = detail::jump_multiplier(kLanes);

// The portable path: the states after s, each passed to put(i, state) in order. Long runs go
// in kLanes interleaved lanes that each jump kLanes steps, so the steps do not wait on each
// other. Returns the last state.
template <class Put>
std::uint32_t portable_states(std::uint32_t s, int n, Put&& put) {
  int i = 0;
  if (n >= 2 * kLanes) {
    std::uint32_t lane[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      s = detail::advance(s);
      lane[l] = s;
      put(l, s);
    }
    for (i = kLanes; i + kLanes <= n; i += kLanes) {
      for (int l = 0; l < kLanes; ++l) {
        lane[l] = detail::multiply_mod(lane[l], kJump);
        put(i + l, lane[l]);
      }
    }
    s = lane[kLanes - 1];
  }
  for (; i < n; ++i) {
    s = detail::advance(s);
    put(i, s);
  }
  return s;
}

#if NUM_HAVE_X86_LANES

// The states from index i on, one step at a time, into `states` or, converted, into `uniforms`:
// what is left after the whole blocks of a vector path.
std::uint32_t finish_one_step(std::uint32_t s, int i, int n, std::uint32_t* states, float* uniforms) {
  for (; i < n; ++i) {
    s = detail::advance(s);
    if (states != nullptr)
      states[i] = s;
    else
      uniforms[i] = detail::to_uniform(s);
  }
  return s;
}

// The vector paths: whole blocks of lanes::kBlock states in vectors, the rest one step at a
// time, into `states` or, converted, into `uniforms` (the other one null).
NUM_TARGET_AVX2 std::uint32_t lanes_avx2(std::uint32_t s, int n, std::uint32_t* states, float* uniforms) {
  int i = 0;
  if (n >= lanes::kBlock) {
    lanes::Block8 b = lanes::first_block8(s);
    for (;;) {
      for (int j = 0; j < 4; ++j) {
        if (states != nullptr)
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(states + i + 8 * j), b.v[j]);
        else
          _mm256_storeu_ps(uniforms + i + 8 * j, lanes::to_uniform8(b.v[j]));
      }
      i += lanes::kBlock;
      if (i + lanes::kBlock > n) break;
      lanes::next_block8(b);
    }
    s = lanes::last_state8(b);
  }
  return finish_one_step(s, i, n, states, uniforms);
}

NUM_TARGET_AVX512 std::uint32_t lanes_avx512(std::uint32_t s, int n, std::uint32_t* states, float* uniforms) {
  int i = 0;
  if (n >= lanes::kBlock) {
    lanes::Block16 b = lanes::first_block16(s);
    for (;;) {
      for (int j = 0; j < 2; ++j) {
        if (states != nullptr)
          _mm512_storeu_si512(states + i + 16 * j, b.v[j]);
        else
          _mm512_storeu_ps(uniforms + i + 16 * j, lanes::to_uniform16(b.v[j]));
      }
      i += lanes::kBlock;
      if (i + lanes::kBlock > n) break;
      lanes::next_block16(b);
    }
    s = lanes::last_state16(b);
  }
  return finish_one_step(s, i, n, states, uniforms);
}

#endif

bool processor_has(StreamPath path) {
#if NUM_HAVE_X86_LANES
  __builtin_cpu_init();  // the first use may come from a constructor that runs before main
#endif
  switch (path) {
    case StreamPath::Portable: return true;
#if NUM_HAVE_X86_LANES
    case StreamPath::Avx2: return __builtin_cpu_supports("avx2");
    case StreamPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl");
#else
    default: return false;
#endif
  }
  return false;
}

StreamPath& active_path() {
  static StreamPath path = processor_has(StreamPath::Avx512) ? StreamPath::Avx512
                           : processor_has(StreamPath::Avx2) ? StreamPath::Avx2
                                                             : StreamPath::Portable;
  return path;
}

// The stream's current state, taking the clock seed when it was never seeded.
std::uint32_t current_state() {
  if (detail::stream_state == 0) detail::seed_from_clock();
  return detail::stream_state;
}

// The uniforms of the next n states into out; the stream moves on by n.
void draw_uniforms(int n, float* out) {
  std::uint32_t s = current_state();
  switch (active_path()) {
#if NUM_HAVE_X86_LANES
    case StreamPath::Avx512: s = lanes_avx512(s, n, nullptr, out); break;
    case StreamPath::Avx2: s = lanes_avx2(s, n, nullptr, out); break;
#endif
    default: s = portable_states(s, n, [out](int i, std::uint32_t t) { out[i] = detail::to_uniform(t); });
  }
  detail::stream_state = s;
}

}  // namespace

StreamPath stream_path() { return active_path(); }

bool stream_path_available(StreamPath path) { return processor_has(path); }

bool set_stream_path(StreamPath path) {
  if (!processor_has(path)) return false;
  active_path() = path;
  return true;
}

namespace detail {

void draw_states(int n, std::uint32_t* out) {
  if (n <= 0) return;
  std::uint32_t s = current_state();
  switch (active_path()) {
#if NUM_HAVE_X86_LANES
    case StreamPath::Avx512: s = lanes_avx512(s, n, out, nullptr); break;
    case StreamPath::Avx2: s = lanes_avx2(s, n, out, nullptr); break;
#endif
    default: s = portable_states(s, n, [out](int i, std::uint32_t t) { out[i] = t; });
  }
  stream_state = s;
}

}  // namespace detail

std::uint32_t uniform_threshold(float r) {
  // "uniform(s) < r" holds on an initial run of states, the uniform being monotone in s: find
  // the first state where it fails (kModulus when it never does).
  std::uint32_t lo = 1, hi = detail::kModulus;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (detail::to_uniform(mid) < r)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void RNUN(int n, float* x) {
  begin_call();
  if (n <= 0) return;
  draw_uniforms(n, x);
}

void RNUND(int n, int k, int* ix) {
  begin_call();
  if (k < 1) {
    report_error(Severity::Terminal, "RNUND",
                 "The range K = " + std::to_string(k) + " must be at least 1.");
    return;
  }
  if (n <= 0) return;
  // The uniforms pass through a small buffer on the stack so that both loops vectorise.
  constexpr int kChunk = 256;
  float u[kChunk];
  const double dk = double(k);
  for (int start = 0; start < n; start += kChunk) {
    const int m = std::min(kChunk, n - start);
    draw_uniforms(m, u);
    for (int i = 0; i < m; ++i) ix[start + i] = int(dk * double(u[i])) + 1;
  }
}

void RNPER(int n, int* perm) {
  begin_call();
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) perm[i] = i + 1;
  for (int m = n; m >= 2; --m) {
    const int j = int(double(m) * double(rnun1())) + 1;
    std::swap(perm[m - 1], perm[j - 1]);
  }
}

void RNNOA(int n, float* x) {
  begin_call();
  if (n <= 0) return;
  // The uniforms go into x first, then each is replaced by its normal quantile.
  draw_uniforms(n, x);
  for (int i = 0; i < n; ++i) x[i] = float(inverse_normal(double(x[i])));
}

void RNSRI(int nsamp, int npop, int* index) {
  begin_call();
  if (nsamp < 0 || nsamp > npop) {
    report_error(Severity::Terminal, "RNSRI",
                 "The sample size " + std::to_string(nsamp) + " must lie in 0 to the population size " +
                     std::to_string(npop) + ".");
    return;
  }
  if (nsamp == 0) return;
  // Selection sampling: candidate t + 1 is taken when (still left) x u < (still needed). The
  // candidates' states are drawn a chunk at a time in lanes and examined in order; the stream is
  // then left at the state of the last candidate examined, as one draw per candidate leaves it.
  // With `needed` a whole number, x < needed exactly when int(x) < needed (x >= 0), so the
  // examination compares integers and, where many are taken, needs no branch per candidate.
  constexpr int kChunk = 128;
  std::uint32_t states[kChunk];
  int below[kChunk];  // int((still left) x u) of each candidate of the chunk
  int chosen = 0, needed = nsamp;
  for (int t = 0; t < npop;) {
    const int m = std::min(kChunk, npop - t);
    const double left = double(npop - t);
    detail::draw_states(m, states);
    for (int i = 0; i < m; ++i) below[i] = int((left - double(i)) * double(detail::to_uniform(states[i])));
    if (8 * double(needed) < left) {
      // Few are taken: a branch per candidate is almost always predicted right.
      for (int i = 0; i < m; ++i) {
        if (below[i] < needed) {
          index[chosen++] = t + i + 1;
          if (--needed == 0) {
            detail::stream_state = states[i];
            return;
          }
        }
      }
    } else {
      for (int i = 0; i < m; ++i) {
        index[chosen] = t + i + 1;  // kept only when the candidate is taken
        const int take = below[i] < needed;
        chosen += take;
        needed -= take;
        if (needed == 0) {
          detail::stream_state = states[i];
          return;
        }
      }
    }
    t += m;
  }
}

// Wichura's algorithm AS 241 (PPND16): rational approximations in three ranges of p.
double inverse_normal(double p) {
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    return q *
           (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r +
                 6.7265770927008700853e+4) * r + 4.5921953931549871457e+4) * r +
               1.3731693765509461125e+4) * r + 1.9715909503065514427e+3) * r +
             1.3314166789178437745e+2) * r + 3.3871328727963666080e+0) /
           (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r +
                 3.9307895800092710610e+4) * r + 2.1213794301586595867e+4) * r +
               5.3941960214247511077e+3) * r + 6.8718700749205790830e+2) * r +
             4.2313330701600911252e+1) * r + 1.0);
  }
  double r = q < 0.0 ? p : 1.0 - p;
  r = std::sqrt(-std::log(r));
  double value;
  if (r <= 5.0) {
    r -= 1.6;
    value = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r +
                  2.41780725177450611770e-1) * r + 1.27045825245236838258e+0) * r +
                3.64784832476320460504e+0) * r + 5.76949722146069140550e+0) * r +
              4.63033784615654529590e+0) * r + 1.42343711074968357734e+0) /
            (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r +
                  1.51986665636164571966e-2) * r + 1.48103976427480074590e-1) * r +
                6.89767334985100004550e-1) * r + 1.67638483018380384940e+0) * r +
              2.05319162663775882187e+0) * r + 1.0);
  } else {
    r -= 5.0;
    value = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
                  1.24266094738807843860e-3) * r + 2.65321895265761230930e-2) * r +
                2.96560571828504891230e-1) * r + 1.78482653991729133580e+0) * r +
              5.46378491116411436990e+0) * r + 6.65790464350110377720e+0) /
            (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r +
                  1.84631831751005468180e-5) * r + 7.86869131145613259100e-4) * r +
                1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r +
              5.99832206555887937690e-1) * r + 1.0);
  }
  return q < 0.0 ? -value : value;
}

}  // namespace num
