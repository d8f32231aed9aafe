#pragma once
// One population of individuals and its companion records. The caller owns every record; the
// arrays inside are made and released only through BRLIB_INITIALISE and BRLIB_CLOSEDOWN
// (Brlibm_Initialise.h, Brlibm_Closedown.h) with the part codes of RecordPart. A
// default-constructed Population is the default record: `population = Population{};` sets a
// record back to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bounded.h"
#include "Text.h"

namespace brlib {

inline constexpr int kPopNameLength = 45;
inline constexpr int kIndNameLength = 12;

// The part codes of BRLIB_INITIALISE and BRLIB_CLOSEDOWN (the codes are the interface).
enum class RecordPart : std::int32_t {
  Genotypes = 1,         // Genotype and Parents
  GeneFrequencies = 2,   // code 1, then GeneFreq
  Values = 3,            // the arrays of the value part
  MarkerScores = 4,      // MarkerScore
  Statistics = 5,        // the statistics arrays
  IndividualNames = 6,   // IndName
  WholePopulation = 7,   // release only: codes 2, 3, 4, 6, 5
  ScoreArrays = 8,       // the arrays of a ScoreRecord
  GESystemRecord = 9,    // release only: the whole G-E system
};

// The genes of one homologue of one individual, gene 1 first.
template <class T>
class HomologueView {
public:
  HomologueView(T* first, std::size_t num_genes) : p_(first), n_(num_genes) {}
  T& operator()(int gene) const { return p_[detail::offset(gene, 1, n_)]; }
  T* data() const { return p_; }
  std::size_t size() const { return n_; }

private:
  T* p_;
  std::size_t n_;
};

// The alleles of a genotype table in one block. A large block asks the system for huge pages,
// so that a table of a gigabyte costs hundreds of page faults instead of hundreds of thousands.
class AlleleBuffer {
public:
  AlleleBuffer() = default;
  explicit AlleleBuffer(std::size_t size);  // contents unset: the table clears them when it must
  AlleleBuffer(const AlleleBuffer& other);
  AlleleBuffer& operator=(const AlleleBuffer& other) {
    if (this != &other) {
      AlleleBuffer copy(other);
      swap(copy);
    }
    return *this;
  }
  AlleleBuffer(AlleleBuffer&& other) noexcept { swap(other); }
  AlleleBuffer& operator=(AlleleBuffer&& other) noexcept {
    AlleleBuffer taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~AlleleBuffer();
  void swap(AlleleBuffer& other) noexcept {
    std::swap(p_, other.p_);
    std::swap(size_, other.size_);
  }
  std::int8_t* data() const { return p_; }
  std::size_t size() const { return size_; }

private:
  void allocate(std::size_t size);
  std::int8_t* p_ = nullptr;
  std::size_t size_ = 0;
};

// Genotype(individual, gene, homologue): the allele of each individual at each gene on each
// homologue, 1-based. Stored (individual, homologue, gene) because meiosis and genotype values
// walk the genes of one homologue: homologue(i, h) gives that contiguous run, and homologue 2
// of an individual follows its homologue 1 directly.
//
// A table made again (a population refilled every generation) keeps its storage when it is
// large enough, so its pages are touched once. The new table reads as all 0 as ever: old or
// unset alleles are cleared at the first access, or never where a writer declares that it
// overwrites every individual (overwrite).
class GenotypeTable {
public:
  GenotypeTable() = default;
  GenotypeTable(const GenotypeTable&) = default;
  GenotypeTable& operator=(const GenotypeTable&) = default;
  GenotypeTable(GenotypeTable&& other) noexcept { *this = std::move(other); }
  GenotypeTable& operator=(GenotypeTable&& other) noexcept {
    if (this != &other) {
      v_ = std::move(other.v_);
      n_ind_ = other.n_ind_;
      n_genes_ = other.n_genes_;
      made_ = other.made_;
      stale_ = other.stale_;
      other.release();
    }
    return *this;
  }

  void make(int pop_size, int num_genes) {
    n_ind_ = detail::extent(1, pop_size);
    n_genes_ = detail::extent(1, num_genes);
    const std::size_t need = used();
    // Storage up to twice the need is kept; more would hold memory a shrunken population does not use.
    if (v_.size() < need || v_.size() / 2 > need) {
      v_ = AlleleBuffer();  // the old block goes before the new one comes
      v_ = AlleleBuffer(need);
    }
    stale_ = need > 0;
    made_ = true;
  }
  // Individuals 1..count stay as they are, those after them leave; the storage is kept.
  void shrink(int count) {
    n_ind_ = std::min(n_ind_, detail::extent(1, count));
  }
  void release() {
    v_ = AlleleBuffer();
    n_ind_ = n_genes_ = 0;
    made_ = stale_ = false;
  }
  bool made() const { return made_; }
  int pop_size() const { return int(n_ind_); }
  int num_genes() const { return int(n_genes_); }
  void fill(std::int8_t allele) {
    std::fill_n(v_.data(), used(), allele);
    stale_ = false;
  }
  // The caller writes every allele of individuals 1..count before it reads any: only the
  // individuals after them still need clearing.
  void overwrite(int count) {
    if (!stale_) return;
    const std::size_t keep = count < 1 ? 0 : std::min(std::size_t(count), n_ind_) * 2 * n_genes_;
    std::fill(v_.data() + keep, v_.data() + used(), std::int8_t(0));
    stale_ = false;
  }

  std::int8_t& operator()(int individual, int gene, int homologue) { return v_.data()[index(individual, gene, homologue)]; }
  std::int8_t operator()(int individual, int gene, int homologue) const {
    return v_.data()[index(individual, gene, homologue)];
  }

  HomologueView<std::int8_t> homologue(int individual, int homologue) {
    return {v_.data() + row(individual, homologue), n_genes_};
  }
  HomologueView<const std::int8_t> homologue(int individual, int homologue) const {
    return {v_.data() + row(individual, homologue), n_genes_};
  }
  // Homologue 1 of every individual from individual 1 (which must exist); homologue 2 follows it
  // at a distance of num_genes().
  StridedRows<std::int8_t> individuals() { return {v_.data() + row(1, 1), 2 * n_genes_}; }
  StridedRows<const std::int8_t> individuals() const { return {v_.data() + row(1, 1), 2 * n_genes_}; }

private:
  std::size_t used() const { return n_ind_ * 2 * n_genes_; }
  // Offset of the run (individual, homologue); stale storage is cleared first, so no access
  // sees an old allele.
  std::size_t row(int individual, int homologue) const {
    if (stale_) [[unlikely]] {
      std::fill_n(v_.data(), used(), std::int8_t(0));
      stale_ = false;
    }
    return (detail::offset(individual, 1, n_ind_) * 2 + detail::offset(homologue, 1, 2)) * n_genes_;
  }
  std::size_t index(int individual, int gene, int homologue) const {
    return row(individual, homologue) + detail::offset(gene, 1, n_genes_);
  }

  AlleleBuffer v_;  // cleared lazily, also from const accessors
  std::size_t n_ind_ = 0, n_genes_ = 0;
  bool made_ = false;
  mutable bool stale_ = false;
};

// Creation settings and allele frequencies of one gene.
struct GeneFrequencyRecord {
  std::int32_t AlleleOrderType = 2;  // 1 allele order, 2 allele of interest first, 3 background allele first
  std::int32_t SamplingType = 2;     // 1 exact genotype counts, 2 genotypes drawn
  std::int32_t ZygosityType = 1;     // 1 hetero- and homozygotes, 2 homozygotes only
  std::int32_t LDType = 1;           // 1 coupling, 2 repulsion
  std::int32_t CopyGene = 0;
  Array1<float> AlleleFreq;          // (1:NumAlleles of the gene)
};

// The value part of a population; also a work record of its own for the value operations.
struct PopulationValues {
  std::int32_t NumPlots = 0;
  std::int32_t NumEnvSlots = 1;
  std::int32_t NumValueTraits = 1;
  Array2<std::int32_t> EnvSlotET;  // (1:PopSize, 1:NumEnvSlots)
  Array1<std::int32_t> ValueTraits;  // (1:NumValueTraits)
  Array3<float> GValue;  // (1:PopSize, 1:NumValueTraits, 1:NumEnvSlots)
  Array3<float> PValue;  // as GValue
  Array2<float> MeanG;   // (1:NumValueTraits, 1:NumEnvSlots)
  Array2<float> MeanP;   // as MeanG
};

struct AlleleStatRecord {
  Array1<float> AlleleFreqs;  // (1:NumAlleles of the gene)
  float PIC = 0.0f;
};

// The statistics part: T traits, E environment types, G genes, N individuals, all from 1.
struct PopulationStatistics {
  // 1 fitness.
  Array1<float> TraitMean;          // (T)
  Array1<float> TraitAD;            // (T)
  Array2<float> IndTraitValue;      // (N, T)
  Array2<float> IndTraitAD;         // (N, T)
  Array2<float> TraitMeanET;        // (T, E)
  Array2<float> TraitADET;          // (T, E)
  Array3<float> IndTraitValueET;    // (N, T, E)
  Array3<float> IndTraitADET;       // (N, T, E)
  // 2 gene frequencies.
  float MeanInterestAlleleFreq = 0.0f;
  Array1<float> InterestAlleleFreq;       // (G)
  Array1<float> BackAlleleFreq;           // (G)
  Array1<float> TraitInterestAlleleFreq;  // (T)
  Array1<AlleleStatRecord> GeneAlleleStats;  // (G)
  // 3 fixation.
  float FixedPercent = 0.0f;
  float LostPercent = 0.0f;
  Array2<float> TraitFixedLost;     // (T, 2)
  Array3<float> TraitETFixedLost;   // (T, E, 2)
  // 4 Hamming distance.
  float HammingTPE = 0.0f;
  Array1<float> HammingET;          // (E)
  Array1<float> HammingTrait;       // (T)
  Array2<float> HammingTraitET;     // (T, E)
  Array1<float> IndHammingTPE;      // (N)
  Array2<float> IndHammingET;       // (N, E)
  Array2<float> IndHammingTrait;    // (N, T)
  Array3<float> IndHammingTraitET;  // (N, T, E)
  // 5 variances.
  Array2<float> ObservedGenVar;     // (T, E)
  Array3<float> TheoreticalVar;     // (T, E, 3) genetic, additive, dominance
  Array3<float> Heritability;       // (T, E, 2) narrow, broad
  std::int32_t NCIIParents = 25;
  std::int32_t NCIIReplicates = 10;
  std::int32_t NCIITrait = 1;
  FixedArray1<float, 1, 4> NCIIMean;
  FixedArray1<float, 1, 4> NCIISD;
  // 6 frequency distributions.
  std::int32_t FreqTrait = 1;
  std::int32_t FreqClasses = 21;
  Array2<float> FreqTable;          // (FreqClasses, 2) frequency, class mark
  std::int32_t HamFreqClasses = 20;
  std::int32_t ValueFreqClasses = 21;
  Array2<float> TwoWayTable;        // (HamFreqClasses, ValueFreqClasses)
  Array1<float> HamClassMarks;      // (HamFreqClasses)
  Array1<float> ValueClassMarks;    // (ValueFreqClasses)
};

struct Population {
  std::int32_t PopSize = 0;
  std::string PopName = blanks(kPopNameLength);
  GenotypeTable Genotype;           // code 1
  Array2<std::int32_t> Parents;     // (1:PopSize, 1:2), code 1
  Array1<std::string> IndName;      // (1:PopSize), 12 characters each, code 6
  std::int32_t PopType = 0;         // 1 alleles, 2 allele frequencies, 3 named individuals
  std::int32_t PopSeed = 0;
  Array1<GeneFrequencyRecord> GeneFreq;  // (1:NumGenes), code 2
  PopulationValues Values;          // code 3
  Array1<float> MarkerScore;        // (1:PopSize), code 4
  // Level of each statistic: 1 fitness, 2 gene frequencies, 3 fixation, 4 Hamming distance,
  // 5 variances, 6 frequency distributions; 0 not asked for.
  FixedArray1<std::int32_t, 1, 6> StatSwitch{1, 0, 0, 0, 0, 0};
  PopulationStatistics Stats;       // code 5
};

struct ScoreRecord {
  std::int32_t NumScored = 0;
  std::int32_t NumChosen = 0;
  Array1<std::int32_t> ChosenList;  // (1:NumChosen)
  Array1<float> Score;              // (1:NumScored)
  Array1<std::int32_t> ScoreIndex;  // (1:NumScored)
};

}  // namespace brlib
