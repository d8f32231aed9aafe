#include "Tallis_RogersDistance.h"

#include <cmath>
#include <string>

#include "GESystem.h"
#include "Population.h"
#include "runtime/Stop.h"

namespace tallis {

namespace {

void check_individual(const brlib::Population& population, int i) {
  if (i < 1 || i > population.PopSize || i > population.Genotype.pop_size())
    rt::stop("*** Error in Tallis_RogersDistance : individual " + std::to_string(i) + " outside 1.." +
             std::to_string(population.PopSize));
}

// Number of the homologues (0, 1 or 2) that carry allele k.
int copies(int k, int a1, int a2) { return int(a1 == k) + int(a2 == k); }

// sum over alleles k = 1..n of (dosage_i(k) - dosage_j(k))^2 for genotypes (a1, a2) and (b1, b2).
// Only the alleles the two genotypes carry can differ; each is counted once, and an allele
// number outside 1..n, which no allele of the gene matches, adds nothing.
float squared_dosage_difference(int a1, int a2, int b1, int b2, int n) {
  const int carried[4] = {a1, a2, b1, b2};
  float d = 0.0f;
  for (int x = 0; x < 4; ++x) {
    const int k = carried[x];
    if (k < 1 || k > n) continue;
    bool seen = false;
    for (int y = 0; y < x; ++y) seen = seen || carried[y] == k;
    if (seen) continue;
    const float diff = 0.5f * float(copies(k, a1, a2) - copies(k, b1, b2));
    d += diff * diff;
  }
  return d;
}

}  // namespace

float TALLIS_ROGERSDISTANCE(const brlib::Population& population, int i, int j) {
  const brlib::GESystem& ge = brlib::ge_system();
  const int num_genes = ge.NumGenes;
  if (num_genes <= 0) return 0.0f;
  check_individual(population, i);
  check_individual(population, j);
  if (population.Genotype.num_genes() < num_genes)
    rt::stop("*** Error in Tallis_RogersDistance : population holds fewer genes than the G-E system");
  const auto i1 = population.Genotype.homologue(i, 1), i2 = population.Genotype.homologue(i, 2);
  const auto j1 = population.Genotype.homologue(j, 1), j2 = population.Genotype.homologue(j, 2);
  float total = 0.0f;
  for (int g = 1; g <= num_genes; ++g) {
    const float d = squared_dosage_difference(i1(g), i2(g), j1(g), j2(g), ge.Genes(g).NumAlleles);
    total += std::sqrt(0.5f * d);
  }
  return total / float(num_genes);
}

}  // namespace tallis
