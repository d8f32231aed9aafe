#pragma once
// The stream stepped in SIMD lanes, for kernels that fuse their use of the states with the
// drawing (meiosis). A block holds the next kBlock states in order; the next block is the
// previous one jumped kBlock steps, a multiplication by 16807^kBlock mod (2^31 - 1) in every
// lane, so the lanes give exactly the states of one step at a time.
//
// The vector functions carry their target attribute: call them only when
// stream_path() says the processor has the unit (Random.h).

#include <array>
#include <cstdint>

#include "numerics/Random.h"

#if defined(__x86_64__) || defined(__i386__)
// GCC 12's AVX-512 intrinsics seed their unused operands with a self-initialised value, which
// its own uninitialised-use check then reports where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#define NUM_HAVE_X86_LANES 1
#define NUM_TARGET_AVX2 __attribute__((target("avx2")))
#define NUM_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#else
#define NUM_HAVE_X86_LANES 0
#endif

namespace num::lanes {

inline constexpr int kBlock = 32;

// 16807^1 .. 16807^kBlock: the first block from a state s is s times these.
inline constexpr std::array<std::uint32_t, kBlock> kPowers = [] {
  std::array<std::uint32_t, kBlock> p{};
  for (int k = 0; k < kBlock; ++k) p[std::size_t(k)] = detail::jump_multiplier(k + 1);
  return p;
}();
inline constexpr std::uint32_t kJump = detail::jump_multiplier(kBlock);

#if NUM_HAVE_X86_LANES

// ---------------------------------------------------------------- AVX2: 8 lanes a vector

// x a mod (2^31 - 1) in each 32-bit lane, x and a in 1..2^31 - 2: the 62-bit products of the
// even and odd lanes are folded once to 32 bits, merged, and folded again (as multiply_mod).
NUM_TARGET_AVX2 inline __m256i mulmod8(__m256i x, __m256i a) {
  const __m256i m64 = _mm256_set1_epi64x(0x7FFFFFFF);
  const __m256i pe = _mm256_mul_epu32(x, a);
  const __m256i po = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(a, 32));
  const __m256i fe = _mm256_add_epi64(_mm256_and_si256(pe, m64), _mm256_srli_epi64(pe, 31));
  const __m256i fo = _mm256_add_epi64(_mm256_and_si256(po, m64), _mm256_srli_epi64(po, 31));
  const __m256i r = _mm256_blend_epi32(fe, _mm256_slli_epi64(fo, 32), 0xAA);
  return _mm256_add_epi32(_mm256_and_si256(r, _mm256_set1_epi32(0x7FFFFFFF)), _mm256_srli_epi32(r, 31));
}

// The four vectors of one block of states.
struct Block8 {
  __m256i v[4];
};

// The block that follows state s: s_1..s_32.
NUM_TARGET_AVX2 inline Block8 first_block8(std::uint32_t s) {
  const __m256i x = _mm256_set1_epi32(int(s));
  Block8 b;
  for (int j = 0; j < 4; ++j)
    b.v[j] = mulmod8(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowers.data() + 8 * j)));
  return b;
}

NUM_TARGET_AVX2 inline void next_block8(Block8& b) {
  const __m256i a = _mm256_set1_epi32(int(kJump));
  for (int j = 0; j < 4; ++j) b.v[j] = mulmod8(b.v[j], a);
}

NUM_TARGET_AVX2 inline std::uint32_t last_state8(const Block8& b) {
  return std::uint32_t(_mm256_extract_epi32(b.v[3], 7));
}

// The uniforms of eight states, rounded exactly as to_uniform rounds each.
NUM_TARGET_AVX2 inline __m256 to_uniform8(__m256i s) {
  const __m256d inv = _mm256_set1_pd(detail::kInverseModulus);
  const __m128 lo = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), inv));
  const __m128 hi = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), inv));
  const __m256 u = _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
  return _mm256_min_ps(u, _mm256_set1_ps(detail::kBelowOne));
}

// ---------------------------------------------------------------- AVX-512: 16 lanes a vector

NUM_TARGET_AVX512 inline __m512i mulmod16(__m512i x, __m512i a) {
  const __m512i m64 = _mm512_set1_epi64(0x7FFFFFFF);
  const __m512i pe = _mm512_mul_epu32(x, a);
  const __m512i po = _mm512_mul_epu32(_mm512_srli_epi64(x, 32), _mm512_srli_epi64(a, 32));
  const __m512i fe = _mm512_add_epi64(_mm512_and_si512(pe, m64), _mm512_srli_epi64(pe, 31));
  const __m512i fo = _mm512_add_epi64(_mm512_and_si512(po, m64), _mm512_srli_epi64(po, 31));
  const __m512i r = _mm512_mask_blend_epi32(__mmask16(0xAAAA), fe, _mm512_slli_epi64(fo, 32));
  return _mm512_add_epi32(_mm512_and_si512(r, _mm512_set1_epi32(0x7FFFFFFF)), _mm512_srli_epi32(r, 31));
}

struct Block16 {
  __m512i v[2];
};

NUM_TARGET_AVX512 inline Block16 first_block16(std::uint32_t s) {
  const __m512i x = _mm512_set1_epi32(int(s));
  Block16 b;
  for (int j = 0; j < 2; ++j) b.v[j] = mulmod16(x, _mm512_loadu_si512(kPowers.data() + 16 * j));
  return b;
}

NUM_TARGET_AVX512 inline void next_block16(Block16& b) {
  const __m512i a = _mm512_set1_epi32(int(kJump));
  for (int j = 0; j < 2; ++j) b.v[j] = mulmod16(b.v[j], a);
}

NUM_TARGET_AVX512 inline std::uint32_t last_state16(const Block16& b) {
  return std::uint32_t(_mm_extract_epi32(_mm512_extracti32x4_epi32(b.v[1], 3), 3));
}

NUM_TARGET_AVX512 inline __m512 to_uniform16(__m512i s) {
  const __m512d inv = _mm512_set1_pd(detail::kInverseModulus);
  const __m256 lo = _mm512_cvtpd_ps(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(s)), inv));
  const __m256 hi = _mm512_cvtpd_ps(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(s, 1)), inv));
  const __m512 u = _mm512_castpd_ps(
      _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(lo)), _mm256_castps_pd(hi), 1));
  return _mm512_min_ps(u, _mm512_set1_ps(detail::kBelowOne));
}

#endif

}  // namespace num::lanes
