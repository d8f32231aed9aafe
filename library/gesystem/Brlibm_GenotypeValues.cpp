#include "Brlibm_GenotypeValues.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Bounded.h"
#include "Brlibmp_CGLookupGenotypeValues.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "GenotypeValueSupport.h"
#include "Population.h"
#include "numerics/RandomLanes.h"

namespace brlib {

namespace {

using namespace genotype_values_support;

constexpr const char* kRoutine = "Brlib_GenotypeValues";
constexpr std::int32_t kCropGrowthLookup = 101;

// One additive gene of the trait: its value table for the trait slot, laid out (ET, class).
struct AdditiveTerm {
  const float* table;  // GenoValue(slot, 1, 1)
  int stride;          // classes per environment type in the table
  int gene;            // 0-based position in a homologue run
  unsigned alleles;    // NumAlleles
};

// Genes per pass over a group of individuals: the group's classes stay in the nearer caches.
constexpr std::size_t kGeneChunk = 1024;
// The stretch of a homologue that a pass may read whole: its genes' classes are found at their
// offsets in it (most traits' genes lie close together, often in one run).
constexpr std::size_t kSpanLimit = 4 * kGeneChunk;

// One pass: terms start..start+m-1. A dense pass reads genes lo..lo+width-1 of the homologues;
// a sparse one (genes spread wider) reads its m genes one by one (width m).
struct GenePass {
  std::size_t start, m;
  bool dense;
  std::size_t lo, width;
};

// A trait's additive genes as the G-E system stands, checked once and kept until the system
// changes, so that the many small families of a breeding cycle share them.
struct TraitGenes {
  // What the list was made from: a change of any of them makes it again.
  std::optional<std::uint64_t> revision;
  int num_ets = 0;
  int num_genes = 0;
  const Gene* gene_table = nullptr;
  const std::int32_t* gene_list = nullptr;

  std::vector<AdditiveTerm> terms;
  int highest_gene = 0;  // 1-based; every population evaluated must hold it
  bool two_alleles = false;
  std::vector<GenePass> passes;
  std::vector<std::uint16_t> offset;  // of each term's classes within its pass's width
  // Two-allele genes in one table per environment type: the three class values of gene e at
  // 4e..4e+2 (a fourth, 0, pads each gene to a vector of four), the types per_type (4 x genes)
  // apart.
  std::vector<float> table;
  std::size_t per_type = 0;
};

// Scratch kept between calls so that evaluating many small families allocates nothing; the
// operation is not re-entrant (the plug-in may call parts 1 and 2 only from inside part 3).
std::vector<float>& sum_scratch() {
  static std::vector<float> v;
  return v;
}
std::vector<int>& class_scratch() {
  static std::vector<int> v;
  return v;
}
std::vector<NetworkTerm>& network_terms() {
  static std::vector<NetworkTerm> v;
  return v;
}
std::vector<std::uint8_t>& network_applies() {
  static std::vector<std::uint8_t> v;
  return v;
}

[[noreturn]] void bad_slot(int individual, int slot) {
  library_error(kRoutine, "environment type out of range: individual " + std::to_string(individual) +
                     ", slot " + std::to_string(slot));
}

void plan_passes(TraitGenes& genes) {
  genes.passes.clear();
  genes.offset.resize(genes.terms.size());
  for (std::size_t start = 0; start < genes.terms.size(); start += kGeneChunk) {
    const std::size_t m = std::min(kGeneChunk, genes.terms.size() - start);
    int lo = genes.terms[start].gene, hi = lo;
    for (std::size_t e = start; e < start + m; ++e) {
      lo = std::min(lo, genes.terms[e].gene);
      hi = std::max(hi, genes.terms[e].gene);
    }
    const std::size_t span = std::size_t(hi - lo) + 1;
    const bool dense = span <= kSpanLimit;
    for (std::size_t e = start; e < start + m; ++e)
      genes.offset[e] = std::uint16_t(dense ? std::size_t(genes.terms[e].gene - lo) : e - start);
    genes.passes.push_back({start, m, dense, dense ? std::size_t(lo) : 0, dense ? span : m});
  }
}

void build_additive_table(TraitGenes& genes) {
  genes.per_type = 4 * genes.terms.size();
  genes.table.resize(genes.per_type * std::size_t(genes.num_ets));
  for (int et = 0; et < genes.num_ets; ++et) {
    float* out = genes.table.data() + std::size_t(et) * genes.per_type;
    for (const AdditiveTerm& term : genes.terms) {
      const float* in = term.table + std::size_t(et) * std::size_t(term.stride);
      *out++ = in[0];
      *out++ = in[1];
      *out++ = in[2];
      *out++ = 0.0f;
    }
  }
}

// The additive genes of trait `trait` (record tr), made again only when the system changed.
const TraitGenes& trait_genes(const GESystem& ges, const Trait& tr, int trait) {
  static std::vector<TraitGenes> kept;  // by trait number
  if (kept.size() <= std::size_t(trait)) kept.resize(std::size_t(trait) + 1);
  TraitGenes& genes = kept[std::size_t(trait)];
  const int num_genes = tr.NumAdditiveGenes;
  const int num_ets = ges.NumETs;
  if (genes.revision == ge_system_revision() && genes.num_ets == num_ets && genes.num_genes == num_genes &&
      genes.gene_table == ges.Genes.data() && genes.gene_list == tr.AdditiveGenes.data())
    return genes;

  genes.revision.reset();
  if (!tr.AdditiveGenes.made() || tr.AdditiveGenes.upper() < num_genes || !tr.GeneTraitSlot.made() ||
      tr.GeneTraitSlot.upper() < num_genes)
    library_error(kRoutine, "gene list of trait " + std::to_string(trait) + " too short");
  genes.terms.clear();
  genes.highest_gene = 0;
  for (int e = 1; e <= num_genes; ++e) {
    const int g = tr.AdditiveGenes(e);
    const int k = tr.GeneTraitSlot(e);
    if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper())
      library_error(kRoutine, "gene " + std::to_string(g) + " not in the G-E system or the population");
    const Gene& gene = ges.Genes(g);
    const int n = gene.NumAlleles;
    const auto& table = gene.GenoValue;
    if (n < 1 || !table.made() || k < 1 || k > table.upper(1) || table.upper(2) < num_ets ||
        table.upper(3) < class_count(n))
      library_error(kRoutine, "value table of gene " + std::to_string(g) + " too small");
    genes.terms.push_back({table.run(k, 1), int(table.extent(3)), g - 1, unsigned(n)});
    genes.highest_gene = std::max(genes.highest_gene, g);
  }
  genes.two_alleles = true;
  for (const AdditiveTerm& term : genes.terms) genes.two_alleles = genes.two_alleles && term.alleles == 2;
  plan_passes(genes);
  genes.num_ets = num_ets;
  genes.num_genes = num_genes;
  genes.gene_table = ges.Genes.data();
  genes.gene_list = tr.AdditiveGenes.data();
  if (genes.two_alleles) {
    build_additive_table(genes);
  } else {
    genes.table.clear();
    genes.per_type = 0;
  }
  genes.revision = ge_system_revision();
  return genes;
}

// Individuals evaluated together, each in its own lane: the sums of each individual and slot
// are still taken gene by gene in order, so they round exactly as one at a time. A group is two
// halves of eight, one vector each.
constexpr int kGroup = 16;
constexpr int kHalf = 8;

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
  for (int b = 0; b < 8; ++b) r[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + std::size_t(b) * kSpanLimit));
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
      transpose_8x16(rows + std::size_t(h) * kHalf * kSpanLimit + j, block + std::size_t(h) * kHalf * kSpanLimit + kHalf * j);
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

// Individuals first..first+count-1 (count <= kGroup) through the table, when all their alleles
// are 1 or 2 and all their slots name an environment type; false (nothing written) otherwise.
// A short group is padded with its last individual, whose extra sums are dropped.
bool additive_group(const Population& population, PopulationValues& values, int column, int first, int count,
                    const TraitGenes& genes, int num_slots) {
  const int num_ets = genes.num_ets;
  int member[kGroup];
  for (int b = 0; b < kGroup; ++b) member[b] = first + std::min(b, count - 1);
  auto& sums = sum_scratch();
  sums.resize(std::size_t(num_slots) * kGroup);
  for (int b = 0; b < kGroup; ++b) {
    const std::int32_t* slot_et = values.EnvSlotET.row(member[b]);
    const float* gvalue = values.GValue.run(member[b], column);
    for (int s = 0; s < num_slots; ++s) {
      if (unsigned(slot_et[s] - 1) >= unsigned(num_ets)) return false;
      sums[std::size_t(s) * kGroup + std::size_t(b)] = gvalue[s];
    }
  }
  const std::vector<AdditiveTerm>& terms = genes.terms;
  const std::int8_t* h[kGroup];
  for (int b = 0; b < kGroup; ++b) h[b] = population.Genotype.homologue(member[b], 1).data();
  const std::size_t second = std::size_t(population.Genotype.num_genes());
  const bool vector = vector_lanes();
  std::uint8_t* rows = class_rows().data();
  std::uint8_t* block = class_block().data();

  for (const GenePass& pass : genes.passes) {
    // Alleles 1 and 2 as 0 and 1, their sum the class; any other allele leaves a bit above the
    // lowest.
    const std::size_t width = pass.width, padded = (width + 15) / 16 * 16;
    const std::uint16_t* offset = genes.offset.data() + pass.start;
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
          const std::size_t gene = std::size_t(terms[pass.start + j].gene);
          const std::uint8_t a1 = std::uint8_t(h[b][gene] - 1), a2 = std::uint8_t(h[b][second + gene] - 1);
          seen |= std::uint8_t(a1 | a2);
          c[j] = std::uint8_t(a1 + a2);
        }
      }
      // The vector transpose takes whole runs of 16 genes.
      std::fill(c + width, c + padded, std::uint8_t(0));
    }
    // Another allele in a dense pass may lie between the trait's genes: only its own genes count.
    if ((seen & ~1u) != 0) {
      std::uint8_t bad = 0;
      for (int b = 0; b < kGroup; ++b)
        for (std::size_t e = pass.start; e < pass.start + pass.m; ++e) {
          const std::size_t gene = std::size_t(terms[e].gene);
          bad |= std::uint8_t(std::uint8_t(h[b][gene] - 1) | std::uint8_t(h[b][second + gene] - 1));
        }
      if ((bad & ~1u) != 0) return false;
    }
#if NUM_HAVE_X86_LANES
    if (vector)
      transpose_avx2(rows, padded, block);
    else
#endif
      transpose_portable(rows, width, block);

    for (int s = 0; s < num_slots; ++s) {
      SlotTables slot;
      for (int b = 0; b < kGroup; ++b) {
        const float* table = genes.table.data() +
                             std::size_t(values.EnvSlotET.row(member[b])[s] - 1) * genes.per_type + 4 * pass.start;
        int k = 0;
        while (k < slot.count && slot.table[k] != table) ++k;
        if (k == slot.count) {
          slot.table[k] = table;
          slot.lanes[k] = 0;
          ++slot.count;
        }
        slot.lanes[k] = std::uint16_t(slot.lanes[k] | 1u << b);
      }
      float* sum = sums.data() + std::size_t(s) * kGroup;
#if NUM_HAVE_X86_LANES
      if (vector)
        accumulate_avx2(slot, block, offset, pass.m, sum);
      else
#endif
        accumulate_portable(slot, block, offset, pass.m, sum);
    }
  }
  for (int b = 0; b < count; ++b) {
    float* gvalue = values.GValue.run(first + b, column);
    for (int s = 0; s < num_slots; ++s) gvalue[s] = sums[std::size_t(s) * kGroup + std::size_t(b)];
  }
  return true;
}

}  // namespace

void BRLIB_GENOTYPEVALUES(const Population& population, PopulationValues& values) {
  values.GValue.fill(0.0f);
  const GESystem& ges = ge_system();
  const int num_columns = values.NumValueTraits;
  if (num_columns < 1) return;
  if (!values.ValueTraits.made() || values.ValueTraits.lower() != 1 ||
      values.ValueTraits.upper() < num_columns)
    library_error(kRoutine, "value traits missing");
  for (int q = 1; q <= num_columns; ++q) {
    const int t = values.ValueTraits(q);
    const Trait& trait = trait_at(kRoutine, ges, t);
    if (trait.NumAdditiveGenes != 0) BRLIB_GENOTYPEVALUES1(population, values, t, q);
    if (trait.NumTraitNetworks != 0) BRLIB_GENOTYPEVALUES2(population, values, t, q);
    if (trait.NumTraitPlugins != 0) BRLIB_GENOTYPEVALUES3(population, values, t, q);
  }
}

void BRLIB_GENOTYPEVALUES1(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const int model = ges.AlleleModel;
  if (model != 0 && model != 1) return;
  const Trait& tr = trait_at(kRoutine, ges, trait);
  const int num_genes = tr.NumAdditiveGenes;
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  const int num_ets = ges.NumETs;
  if (num_genes < 1 || pop_size < 1 || num_slots < 1) return;
  check_population_values(kRoutine, population, values, pop_size, column, num_slots);
  const TraitGenes& genes = trait_genes(ges, tr, trait);
  if (genes.highest_gene > population.Genotype.num_genes())
    for (const AdditiveTerm& term : genes.terms) gene_at(kRoutine, ges, population, term.gene + 1);
  const std::vector<AdditiveTerm>& terms = genes.terms;
  auto& cls = class_scratch();
  cls.resize(std::size_t(num_genes));

  // Two-allele genes go through one table per environment type, a group of individuals at a
  // time (the last group padded); a group with an allele or a slot out of range goes one by one
  // below with all after it, which also reports the fault where it lies.
  int first = 1;
  if (genes.two_alleles)
    for (; first <= pop_size; first += kGroup)
      if (!additive_group(population, values, column, first, std::min(kGroup, pop_size - first + 1), genes, num_slots))
        break;

  for (int i = first; i <= pop_size; ++i) {
    const std::int8_t* h1 = population.Genotype.homologue(i, 1).data();
    const std::int8_t* h2 = population.Genotype.homologue(i, 2).data();
    // Classes (0-based) of this individual, shared by all its slots.
    for (int e = 0; e < num_genes; ++e) {
      const AdditiveTerm& term = terms[std::size_t(e)];
      const int a1 = h1[term.gene];
      const int a2 = h2[term.gene];
      if (!allele_ok(a1, term.alleles) || !allele_ok(a2, term.alleles)) bad_allele(kRoutine, i, term.gene + 1);
      cls[std::size_t(e)] = model == 0 ? genotype_class_two_alleles(a1, a2) - 1
                                       : genotype_class(a1, a2, int(term.alleles)) - 1;
    }
    const std::int32_t* slot_et = values.EnvSlotET.row(i);
    float* gvalue = values.GValue.run(i, column);
    for (int s = 0; s < num_slots; ++s) {
      const int et = slot_et[s];
      if (unsigned(et - 1) >= unsigned(num_ets)) bad_slot(i, s + 1);
      float v = gvalue[s];
      for (int e = 0; e < num_genes; ++e) {
        const AdditiveTerm& term = terms[std::size_t(e)];
        v += term.table[std::size_t(et - 1) * std::size_t(term.stride) + std::size_t(cls[std::size_t(e)])];
      }
      gvalue[s] = v;
    }
  }
}

void BRLIB_GENOTYPEVALUES2(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const Trait& tr = trait_at(kRoutine, ges, trait);
  const int num_networks = tr.NumTraitNetworks;
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  const int num_ets = ges.NumETs;
  if (num_networks < 1 || pop_size < 1 || num_slots < 1) return;
  check_population_values(kRoutine, population, values, pop_size, column, num_slots);
  if (!tr.TraitNetworks.made() || tr.TraitNetworks.upper() < num_networks)
    library_error(kRoutine, "network list of trait " + std::to_string(trait) + " too short");

  auto& applies = network_applies();
  auto& terms = network_terms();
  for (int nn = 1; nn <= num_networks; ++nn) {
    const int w = tr.TraitNetworks(nn);
    const EpistaticNetwork& net = network_at(kRoutine, ges, w);

    // The environment types in which this network acts.
    applies.assign(std::size_t(num_ets < 0 ? 1 : num_ets + 1), 0);
    bool acts = false;
    const int num_net_ets = listed(net.NetETs, net.NumNetETs);
    for (int x = 1; x <= num_net_ets; ++x) {
      const int et = net.NetETs(x);
      if (et >= 1 && et <= num_ets) applies[std::size_t(et)] = 1, acts = true;
    }
    if (!acts) continue;

    collect_network_terms(kRoutine, ges, population, net, w, terms);
    const std::int64_t num_values = net.NetValues.made() ? std::int64_t(net.NetValues.size()) : 0;
    const float* net_values = net.NetValues.data();

    for (int i = 1; i <= pop_size; ++i) {
      const std::int32_t* slot_et = values.EnvSlotET.row(i);
      float* gvalue = values.GValue.run(i, column);
      std::int64_t index = -1;  // 0-based combination index, formed at the first slot that needs it
      for (int s = 0; s < num_slots; ++s) {
        const int et = slot_et[s];
        if (unsigned(et - 1) >= unsigned(num_ets)) bad_slot(i, s + 1);
        if (!applies[std::size_t(et)]) continue;
        if (index < 0) {
          index = network_index(kRoutine, terms, population.Genotype.homologue(i, 1).data(),
                                population.Genotype.homologue(i, 2).data(), i);
          if (index < 0 || index >= num_values)
            library_error(kRoutine, "value table of network " + std::to_string(w) + " too short");
        }
        gvalue[s] += net_values[index];
      }
    }
  }
}

void BRLIB_GENOTYPEVALUES3(const Population& population, PopulationValues& values, int trait, int column) {
  const GESystem& ges = ge_system();
  const int pop_size = population.PopSize;
  const int num_slots = values.NumEnvSlots;
  if (pop_size < 1 || num_slots < 1 || !ges.Plugins.made()) return;
  check_gvalue(kRoutine, values, pop_size, column, num_slots);
  check_slots(kRoutine, values, pop_size, num_slots);  // the lookup plug-in reads every slot's type

  Array2<float> output;  // plug-in output per individual and slot, zeroed once per call
  output.make(1, pop_size, 1, num_slots, 0.0f);
  const int num_plugins = listed(ges.Plugins, ges.NumPlugins);
  for (int p = 1; p <= num_plugins; ++p) {
    const PluginModel& plugin = ges.Plugins(p);
    if (plugin.PluginTrait != trait || plugin.PluginActive == 0) continue;
    if (plugin.PluginType == kCropGrowthLookup) BRLIBP_CGLOOKUPGENOTYPEVALUES(population, output, values);
    for (int i = 1; i <= pop_size; ++i) {
      const float* out = output.row(i);
      float* gvalue = values.GValue.run(i, column);
      for (int s = 0; s < num_slots; ++s) gvalue[s] += out[s];
    }
  }
  output.release();
}

}  // namespace brlib
