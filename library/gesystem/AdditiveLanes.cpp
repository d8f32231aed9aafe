#include "AdditiveLanes.h"

#include <algorithm>

#include "numerics/RandomLanes.h"

namespace brlib::additive_lanes {

void GeneSet::assign(const std::vector<int>& genes, int num_tables) {
  genes_ = genes;
  passes_.clear();
  offset_.resize(genes.size());
  for (std::size_t start = 0; start < genes.size(); start += kGeneChunk) {
    const std::size_t m = std::min(kGeneChunk, genes.size() - start);
    const auto [lo, hi] = std::minmax_element(genes.begin() + std::ptrdiff_t(start),
                                              genes.begin() + std::ptrdiff_t(start + m));
    const std::size_t span = std::size_t(*hi - *lo) + 1;
    const bool dense = span <= kSpanLimit;
    for (std::size_t e = start; e < start + m; ++e)
      offset_[e] = std::uint16_t(dense ? std::size_t(genes[e] - *lo) : e - start);
    passes_.push_back({start, m, dense, dense ? std::size_t(*lo) : 0, dense ? span : m});
  }
  per_table_ = 4 * genes.size();
  table_.assign(per_table_ * std::size_t(num_tables < 0 ? 0 : num_tables), 0.0f);
}

void GeneSet::set_values(int t, std::size_t e, const float* three) {
  std::copy(three, three + 3, table_.begin() + std::ptrdiff_t(std::size_t(t) * per_table_ + 4 * e));
}

namespace {

// A group is two halves of eight lanes, one vector each.
constexpr int kHalf = 8;
constexpr std::size_t kSpanLimit = GeneSet::kSpanLimit;

// The classes (0, 1, 2) of a group over one pass's width, gene-major within each half:
// block[h * kHalf * kSpanLimit + kHalf * j + b] for individual kHalf * h + b.
std::vector<std::uint8_t>& class_block() {
  static std::vector<std::uint8_t> v(kGroup * kSpanLimit);
  return v;
}
// The same classes individual-major, as they are read from the homologues: one row of
// kSpanLimit per individual.
std::vector<std::uint8_t>& class_rows() {
  static std::vector<std::uint8_t> v(kGroup * kSpanLimit);
  return v;
}
inline std::size_t block_offset(int b, std::size_t j) {
  return std::size_t(b / kHalf) * kHalf * kSpanLimit + kHalf * j + std::size_t(b % kHalf);
}

void transpose_portable(const std::uint8_t* rows, std::size_t width, std::uint8_t* block) {
  for (int b = 0; b < kGroup; ++b)
    for (std::size_t j = 0; j < width; ++j) block[block_offset(b, j)] = rows[std::size_t(b) * kSpanLimit + j];
}

// The environment-type tables that the lanes of one slot use: the first lane's type at 0, each
// other type with the lanes that take it.
struct SlotTables {
  int count = 0;
  const float* table[kGroup];
  std::uint16_t lanes[kGroup];  // bit b: lane b takes table k
};

// sums[b] += the class values of lane b over the pass's m genes in order, gene e's classes at
// offset[e] of the block.
void accumulate_portable(const SlotTables& slot, const std::uint8_t* block, const std::uint16_t* offset,
                         std::size_t m, float* sums) {
  const float* lane_table[kGroup];
  std::fill(lane_table, lane_table + kGroup, slot.table[0]);
  for (int k = 1; k < slot.count; ++k)
    for (int b = 0; b < kGroup; ++b)
      if (slot.lanes[k] >> b & 1u) lane_table[b] = slot.table[k];
  float sum[kGroup];
  for (int b = 0; b < kGroup; ++b) sum[b] = sums[b];
  for (std::size_t e = 0; e < m; ++e)
    for (int b = 0; b < kGroup; ++b) sum[b] += lane_table[b][4 * e + block[block_offset(b, offset[e])]];
  for (int b = 0; b < kGroup; ++b) sums[b] = sum[b];
}

#if NUM_HAVE_X86_LANES

// Eight rows of 16 classes (kSpanLimit apart) into 16 genes of eight lanes, gene-major: bytes,
// then pairs, then quadruples interleaved.
NUM_TARGET_AVX2 inline void transpose_8x16(const std::uint8_t* rows, std::uint8_t* out) {
  __m128i r[8], a[8], c[8];
  for (int b = 0; b < 8; ++b)
    r[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + std::size_t(b) * kSpanLimit));
  for (int k = 0; k < 4; ++k) {
    a[2 * k] = _mm_unpacklo_epi8(r[2 * k], r[2 * k + 1]);      // lanes 2k, 2k+1 of genes 0-7
    a[2 * k + 1] = _mm_unpackhi_epi8(r[2 * k], r[2 * k + 1]);  // ... of genes 8-15
  }
  for (int k = 0; k < 2; ++k)
    for (int hi = 0; hi < 2; ++hi) {
      const __m128i x = a[4 * k + hi], y = a[4 * k + 2 + hi];  // lanes 4k..4k+3
      c[4 * k + 2 * hi] = _mm_unpacklo_epi16(x, y);
      c[4 * k + 2 * hi + 1] = _mm_unpackhi_epi16(x, y);
    }
  // c[q] (q < 4): lanes 0-3 of genes 4q..4q+3; c[4 + q]: lanes 4-7 of the same genes.
  for (int q = 0; q < 4; ++q) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * q), _mm_unpacklo_epi32(c[q], c[4 + q]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * q + 16), _mm_unpackhi_epi32(c[q], c[4 + q]));
  }
}

NUM_TARGET_AVX2 void transpose_avx2(const std::uint8_t* rows, std::size_t width, std::uint8_t* block) {
  for (int h = 0; h < kGroup / kHalf; ++h)
    for (std::size_t j = 0; j < width; j += 16)
      transpose_8x16(rows + std::size_t(h) * kHalf * kSpanLimit + j,
                     block + std::size_t(h) * kHalf * kSpanLimit + kHalf * j);
}

// The class values of eight lanes at gene e: each lane's class picks from the gene's four
// values, a table per environment type blended in by its lanes.
NUM_TARGET_AVX2 inline __m256 lane_values(const SlotTables& slot, const __m256i (&mask)[2 * kGroup], int half,
                                          const __m256i classes, std::size_t e) {
  __m256 v = _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(slot.table[0] + 4 * e)), classes);
  for (int k = 1; k < slot.count; ++k) {
    const __m256 w =
        _mm256_permutevar_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(slot.table[k] + 4 * e)), classes);
    v = _mm256_blendv_ps(v, w, _mm256_castsi256_ps(mask[2 * k + half]));
  }
  return v;
}

NUM_TARGET_AVX2 void accumulate_avx2(const SlotTables& slot, const std::uint8_t* block, const std::uint16_t* offset,
                                     std::size_t m, float* sums) {
  __m256i mask[2 * kGroup];  // [2k + half]: all ones in the lanes of the half that take table k
  const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (int k = 0; k < slot.count; ++k)
    for (int h = 0; h < 2; ++h) {
      const __m256i lanes = _mm256_set1_epi32(int(slot.lanes[k] >> (kHalf * h) & 0xFFu));
      mask[2 * k + h] = _mm256_cmpeq_epi32(_mm256_and_si256(lanes, bit), bit);
    }
  const std::uint8_t* second = block + kHalf * kSpanLimit;
  __m256 s0 = _mm256_loadu_ps(sums), s1 = _mm256_loadu_ps(sums + kHalf);
  for (std::size_t e = 0; e < m; ++e) {
    const std::size_t j = kHalf * std::size_t(offset[e]);
    const __m256i c0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + j)));
    const __m256i c1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(second + j)));
    s0 = _mm256_add_ps(s0, lane_values(slot, mask, 0, c0, e));
    s1 = _mm256_add_ps(s1, lane_values(slot, mask, 1, c1, e));
  }
  _mm256_storeu_ps(sums, s0);
  _mm256_storeu_ps(sums + kHalf, s1);
}

#endif

bool vector_lanes() {
#if NUM_HAVE_X86_LANES
  return num::stream_path() != num::StreamPath::Portable;
#else
  return false;
#endif
}

}  // namespace

bool add_group(const Population& population, const int (&member)[kGroup], const GeneSet& genes, int num_slots,
               const int* table_of, float* sums) {
  const std::vector<int>& gene = genes.genes();
  const std::int8_t* h[kGroup];
  for (int b = 0; b < kGroup; ++b) h[b] = population.Genotype.homologue(member[b], 1).data();
  const std::size_t second = std::size_t(population.Genotype.num_genes());
  const bool vector = vector_lanes();
  std::uint8_t* rows = class_rows().data();
  std::uint8_t* block = class_block().data();

  for (const GeneSet::Pass& pass : genes.passes()) {
    // Alleles 1 and 2 as 0 and 1, their sum the class; any other allele leaves a bit above the
    // lowest.
    const std::size_t width = pass.width, padded = (width + 15) / 16 * 16;
    std::uint8_t seen = 0;
    for (int b = 0; b < kGroup; ++b) {
      std::uint8_t* __restrict c = rows + std::size_t(b) * kSpanLimit;
      if (pass.dense) {
        const std::int8_t* __restrict h1 = h[b] + pass.lo;
        const std::int8_t* __restrict h2 = h1 + second;
        for (std::size_t j = 0; j < width; ++j) {
          const std::uint8_t a1 = std::uint8_t(h1[j] - 1), a2 = std::uint8_t(h2[j] - 1);
          seen |= std::uint8_t(a1 | a2);
          c[j] = std::uint8_t(a1 + a2);
        }
      } else {
        for (std::size_t j = 0; j < width; ++j) {
          const std::size_t g = std::size_t(gene[pass.start + j]);
          const std::uint8_t a1 = std::uint8_t(h[b][g] - 1), a2 = std::uint8_t(h[b][second + g] - 1);
          seen |= std::uint8_t(a1 | a2);
          c[j] = std::uint8_t(a1 + a2);
        }
      }
      // The vector transpose takes whole runs of 16 genes.
      std::fill(c + width, c + padded, std::uint8_t(0));
    }
    // Another allele in a dense pass may lie between the set's genes: only its own genes count.
    if ((seen & ~1u) != 0) {
      std::uint8_t bad = 0;
      for (int b = 0; b < kGroup; ++b)
        for (std::size_t e = pass.start; e < pass.start + pass.m; ++e) {
          const std::size_t g = std::size_t(gene[e]);
          bad |= std::uint8_t(std::uint8_t(h[b][g] - 1) | std::uint8_t(h[b][second + g] - 1));
        }
      if ((bad & ~1u) != 0) return false;
    }
#if NUM_HAVE_X86_LANES
    if (vector)
      transpose_avx2(rows, padded, block);
    else
#endif
      transpose_portable(rows, width, block);

    const std::uint16_t* offset = genes.offsets(pass);
    for (int s = 0; s < num_slots; ++s) {
      SlotTables slot;
      for (int b = 0; b < kGroup; ++b) {
        const float* table = genes.table(table_of[std::size_t(s) * kGroup + std::size_t(b)], pass.start);
        int k = 0;
        while (k < slot.count && slot.table[k] != table) ++k;
        if (k == slot.count) {
          slot.table[k] = table;
          slot.lanes[k] = 0;
          ++slot.count;
        }
        slot.lanes[k] = std::uint16_t(slot.lanes[k] | 1u << b);
      }
      float* sum = sums + std::size_t(s) * kGroup;
#if NUM_HAVE_X86_LANES
      if (vector)
        accumulate_avx2(slot, block, offset, pass.m, sum);
      else
#endif
        accumulate_portable(slot, block, offset, pass.m, sum);
    }
  }
  return true;
}

}  // namespace brlib::additive_lanes
