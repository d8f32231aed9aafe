#include "Brlibm_CreatePopulationGF.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

// The codes of GeneFrequencyRecord.
enum class AlleleOrder : std::int32_t { Normal = 1, InterestFirst = 2, BackgroundFirst = 3 };
enum class Sampling : std::int32_t { Exact = 1, Sampled = 2 };
enum class Zygosity : std::int32_t { Both = 1, HomozygotesOnly = 2 };
enum class Phase : std::int32_t { Coupling = 1, Repulsion = 2 };

// The genotype classes of a gene in class order: with heterozygotes every unordered pair
// (1,1), (1,2), ..., (n,n); homozygotes only, the pairs (a,a).
struct ClassTable {
  Array1<std::int8_t> lo, hi;
  int count = 0;
};

void make_classes(ClassTable& classes, int n, bool with_heterozygotes) {
  classes.count = with_heterozygotes ? class_count(n) : n;
  classes.lo.make(1, classes.count);
  classes.hi.make(1, classes.count);
  int c = 0;
  for (int a1 = 1; a1 <= n; ++a1) {
    if (with_heterozygotes) {
      for (int a2 = a1; a2 <= n; ++a2) {
        ++c;
        classes.lo(c) = std::int8_t(a1);
        classes.hi(c) = std::int8_t(a2);
      }
    } else {
      ++c;
      classes.lo(c) = std::int8_t(a1);
      classes.hi(c) = std::int8_t(a1);
    }
  }
}

// Whether the two given frequencies of a two-allele gene stand in reverse allele order.
bool reversed_order(const GeneFrequencyRecord& record, const Gene& gene) {
  switch (static_cast<AlleleOrder>(record.AlleleOrderType)) {
    case AlleleOrder::InterestFirst:
      return gene.AlleleOfInterest == 2;
    case AlleleOrder::BackgroundFirst: {
      const int background = gene.BackgroundAllele != 0 ? gene.BackgroundAllele : gene.AlleleOfInterest;
      return background == 2;
    }
    case AlleleOrder::Normal:
      break;
  }
  return false;
}

// Work space of part 1, made once per call for N individuals.
struct Work {
  Array1<int> perm;       // (1:N)
  Array1<int> swap;       // (1:N) 1 keep, 2 exchange the homologues
  Array1<float> u;        // (1:N)
  Array1<std::int8_t> a1, a2;  // (1:N) alleles of the layout before the shuffle
  ClassTable classes;
  Array1<long long> counts;  // per class
  Array1<float> cumulative;  // per class
};

// Writes allele pair (x, y) of gene g of individual i, exchanged when the draw says 2.
inline void put(GenotypeTable& genotype, int i, int g, std::int8_t x, std::int8_t y, int exchange) {
  if (exchange == 2) std::swap(x, y);
  genotype(i, g, 1) = x;
  genotype(i, g, 2) = y;
}

void exact_gene(Population& population, int g, const Array1<float>& f, int n, bool both, Work& w) {
  const int size = population.PopSize;
  make_classes(w.classes, n, both);
  const int nc = w.classes.count;
  w.counts.make(1, nc);
  for (int c = 1; c <= nc; ++c) {
    const int x = w.classes.lo(c), y = w.classes.hi(c);
    double expected;
    if (!both)
      expected = double(size) * double(f(x));
    else if (x == y)
      expected = double(size) * double(f(x)) * double(f(y));
    else
      expected = double(size) * double(f(x)) * double(f(y)) * 2.0;
    // Bounded so that no frequency, however wrong, overflows the count (NaN counts as none).
    double shifted = expected + 0.0001;
    if (!(shifted > -1e9)) shifted = -1e9;
    if (shifted > 1e9) shifted = 1e9;
    w.counts(c) = (long long)std::floor(shifted);
  }
  // Blocks in class order; frequencies a little above 1 can give more than N, cut at N.
  int next = 1;
  for (int c = 1; c <= nc && next <= size; ++c) {
    for (long long k = 0; k < w.counts(c) && next <= size; ++k, ++next) {
      w.a1(next) = w.classes.lo(c);
      w.a2(next) = w.classes.hi(c);
    }
  }
  // The rest goes to the first class with the largest count.
  if (next <= size) {
    int largest = 1;
    for (int c = 2; c <= nc; ++c)
      if (w.counts(c) > w.counts(largest)) largest = c;
    for (; next <= size; ++next) {
      w.a1(next) = w.classes.lo(largest);
      w.a2(next) = w.classes.hi(largest);
    }
  }
  num::RNPER(size, w.perm.data());
  num::RNUND(size, 2, w.swap.data());
  for (int i = 1; i <= size; ++i) {
    const int from = w.perm(i);
    put(population.Genotype, i, g, w.a1(from), w.a2(from), w.swap(i));
  }
}

void sampled_gene(Population& population, int g, const Array1<float>& f, int n, bool both, Work& w) {
  const int size = population.PopSize;
  make_classes(w.classes, n, both);
  const int nc = w.classes.count;
  w.cumulative.make(1, nc);
  // Class probabilities as 32-bit reals (the product of two floats and the doubling are exact
  // in double, so one rounding gives the float product), then their running sums in float.
  bool ascending = true;
  float sum = 0.0f;
  for (int c = 1; c <= nc; ++c) {
    const int x = w.classes.lo(c), y = w.classes.hi(c);
    float p;
    if (!both)
      p = f(x);
    else if (x == y)
      p = float(double(f(x)) * double(f(y)));
    else
      p = float(double(f(x)) * double(f(y)) * 2.0);
    const float before = sum;
    sum = c == 1 ? p : sum + p;
    // A falling or NaN sum leaves the binary search without a sorted range: count instead.
    if (c > 1 && !(sum >= before)) ascending = false;
    w.cumulative(c) = sum;
  }
  num::RNUN(size, w.u.data());
  num::RNUND(size, 2, w.swap.data());
  const float* k_first = w.cumulative.data();
  const float* k_last = k_first + nc;
  for (int i = 1; i <= size; ++i) {
    const float u = w.u(i);
    // Class = 1 + the number of cumulative sums at or below u (an equal one sends it on).
    int c;
    if (ascending) {
      c = 1 + int(std::upper_bound(k_first, k_last, u) - k_first);
    } else {
      c = 1;
      for (int j = 1; j <= nc; ++j)
        if (w.cumulative(j) <= u) ++c;
    }
    // A deviate above the last sum (probabilities short of 1) takes the last class.
    if (c > nc) c = nc;
    put(population.Genotype, i, g, w.classes.lo(c), w.classes.hi(c), w.swap(i));
  }
}

}  // namespace

void BRLIB_CREATEPOPULATIONGF(Population& population) {
  BRLIB_CREATEPOPULATIONGF0(population);
  BRLIB_CREATEPOPULATIONGF1(population);
  BRLIB_CREATEPOPULATIONGF2(population);
  BRLIB_CREATEPOPULATIONGF3(population);
}

void BRLIB_CREATEPOPULATIONGF0(Population& population) {
  const GESystem& ges = ge_system();
  if (!population.GeneFreq.made())
    rt::stop("*** Error in Brlib_CreatePopulationGF : Gene freq not initialised ***");
  // Tables made for fewer individuals or another G-E system would be written out of bounds.
  bool fits = population.Genotype.made() && population.Genotype.pop_size() >= population.PopSize &&
              population.Genotype.num_genes() == std::max(ges.NumGenes, 0) &&
              int(population.GeneFreq.size()) == std::max(ges.NumGenes, 0);
  for (int g = 1; fits && g <= ges.NumGenes; ++g)
    fits = population.GeneFreq(g).AlleleFreq.made() &&
           int(population.GeneFreq(g).AlleleFreq.size()) == std::max(int(ges.Genes(g).NumAlleles), 0);
  if (!fits)
    rt::stop("*** Error in Brlib_CreatePopulationGF : Population tables do not fit the g-e system ***");
  for (int g = 1; g <= ges.NumGenes; ++g) {
    const Array1<float>& freq = population.GeneFreq(g).AlleleFreq;
    double s = 0.0;
    for (int a = 1; a <= ges.Genes(g).NumAlleles; ++a) s += double(freq(a));
    if (s > double(1.001f) || s < double(0.999f))
      rt::stop("*** Error in Brlib_CreatePopulationGF : Incorrect allele frequencies ***");
  }
}

void BRLIB_CREATEPOPULATIONGF1(Population& population) {
  const GESystem& ges = ge_system();
  const int num_genes = ges.NumGenes;
  const int size = population.PopSize;

  // Working frequencies of every gene, two-allele genes in the order the codes ask for.
  Array1<Array1<float>> freqs;
  freqs.make(1, num_genes);
  for (int g = 1; g <= num_genes; ++g) {
    const GeneFrequencyRecord& record = population.GeneFreq(g);
    const Gene& gene = ges.Genes(g);
    Array1<float>& f = freqs(g);
    f.make(1, gene.NumAlleles);
    for (int a = 1; a <= gene.NumAlleles; ++a) f(a) = record.AlleleFreq(a);
    if (gene.NumAlleles == 2 && reversed_order(record, gene)) std::swap(f(1), f(2));
  }

  Work w;
  w.perm.make(1, size);
  w.swap.make(1, size);
  w.u.make(1, size);
  w.a1.make(1, size);
  w.a2.make(1, size);

  bool made_any = false;
  for (int g = 1; g <= num_genes; ++g) {
    const GeneFrequencyRecord& record = population.GeneFreq(g);
    const int n = ges.Genes(g).NumAlleles;
    const bool both = static_cast<Zygosity>(record.ZygosityType) == Zygosity::Both;
    switch (static_cast<Sampling>(record.SamplingType)) {
      case Sampling::Exact:
        exact_gene(population, g, freqs(g), n, both, w);
        made_any = true;
        break;
      case Sampling::Sampled:
        sampled_gene(population, g, freqs(g), n, both, w);
        made_any = true;
        break;
      default:
        break;  // the gene keeps its alleles and takes no draws
    }
  }
  if (made_any && population.Parents.made()) population.Parents.fill(0);
}

void BRLIB_CREATEPOPULATIONGF2(Population& population) {
  const GESystem& ges = ge_system();
  GenotypeTable& genotype = population.Genotype;
  for (int g = 1; g <= ges.NumGenes; ++g) {
    const int q = population.GeneFreq(g).CopyGene;
    // A gene number outside the system names no gene: nothing to copy.
    if (q < 1 || q > ges.NumGenes) continue;
    if (ges.Genes(q).NumAlleles > ges.Genes(g).NumAlleles) continue;
    for (int i = 1; i <= population.PopSize; ++i) {
      genotype(i, g, 1) = genotype(i, q, 1);
      genotype(i, g, 2) = genotype(i, q, 2);
    }
  }
}

void BRLIB_CREATEPOPULATIONGF3(Population& population) {
  const GESystem& ges = ge_system();
  GenotypeTable& genotype = population.Genotype;
  for (int g = 1; g <= ges.NumGenes - 1; ++g) {
    const int ld = population.GeneFreq(g).LDType;
    if (ld != int(Phase::Coupling) && ld != int(Phase::Repulsion)) continue;
    const Phase phase = static_cast<Phase>(ld);
    for (int i = 1; i <= population.PopSize; ++i) {
      const std::int8_t next1 = genotype(i, g + 1, 1);
      const std::int8_t next2 = genotype(i, g + 1, 2);
      if (next1 == next2) continue;
      const bool same = next1 == genotype(i, g, 1);
      bool exchange = false;
      switch (phase) {
        case Phase::Coupling:
          exchange = !same;
          break;
        case Phase::Repulsion:
          exchange = same;
          break;
      }
      if (exchange) {
        genotype(i, g + 1, 1) = next2;
        genotype(i, g + 1, 2) = next1;
      }
    }
  }
}

}  // namespace brlib
