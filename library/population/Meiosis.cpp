#include "Meiosis.h"

#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "GESystem.h"
#include "numerics/Random.h"
#include "numerics/RandomLanes.h"

namespace brlib::meiosis {

namespace {

// ---------------------------------------------------------------- portable path

// Chunks of states drawn through the stream, then flips, their running parity and the pick.
// Eight genes at a time: the flips of a block are bytes 0/1 of one word; their prefix xor
// turned into 0x00/0xFF bytes picks homologue 1 or 2 byte by byte.
void gamete_portable(const std::uint32_t* threshold, const std::int8_t* first, const std::int8_t* second,
                     std::size_t n, std::int8_t* out) {
  constexpr std::size_t kChunk = 256;
  std::uint32_t states[kChunk];
  std::uint8_t flips[kChunk];
  std::uint64_t entering = 0;  // the phase entering a block, as 0 or all ones
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t m = n - start < kChunk ? n - start : kChunk;
    num::detail::draw_states(int(m), states);
    for (std::size_t i = 0; i < m; ++i) flips[i] = std::uint8_t(states[i] < threshold[start + i]);
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= m; i += 8) {
        std::uint64_t parity;
        std::memcpy(&parity, flips + i, 8);
        parity ^= parity << 8;
        parity ^= parity << 16;
        parity ^= parity << 32;
        const std::uint64_t take_second = (parity * 0xFFu) ^ entering;
        entering ^= std::uint64_t(0) - (parity >> 56);
        std::uint64_t a, b;
        std::memcpy(&a, first + start + i, 8);
        std::memcpy(&b, second + start + i, 8);
        const std::uint64_t alleles = a ^ ((a ^ b) & take_second);
        std::memcpy(out + start + i, &alleles, 8);
      }
    }
    std::uint64_t phase = entering & 1u;
    for (; i < m; ++i) {
      phase ^= flips[i];
      out[start + i] = phase ? second[start + i] : first[start + i];
    }
    entering = std::uint64_t(0) - phase;
  }
}

// The running parity of 32 flips (bit k: the phase after gene k of the block) with the phase
// entering the block (0 or all ones).
inline std::uint32_t prefix_parity(std::uint32_t flips, std::uint32_t entering) {
  flips ^= flips << 1;
  flips ^= flips << 2;
  flips ^= flips << 4;
  flips ^= flips << 8;
  flips ^= flips << 16;
  return flips ^ entering;
}

// The genes after the last whole block, one step at a time; returns the last state.
inline std::uint32_t gamete_tail(std::uint32_t s, std::uint32_t phase, const std::uint32_t* threshold,
                                 const std::int8_t* first, const std::int8_t* second, std::size_t g,
                                 std::size_t n, std::int8_t* out) {
  for (; g < n; ++g) {
    s = num::detail::advance(s);
    phase ^= std::uint32_t(s < threshold[g]);
    out[g] = phase ? second[g] : first[g];
  }
  return s;
}

#if NUM_HAVE_X86_LANES

// ---------------------------------------------------------------- AVX2: 32 genes a block

NUM_TARGET_AVX2 std::uint32_t gamete_avx2(std::uint32_t s, const std::uint32_t* threshold,
                                           const std::int8_t* first, const std::int8_t* second,
                                           std::size_t n, std::int8_t* out) {
  std::size_t g = 0;
  std::uint32_t entering = 0;
  if (n >= std::size_t(num::lanes::kBlock)) {
    // Byte k of the pick mask is bit k of the parity: each byte takes the parity byte k / 8 and
    // tests its bit k % 8.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2,
                                            2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(std::int64_t(0x8040201008040201ull));
    num::lanes::Block8 b = num::lanes::first_block8(s);
    for (;;) {
      std::uint32_t flips = 0;
      for (int j = 0; j < 4; ++j) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(threshold + g + 8 * j));
        // States and thresholds lie below 2^31, so the signed comparison is the unsigned one.
        const int below = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(t, b.v[j])));
        flips |= std::uint32_t(below) << (8 * j);
      }
      const std::uint32_t parity = prefix_parity(flips, entering);
      entering = 0u - (parity >> 31);
      __m256i pick = _mm256_shuffle_epi8(_mm256_set1_epi32(int(parity)), spread);
      pick = _mm256_cmpeq_epi8(_mm256_and_si256(pick, bit), bit);
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + g));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + g));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + g), _mm256_blendv_epi8(a, c, pick));
      g += num::lanes::kBlock;
      if (g + num::lanes::kBlock > n) break;
      num::lanes::next_block8(b);
    }
    s = num::lanes::last_state8(b);
  }
  return gamete_tail(s, entering & 1u, threshold, first, second, g, n, out);
}

// ---------------------------------------------------------------- AVX-512: 32 genes a block

NUM_TARGET_AVX512 std::uint32_t gamete_avx512(std::uint32_t s, const std::uint32_t* threshold,
                                             const std::int8_t* first, const std::int8_t* second,
                                             std::size_t n, std::int8_t* out) {
  std::size_t g = 0;
  std::uint32_t entering = 0;
  if (n >= std::size_t(num::lanes::kBlock)) {
    num::lanes::Block16 b = num::lanes::first_block16(s);
    for (;;) {
      const std::uint32_t lo = _mm512_cmplt_epu32_mask(b.v[0], _mm512_loadu_si512(threshold + g));
      const std::uint32_t hi = _mm512_cmplt_epu32_mask(b.v[1], _mm512_loadu_si512(threshold + g + 16));
      const std::uint32_t parity = prefix_parity(lo | (hi << 16), entering);
      entering = 0u - (parity >> 31);
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + g));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + g));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + g), _mm256_mask_blend_epi8(__mmask32(parity), a, c));
      g += num::lanes::kBlock;
      if (g + num::lanes::kBlock > n) break;
      num::lanes::next_block16(b);
    }
    s = num::lanes::last_state16(b);
  }
  return gamete_tail(s, entering & 1u, threshold, first, second, g, n, out);
}

#endif

}  // namespace

const std::uint32_t* thresholds(const GESystem& ge) {
  static std::vector<std::uint32_t> cached;
  static std::optional<std::uint64_t> made_at;
  const std::size_t n = ge.NumGenes > 0 ? std::size_t(ge.NumGenes) : 0;
  if (made_at != ge_system_revision() || cached.size() != n) {
    cached.resize(n);
    for (std::size_t g = 0; g < n; ++g) cached[g] = num::uniform_threshold(ge.Genes(int(g) + 1).RecombFreq);
    made_at = ge_system_revision();
  }
  return cached.data();
}

void gamete(const std::uint32_t* threshold, const std::int8_t* source, std::size_t n, std::int8_t* out) {
  if (n == 0) return;
  const std::int8_t* first = source;
  const std::int8_t* second = source + n;
  const num::StreamPath path = num::stream_path();
  if (path == num::StreamPath::Portable) {
    gamete_portable(threshold, first, second, n, out);
    return;
  }
#if NUM_HAVE_X86_LANES
  if (num::detail::stream_state == 0) num::detail::seed_from_clock();
  const std::uint32_t s = num::detail::stream_state;
  num::detail::stream_state = path == num::StreamPath::Avx512
                                  ? gamete_avx512(s, threshold, first, second, n, out)
                                  : gamete_avx2(s, threshold, first, second, n, out);
#endif
}

}  // namespace brlib::meiosis
