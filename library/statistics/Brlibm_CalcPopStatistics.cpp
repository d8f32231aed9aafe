/*
 * Computes the statistics of a population that its StatSwitch entries ask for, writing them into
 * the population's Stats record. The entry point runs part 0 first, which fills a module-wide work
 * record with genotypic values, one slot per environment type or a single TPE slot. It then runs
 * parts 1 to 6 in ascending order for each nonzero switch, and finally part 7, which releases the
 * work arrays. Parts 1, 5 and 6 read the work record and the slot indicator that part 0 left. Part
 * 5's theoretical variances read the gene frequencies that part 2 wrote earlier in the same call,
 * so the order of the parts matters.
 */
#include "Brlibm_CalcPopStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Bounded.h"
#include "Brlibm_GenotypeValues.h"
#include "Brlibm_GenotypeValuesTPE.h"
#include "Brlibm_VarianceComponentsNCII.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Errors.h"
#include "numerics/Frequency.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

// Routine name passed with every library_error message from this file.
constexpr const char* kRoutine = "Brlib_CalcPopStatistics";

// A range narrower than this has no AD values.
constexpr float kMinRange = 0.001f;
// The high bound of the value classes lies this far below the best value, so that the best
// genotype falls in the last class.
constexpr float kBestMargin = 0.00001f;

// State shared by the entry point and its parts, kept between calls rather than passed in by the
// caller.
struct ModuleData {
  PopulationValues work;    // StatWorkValues
  // WorkValueSlots value set by part 0; when part 0 returns early without making arrays, this
  // keeps the value from an earlier call.
  std::int32_t per_et = 0;  // PerETValues
  // Receive the design II output, so the population record is assigned only after
  // BRLIB_VARIANCECOMPONENTSNCII has returned.
  NCIIVector ncii_mean;     // design II results before they are copied to the population
  NCIIVector ncii_sd;
};

// Function-local static: one instance for the whole program, built on the first call.
ModuleData& module_data() {
  static ModuleData m;
  return m;
}



// Accepts any t within the made bounds of Traits; otherwise it reports a library error.
const Trait& trait_at(const GESystem& ges, int t) {
  if (!ges.Traits.made() || t < ges.Traits.lower() || t > ges.Traits.upper())
    library_error(kRoutine, "trait " + std::to_string(t) + " not in the G-E system");
  return ges.Traits(t);
}

// Unlike trait_at, this requires genes to start at 1, whatever the array's lower bound.
const Gene& gene_at(const GESystem& ges, int g) {
  if (!ges.Genes.made() || g < 1 || g > ges.Genes.upper())
    library_error(kRoutine, "gene " + std::to_string(g) + " not in the G-E system");
  return ges.Genes(g);
}

// With no individuals there is nothing to read, so the check passes; otherwise the genotype array
// needs at least num_individuals rows and num_genes genes.
void check_genotypes(const Population& pop, int num_individuals, int num_genes) {
  if (num_individuals < 1) return;
  if (!pop.Genotype.made() || pop.Genotype.pop_size() < num_individuals || pop.Genotype.num_genes() < num_genes)
    library_error(kRoutine, "population genotypes missing");
}

// ETFreq of environment types 1..E.
std::vector<double> et_frequencies(const GESystem& ges) {
  // Result is 0-based: freq[e - 1] holds the ETFreq of environment type e; it is empty when there
  // are no environment types.
  const int num_ets = ges.NumETs;
  if (num_ets > 0 && !covers(ges.ETs, num_ets)) library_error(kRoutine, "environment types missing");
  std::vector<double> freq(std::size_t(num_ets > 0 ? num_ets : 0));
  for (int e = 1; e <= num_ets; ++e) freq[std::size_t(e - 1)] = ges.ETs(e).ETFreq;
  return freq;
}

// The best and worst values of trait t in environment types 1..E and the TPE (E + 1).
void check_target_values(const GESystem& ges, int num_traits) {
  // Column E + 1 is the TPE. Example: E = 3 and 2 traits need both arrays made over traits 1..2
  // and columns starting at 1 and reaching 4.
  const int cols = ges.NumETs + 1;
  const auto ok = [&](const Array2<float>& a) {
    return a.made() && a.lower(1) <= 1 && a.upper(1) >= num_traits && a.lower(2) == 1 && a.upper(2) >= cols;
  };
  if (num_traits > 0 && (!ok(ges.BestValue) || !ok(ges.WorstValue))) library_error(kRoutine, "target values missing");
}

// Rows 1..E are environment types and row E + 1 the TPE, with two homologue entries per gene.
void check_target_genotypes(const GESystem& ges, int num_genes) {
  if (num_genes > 0 && !covers(ges.TargetGenotype, ges.NumETs + 1, num_genes, 2)) library_error(kRoutine, "target genotypes missing");
}

// The genes of a trait with their trait slots, checked against the G-E system.
struct TraitGenes {
  // gene and slot are parallel: entry k - 1 of each comes from position k of the trait's lists.
  std::vector<int> gene;  // 1..NumGenes
  std::vector<int> slot;
};

// A trait with no genes gives empty lists. Duplicate genes in TraitGenes are kept, so callers
// count them once per occurrence.
TraitGenes trait_genes(const GESystem& ges, int t) {
  const Trait& trait = trait_at(ges, t);
  const int n = trait.NumTraitGenes;
  TraitGenes list;
  if (n < 1) return list;
  if (!covers(trait.TraitGenes, n) || !covers(trait.GeneTraitSlot, n))
    library_error(kRoutine, "gene list of trait " + std::to_string(t) + " too short");
  for (int k = 1; k <= n; ++k) {
    const int g = trait.TraitGenes(k);
    if (g < 1 || g > ges.NumGenes) library_error(kRoutine, "gene " + std::to_string(g) + " of trait " + std::to_string(t) + " not in the G-E system");
    list.gene.push_back(g);
    list.slot.push_back(trait.GeneTraitSlot(k));
  }
  return list;
}

// Copies of each allele over both homologues of all individuals, count(g, a) for
// a = 1..NumAlleles(g); laid out allele by allele so that a homologue's genes count in order.
struct AlleleCounts {
  // Number of genes; it is also the row stride of count.
  int genes = 0;
  std::vector<int> alleles;  // NumAlleles per gene, index g - 1
  // Rows 0..widest, so an allele value indexes its row directly; row 0 stays 0 because alleles
  // start at 1.
  std::vector<std::int32_t> count;  // count[a * genes + g - 1]
  double copies = 0.0;       // 2 x PopSize

  // An allele outside 1..NumAlleles(g) reads as 0 copies, so lost() is true for it, and fixed() is
  // false whenever there are individuals.
  int n(int g, int a) const {
    if (a < 1 || a > alleles[std::size_t(g - 1)]) return 0;
    return count[std::size_t(a) * std::size_t(genes) + std::size_t(g - 1)];
  }
  // Share of the 2N copies. Example: N = 5 and 3 copies give 0.3.
  float p(int g, int a) const { return float(double(n(g, a)) / copies); }
  // True only when every one of the 2N copies is allele a.
  bool fixed(int g, int a) const { return double(n(g, a)) == copies; }
  bool lost(int g, int a) const { return n(g, a) == 0; }
};

// Validates every allele of both homologues of each individual, then tallies copies per gene and
// allele into one flat table.
AlleleCounts count_alleles(const GESystem& ges, const Population& pop, int num_individuals, int num_genes) {
  check_genotypes(pop, num_individuals, num_genes);
  AlleleCounts c;
  int widest = 0;
  c.genes = num_genes;
  c.alleles.resize(std::size_t(num_genes));
  // Per-gene upper limit as a byte, so the range check below can compare one byte against one
  // byte.
  std::vector<std::uint8_t> limit(static_cast<std::size_t>(num_genes));
  for (int g = 1; g <= num_genes; ++g) {
    const int n = gene_at(ges, g).NumAlleles;
    c.alleles[std::size_t(g - 1)] = n;
    limit[std::size_t(g - 1)] = std::uint8_t(n < 0 ? 0 : n);
    widest = n > widest ? n : widest;
  }
  // Sized by the largest NumAlleles of any gene; a gene with fewer alleles simply has zeros in the
  // higher rows.
  c.count.assign(std::size_t(widest + 1) * std::size_t(num_genes), 0);
  // Both homologues of every individual are counted, so frequencies divide by 2N.
  c.copies = 2.0 * double(num_individuals);
  std::int32_t* count = c.count.data();
  const std::size_t stride = std::size_t(num_genes);
  // Few alleles: one compare-and-add pass per allele, which vectorises; many: one scatter.
  const bool by_pass = widest <= 4;
  for (int i = 1; i <= num_individuals; ++i)
    for (int h = 1; h <= 2; ++h) {
      // Read as unsigned bytes, which the wrap-around range test below relies on.
      const std::uint8_t* row = reinterpret_cast<const std::uint8_t*>(pop.Genotype.homologue(i, h).data());
      std::uint8_t bad = 0;
      // In byte arithmetic, allele 0 minus 1 wraps to 255, so one unsigned compare rejects both 0
      // and anything above the gene's count. Example with 2 alleles: allele 0 gives 255, allele 3
      // gives 2, both >= 2 and rejected; allele 1 gives 0 and is accepted.
      for (std::size_t g = 0; g < stride; ++g) bad |= std::uint8_t(std::uint8_t(row[g] - 1) >= limit[g]);
      // The cheap OR pass only detects a bad value; this second scan runs only then, to name the
      // first offending gene.
      if (bad)
        for (std::size_t g = 0; g < stride; ++g)
          if (std::uint8_t(row[g] - 1) >= limit[g])
            library_error(kRoutine, "allele out of range: individual " + std::to_string(i) + ", gene " + std::to_string(g + 1));
      // Every allele has already passed the range check, so matching against 1..widest catches
      // each copy exactly once.
      if (by_pass) {
        for (int a = 1; a <= widest; ++a) {
          std::int32_t* cell = count + std::size_t(a) * stride;
          const auto allele = std::uint8_t(a);
          for (std::size_t g = 0; g < stride; ++g) cell[g] += std::int32_t(row[g] == allele);
        }
      } else {
        // The check above bounds row[g] by the gene's NumAlleles, so the row index stays within
        // 0..widest.
        for (std::size_t g = 0; g < stride; ++g) ++count[std::size_t(row[g]) * stride + g];
      }
    }
  return c;
}

// The work record holds GValue(1..N, 1..T, 1..slots) for the way `indicator` says.
bool work_covers(const PopulationValues& work, std::int32_t indicator, int n, int t, int num_ets) {
  // TPE way: one value slot per individual and trait; the per-ET way has one slot per environment
  // type. With n or t below 1 there is nothing to read, so it counts as covered.
  const int slots = indicator == std::int32_t(WorkValueSlots::TPE) ? 1 : num_ets;
  return n < 1 || t < 1 || covers(work.GValue, n, t, slots);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry point, part 0 (genotypic values) and part 7 (release).

void BRLIB_CALCPOPSTATISTICS(Population& population) {
  // The work record and indicator persist in module data, so StatWorkValues and PerETValues can
  // inspect them afterwards.
  ModuleData& m = module_data();
  // Starts each call from an empty record, so part 0 rebuilds every array it needs.
  m.work = PopulationValues{};
  BRLIB_CALCPOPSTATISTICS0(population, m.work, m.per_et);
  // Ascending order lets part 2's gene frequencies exist before part 5 reads them for theoretical
  // variances.
  for (int k = 1; k <= 6; ++k) {
    if (population.StatSwitch(k) == 0) continue;
    switch (StatisticPart(k)) {
      case StatisticPart::Fitness: BRLIB_CALCPOPSTATISTICS1(population, m.work, m.per_et); break;
      case StatisticPart::GeneFrequencies: BRLIB_CALCPOPSTATISTICS2(population, m.work, m.per_et); break;
      case StatisticPart::Fixation: BRLIB_CALCPOPSTATISTICS3(population, m.work, m.per_et); break;
      case StatisticPart::Hamming: BRLIB_CALCPOPSTATISTICS4(population, m.work, m.per_et); break;
      case StatisticPart::Variances: BRLIB_CALCPOPSTATISTICS5(population, m.work, m.per_et); break;
      case StatisticPart::FrequencyDistributions: BRLIB_CALCPOPSTATISTICS6(population, m.work, m.per_et); break;
    }
  }
  // Exactly the calls in which part 0 made the work arrays.
  if (population.StatSwitch(1) != 0 || population.StatSwitch(5) != 0 || population.StatSwitch(6) != 0)
    BRLIB_CALCPOPSTATISTICS7(population, m.work, m.per_et);
}

// Part 0. It builds the work arrays only when fitness, variances or frequency distributions are
// requested.
void BRLIB_CALCPOPSTATISTICS0(Population& population, PopulationValues& work, std::int32_t& indicator) {
  const GESystem& ges = ge_system();
  const int fitness = population.StatSwitch(1);
  const int n = population.PopSize;
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;

  bool per_et = true;
  // Fitness levels 1 and 2 alone need only TPE values. Level 3 or higher, or any variance or
  // distribution switch, forces per-ET values.
  if (fitness < 3 && population.StatSwitch(5) == 0 && population.StatSwitch(6) == 0) {
    // Nothing requested that needs values: no arrays are made, and the indicator is left
    // unchanged.
    if (fitness < 1) return;
    // A trait without a TPE entity list (plug-ins, odd network sets) has no TPE tables.
    per_et = false;
    for (int t = 1; t <= num_traits; ++t)
      if (trait_at(ges, t).NumTPEEntities == 0) per_et = true;
  }
  // The indicator tells parts 1, 5 and 6 how many slots each individual and trait has in GValue.
  indicator = std::int32_t(per_et ? WorkValueSlots::PerET : WorkValueSlots::TPE);

  const int slots = per_et ? num_ets : 1;
  work.NumEnvSlots = slots;
  work.NumValueTraits = num_traits;
  // EnvSlotET(i, e) = e maps slots to environment types one to one; in the TPE way the single slot
  // keeps 0.
  work.EnvSlotET.make(1, n, 1, slots, 0);
  if (per_et)
    for (int i = 1; i <= n; ++i)
      for (int e = 1; e <= num_ets; ++e) work.EnvSlotET(i, e) = e;
  work.ValueTraits.make(1, num_traits, 0);
  for (int t = 1; t <= num_traits; ++t) work.ValueTraits(t) = t;
  // GValue is created zero-filled, then one of the two value routines below fills it.
  work.GValue.make(1, n, 1, num_traits, 1, slots, 0.0f);
  if (per_et)
    BRLIB_GENOTYPEVALUES(population, work);
  else
    BRLIB_GENOTYPEVALUESTPE(population, work);
}

// Part 7 releases only the arrays part 0 made; the population and indicator are left as they are.
void BRLIB_CALCPOPSTATISTICS7(Population& /*population*/, PopulationValues& work, std::int32_t& /*indicator*/) {
  work.GValue.release();
  work.ValueTraits.release();
  work.EnvSlotET.release();
}

// ---------------------------------------------------------------------------------------------
// Fitness.

void BRLIB_CALCPOPSTATISTICS1(Population& population, PopulationValues& work, std::int32_t& indicator) {
  // Levels 1 and 2 give TPE means, levels 3 and 4 add per-ET means; levels 2 and 4 add
  // per-individual values.
  const int level = population.StatSwitch(1);
  if (level < 1 || level > 4) return;
  const GESystem& ges = ge_system();
  const int n = population.PopSize;
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;
  const bool per_et_level = level >= 3;
  const bool per_et_values = indicator == std::int32_t(WorkValueSlots::PerET);
  if (n < 1 || num_traits < 1) return;
  // Per-ET levels cannot be computed from TPE-only values, so they write nothing in that case.
  if (per_et_level && !per_et_values) return;
  // Any work or result array that is too short makes the whole part return silently, leaving Stats
  // as it was.
  if (!work_covers(work, indicator, n, num_traits, num_ets)) return;

  PopulationStatistics& s = population.Stats;
  const bool individual = level == 2 || level == 4;
  if (!covers(s.TraitMean, num_traits) || !covers(s.TraitAD, num_traits)) return;
  if (individual && (!covers(s.IndTraitValue, n, num_traits) || !covers(s.IndTraitAD, n, num_traits))) return;
  if (per_et_level && (!covers(s.TraitMeanET, num_traits, num_ets) || !covers(s.TraitADET, num_traits, num_ets))) return;
  if (level == 4 && (!covers(s.IndTraitValueET, n, num_traits, num_ets) || !covers(s.IndTraitADET, n, num_traits, num_ets)))
    return;
  // BestValue and WorstValue supply the range behind every AD value below.
  check_target_values(ges, num_traits);

  const std::vector<double> freq = et_frequencies(ges);
  const int tpe = num_ets + 1;
  // Indexed 1..E + 1 to match the value columns; entry 0 is unused.
  std::vector<float> range(std::size_t(tpe + 1)), worst(std::size_t(tpe + 1));
  std::vector<double> sums(std::size_t(num_ets + 1));

  // Value of individual i for trait t in the TPE.
  const auto tpe_value = [&](int i, int t) -> float {
    if (!per_et_values) return work.GValue(i, t, 1);
    const float* g = work.GValue.run(i, t);
    double v = 0.0;
    for (int e = 0; e < num_ets; ++e) v += freq[std::size_t(e)] * double(g[e]);
    return float(v);
  };

  for (int t = 1; t <= num_traits; ++t) {
    for (int e = 1; e <= tpe; ++e) {
      range[std::size_t(e)] = ges.BestValue(t, e) - ges.WorstValue(t, e);
      worst[std::size_t(e)] = ges.WorstValue(t, e);
    }
    const float range_tpe = range[std::size_t(tpe)];
    const float worst_tpe = worst[std::size_t(tpe)];
    // AD values are written only when the TPE range is wide enough; otherwise they keep their
    // previous contents.
    const bool tpe_ok = std::fabs(range_tpe) > kMinRange;

    if (!per_et_level) {
      double sum = 0.0;
      for (int i = 1; i <= n; ++i) {
        const float v = tpe_value(i, t);
        sum += double(v);
        if (individual) {
          s.IndTraitValue(i, t) = v;
          // AD is the position between worst and best in percent. Example: worst 10, best 30,
          // value 25 gives 75.
          if (range_tpe > kMinRange) s.IndTraitAD(i, t) = (v - worst_tpe) * 100.0f / range_tpe;
        }
      }
      // Plain mean over the n individuals of their TPE values.
      s.TraitMean(t) = float(sum / double(n));
      if (tpe_ok) s.TraitAD(t) = (s.TraitMean(t) - worst_tpe) * 100.0f / range_tpe;
      continue;
    }

    bool ets_ok = true;
    // A single narrow environment type withholds per-ET AD for the whole trait.
    for (int e = 1; e <= num_ets; ++e) ets_ok = ets_ok && std::fabs(range[std::size_t(e)]) > kMinRange;

    std::fill(sums.begin(), sums.end(), 0.0);
    for (int i = 1; i <= n; ++i) {
      const float* g = work.GValue.run(i, t);
      for (int e = 0; e < num_ets; ++e) sums[std::size_t(e)] += double(g[e]);
    }
    double mean = 0.0;
    for (int e = 1; e <= num_ets; ++e) {
      s.TraitMeanET(t, e) = float(sums[std::size_t(e - 1)] / double(n));
      // The TPE mean is the ETFreq-weighted sum of the per-ET means, built without a second pass
      // over individuals.
      mean += freq[std::size_t(e - 1)] * double(s.TraitMeanET(t, e));
    }
    if (ets_ok)
      for (int e = 1; e <= num_ets; ++e)
        s.TraitADET(t, e) = (s.TraitMeanET(t, e) - worst[std::size_t(e)]) * 100.0f / range[std::size_t(e)];
    s.TraitMean(t) = float(mean);
    if (tpe_ok) s.TraitAD(t) = (s.TraitMean(t) - worst_tpe) * 100.0f / range_tpe;

    // Only level 4 stores per-ET individual values.
    if (level != 4) continue;
    for (int i = 1; i <= n; ++i) {
      const float* g = work.GValue.run(i, t);
      float* value_et = s.IndTraitValueET.run(i, t);
      for (int e = 0; e < num_ets; ++e) value_et[e] = g[e];
      if (ets_ok) {
        float* ad_et = s.IndTraitADET.run(i, t);
        for (int e = 0; e < num_ets; ++e)
          ad_et[e] = (value_et[e] - worst[std::size_t(e + 1)]) * 100.0f / range[std::size_t(e + 1)];
      }
      double v = 0.0;
      for (int e = 0; e < num_ets; ++e) v += freq[std::size_t(e)] * double(value_et[e]);
      // Each individual's TPE value is rebuilt from its stored per-ET values with the same weights
      // as the mean.
      s.IndTraitValue(i, t) = float(v);
      if (tpe_ok) s.IndTraitAD(i, t) = (s.IndTraitValue(i, t) - worst_tpe) * 100.0f / range_tpe;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Gene frequencies.

void BRLIB_CALCPOPSTATISTICS2(Population& population, PopulationValues& /*work*/, std::int32_t& /*indicator*/) {
  // Levels 1 and 2 give interest and background allele frequencies (level 2 also per trait); level
  // 3 gives all allele frequencies and PIC.
  const int level = population.StatSwitch(2);
  if (level < 1 || level > 3) return;
  const GESystem& ges = ge_system();
  const int n = population.PopSize;
  const int num_genes = ges.NumGenes;
  const int num_traits = ges.NumTraits;
  if (n < 1) return;
  PopulationStatistics& s = population.Stats;

  if (level == 3) {
    if (!covers(s.GeneAlleleStats, num_genes)) return;
    const AlleleCounts c = count_alleles(ges, population, n, num_genes);
    for (int g = 1; g <= num_genes; ++g) {
      AlleleStatRecord& rec = s.GeneAlleleStats(g);
      const int alleles = c.alleles[std::size_t(g - 1)];
      // A gene whose AlleleFreqs array is too short is skipped, keeping its old values.
      if (!covers(rec.AlleleFreqs, alleles)) continue;
      for (int a = 1; a <= alleles; ++a) rec.AlleleFreqs(a) = c.p(g, a);
      double sum = 0.0;
      // PIC = 1 − Σ p(a)² − Σ over a < b of 2 p(a)² p(b)². Example with two alleles at 0.5: 1 −
      // 0.5 − 0.125 = 0.375.
      for (int a = 1; a <= alleles; ++a) sum += double(rec.AlleleFreqs(a)) * double(rec.AlleleFreqs(a));
      for (int a = 1; a < alleles; ++a)
        for (int b = a + 1; b <= alleles; ++b) {
          const double pa = rec.AlleleFreqs(a), pb = rec.AlleleFreqs(b);
          sum += 2.0 * (pa * pa) * (pb * pb);
        }
      rec.PIC = float(1.0 - sum);
    }
    return;
  }

  if (!covers(s.InterestAlleleFreq, num_genes) || !covers(s.BackAlleleFreq, num_genes)) return;
  if (level == 2 && !covers(s.TraitInterestAlleleFreq, num_traits)) return;
  const AlleleCounts c = count_alleles(ges, population, n, num_genes);
  double sum = 0.0;
  for (int g = 1; g <= num_genes; ++g) {
    const Gene& gene = ges.Genes(g);
    // An allele of interest outside the gene's range gives frequency 0 through AlleleCounts::n.
    s.InterestAlleleFreq(g) = c.p(g, gene.AlleleOfInterest);
    s.BackAlleleFreq(g) =
        gene.BackgroundAllele == gene.AlleleOfInterest ? s.InterestAlleleFreq(g) : c.p(g, gene.BackgroundAllele);
    sum += double(s.InterestAlleleFreq(g));
  }
  // With no genes, the mean keeps its previous value.
  if (num_genes > 0) s.MeanInterestAlleleFreq = float(sum / double(num_genes));

  if (level != 2) return;
  for (int t = 1; t <= num_traits; ++t) {
    // A gene listed twice in a trait is averaged in twice.
    const TraitGenes list = trait_genes(ges, t);
    double trait_sum = 0.0;
    for (int g : list.gene) trait_sum += double(s.InterestAlleleFreq(g));
    // A trait without genes has no frequency to average: 0.
    s.TraitInterestAlleleFreq(t) = list.gene.empty() ? 0.0f : float(trait_sum / double(list.gene.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// Fixation.

void BRLIB_CALCPOPSTATISTICS3(Population& population, PopulationValues& /*work*/, std::int32_t& /*indicator*/) {
  // Any nonzero level computes the overall fixed and lost percentages for the alleles of interest.
  const int level = population.StatSwitch(3);
  if (level == 0) return;
  const GESystem& ges = ge_system();
  const int n = population.PopSize;
  const int num_genes = ges.NumGenes;
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;
  if (n < 1) return;
  PopulationStatistics& s = population.Stats;
  const AlleleCounts c = count_alleles(ges, population, n, num_genes);

  int fixed = 0, lost = 0;
  for (int g = 1; g <= num_genes; ++g) {
    const int a = ges.Genes(g).AlleleOfInterest;
    // Example: 10 genes with 3 fixed and 2 lost give FixedPercent 30 and LostPercent 20.
    if (c.fixed(g, a))
      ++fixed;
    else if (c.lost(g, a))
      ++lost;
  }
  if (num_genes > 0) {
    s.FixedPercent = 100.0f * float(fixed) / float(num_genes);
    s.LostPercent = 100.0f * float(lost) / float(num_genes);
  }

  // Levels other than 2 and 3 have no per-trait arrays: they stop at the overall percentages.
  if (level != 2 && level != 3) return;
  if (!covers(s.TraitFixedLost, num_traits, 2)) return;
  // When TraitETFixedLost is too short, level 3 quietly falls back to the per-trait figures only.
  const bool per_et = level == 3 && covers(s.TraitETFixedLost, num_traits, num_ets, 2);
  // Zeroed first, because the loop adds counts that are turned into percentages at the end.
  s.TraitFixedLost.fill(0.0f);
  if (per_et) s.TraitETFixedLost.fill(0.0f);
  for (int t = 1; t <= num_traits; ++t) {
    const TraitGenes list = trait_genes(ges, t);
    const std::size_t num_trait_genes = list.gene.size();
    for (std::size_t k = 0; k < num_trait_genes; ++k) {
      const int g = list.gene[k];
      const Gene& gene = ges.Genes(g);
      if (c.fixed(g, gene.AlleleOfInterest)) s.TraitFixedLost(t, 1) += 1.0f;
      if (c.lost(g, gene.AlleleOfInterest)) s.TraitFixedLost(t, 2) += 1.0f;
      if (!per_et) continue;
      const int slot = list.slot[k];
      const auto& interest = gene.ETAlleleOfInterest;
      // ETAlleleOfInterest(slot, e) gives the gene's allele of interest in environment type e for
      // this trait slot.
      if (!interest.made() || slot < 1 || slot > interest.upper(1) || interest.upper(2) < num_ets)
        library_error(kRoutine, "alleles of interest of gene " + std::to_string(g) + " missing");
      for (int e = 1; e <= num_ets; ++e) {
        const int a = interest(slot, e);
        if (c.fixed(g, a)) s.TraitETFixedLost(t, e, 1) += 1.0f;
        if (c.lost(g, a)) s.TraitETFixedLost(t, e, 2) += 1.0f;
      }
    }
    // A trait without genes keeps 0 percent fixed and lost.
    if (num_trait_genes == 0) continue;
    // Divides by list entries, duplicates included. Example: 4 genes with 1 fixed give 25 percent.
    const float divisor = float(num_trait_genes);
    for (int j = 1; j <= 2; ++j) s.TraitFixedLost(t, j) = s.TraitFixedLost(t, j) * 100.0f / divisor;
    if (per_et)
      for (int e = 1; e <= num_ets; ++e)
        for (int j = 1; j <= 2; ++j) s.TraitETFixedLost(t, e, j) = s.TraitETFixedLost(t, e, j) * 100.0f / divisor;
  }
}

// ---------------------------------------------------------------------------------------------
// Hamming distances.

void BRLIB_CALCPOPSTATISTICS4(Population& population, PopulationValues& /*work*/, std::int32_t& /*indicator*/) {
  // Level 1 gives overall and per-ET distances to the target genotypes, level 2 adds per-trait
  // ones, and level 3 adds per-individual ones.
  const int level = population.StatSwitch(4);
  if (level < 1 || level > 3) return;
  const GESystem& ges = ge_system();
  const int n = population.PopSize;
  const int num_genes = ges.NumGenes;
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;
  const int rows = num_ets + 1;  // target rows: environment types, then the TPE
  PopulationStatistics& s = population.Stats;
  const bool by_trait = level >= 2;
  const bool by_individual = level == 3;

  if (!covers(s.HammingET, num_ets)) return;
  if (by_trait && (!covers(s.HammingTrait, num_traits) || !covers(s.HammingTraitET, num_traits, num_ets))) return;
  if (by_individual && (!covers(s.IndHammingTPE, n) || !covers(s.IndHammingET, n, num_ets) ||
                        !covers(s.IndHammingTrait, n, num_traits) || !covers(s.IndHammingTraitET, n, num_traits, num_ets)))
    return;
  check_genotypes(population, n, num_genes);
  check_target_genotypes(ges, num_genes);

  std::vector<TraitGenes> traits;
  if (by_trait)
    for (int t = 1; t <= num_traits; ++t) traits.push_back(trait_genes(ges, t));
  // Times each gene occurs in each trait's list: a trait's distance is then a dot product over
  // all genes, which vectorises where a walk down the list would not.
  std::vector<std::uint8_t> weight(by_trait ? std::size_t(num_traits) * std::size_t(num_genes > 0 ? num_genes : 0) : 0);
  // A gene listed more than 255 times in one trait overflows its byte weight; the trait sums then
  // walk the gene lists instead.
  bool weighted = true;
  for (int t = 1; t <= int(traits.size()); ++t)
    for (int g : traits[std::size_t(t - 1)].gene) {
      std::uint8_t& w = weight[std::size_t(t - 1) * std::size_t(num_genes) + std::size_t(g - 1)];
      if (w == 255) weighted = false;
      else ++w;
    }

  // Target pairs row by row: target1[r * G + g], r = 0..E (E is the TPE row).
  const std::size_t genes = std::size_t(num_genes > 0 ? num_genes : 0);
  // Contiguous copies of the target rows, so the inner loops read both targets in step with the
  // genes.
  std::vector<std::int8_t> target1(std::size_t(rows) * genes), target2(std::size_t(rows) * genes);
  for (int r = 1; r <= rows; ++r)
    for (int g = 1; g <= num_genes; ++g) {
      target1[std::size_t(r - 1) * genes + std::size_t(g - 1)] = ges.TargetGenotype(r, g, 1);
      target2[std::size_t(r - 1) * genes + std::size_t(g - 1)] = ges.TargetGenotype(r, g, 2);
    }

  // Zeroed here because totals accumulate over individuals and are turned into percentages after
  // the loop.
  s.HammingTPE = 0.0f;
  s.HammingET.fill(0.0f);
  if (by_trait) {
    s.HammingTrait.fill(0.0f);
    s.HammingTraitET.fill(0.0f);
  }

  std::vector<std::int8_t> lo(genes), hi(genes);
  std::vector<std::uint8_t> mismatch(std::size_t(rows) * genes);  // per row and gene: 0, 1 or 2
  // Each individual has 2G alleles compared per target row.
  const float all_alleles = float(2 * num_genes);

  for (int i = 1; i <= n; ++i) {
    const std::int8_t* h1 = population.Genotype.homologue(i, 1).data();
    const std::int8_t* h2 = population.Genotype.homologue(i, 2).data();
    // The individual's alleles in ascending order, so that the phase does not matter.
    for (std::size_t g = 0; g < genes; ++g) {
      const bool swap = h2[g] < h1[g];
      lo[g] = swap ? h2[g] : h1[g];
      hi[g] = swap ? h1[g] : h2[g];
    }
    for (int r = 0; r < rows; ++r) {
      const std::int8_t* t1 = target1.data() + std::size_t(r) * genes;
      const std::int8_t* t2 = target2.data() + std::size_t(r) * genes;
      std::uint8_t* m = mismatch.data() + std::size_t(r) * genes;
      int d = 0;
      for (std::size_t g = 0; g < genes; ++g) {
        // Each gene contributes 0, 1 or 2 mismatching alleles for this row.
        m[g] = std::uint8_t((lo[g] != t1[g]) + (hi[g] != t2[g]));
        d += m[g];
      }
      // Rows 0..E − 1 are environment types and row E is the TPE.
      const bool is_tpe = r == num_ets;
      if (is_tpe)
        s.HammingTPE += float(d);
      else
        s.HammingET(r + 1) += float(d);
      if (by_individual && num_genes > 0) {
        // Example: G = 10 and 3 mismatches give 15 percent.
        const float percent = float(d) * 100.0f / all_alleles;
        if (is_tpe)
          s.IndHammingTPE(i) = percent;
        else
          s.IndHammingET(i, r + 1) = percent;
      }
    }
    if (!by_trait) continue;
    for (int t = 1; t <= num_traits; ++t) {
      const std::vector<int>& tg = traits[std::size_t(t - 1)].gene;
      // Counts duplicate genes, matching the weights used in the sum below.
      const float trait_alleles = float(2 * int(tg.size()));
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* m = mismatch.data() + std::size_t(r) * genes;
        int d = 0;
        if (weighted) {
          const std::uint8_t* w = weight.data() + std::size_t(t - 1) * genes;
          // The weighted dot product equals the sum over the list walk, since w[g] counts how
          // often gene g appears.
          for (std::size_t g = 0; g < genes; ++g) d += int(w[g]) * int(m[g]);
        } else {
          for (int g : tg) d += m[g - 1];
        }
        const bool is_tpe = r == num_ets;
        if (is_tpe)
          s.HammingTrait(t) += float(d);
        else
          s.HammingTraitET(t, r + 1) += float(d);
        if (!by_individual) continue;
        // A trait without genes is at distance 0.
        const float percent = tg.empty() ? 0.0f : float(d) * 100.0f / trait_alleles;
        if (is_tpe)
          s.IndHammingTrait(i, t) = percent;
        else
          s.IndHammingTraitET(i, t, r + 1) = percent;
      }
    }
  }

  // Formed wide: a product beyond 32 bits must not wrap.
  const std::int64_t compared = std::int64_t(n) * num_genes * 2;
  // Turns the summed mismatches into a mean percentage. Example: N = 4, G = 5 and 8 mismatches in
  // total give 8 × 100 / 40 = 20.
  if (compared > 0) {
    s.HammingTPE = s.HammingTPE * 100.0f / float(compared);
    for (int e = 1; e <= num_ets; ++e) s.HammingET(e) = s.HammingET(e) * 100.0f / float(compared);
  }
  if (!by_trait) return;
  for (int t = 1; t <= num_traits; ++t) {
    // The per-trait allele count includes duplicate genes; a trait without genes keeps its totals
    // of 0.
    const std::int64_t trait_compared = std::int64_t(n) * std::int64_t(traits[std::size_t(t - 1)].gene.size()) * 2;
    if (trait_compared <= 0) continue;
    s.HammingTrait(t) = s.HammingTrait(t) * 100.0f / float(trait_compared);
    for (int e = 1; e <= num_ets; ++e) s.HammingTraitET(t, e) = s.HammingTraitET(t, e) * 100.0f / float(trait_compared);
  }
}

// ---------------------------------------------------------------------------------------------
// Variances.

void VARIANCE(int n, int m, const float* table, float* variances) {
  // table is column by column: column j holds n values at table[j × n .. j × n + n − 1].
  for (int j = 0; j < m; ++j) {
    variances[j] = 0.0f;
    // One value has no spread; no values (n < 1) have none either.
    if (n < 2) continue;
    const float* column = table + std::size_t(j) * std::size_t(n);
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < n; ++i) {
      const double x = column[i];
      sum += x;
      squares += x * x;
    }
    // Sample variance (Σx² − (Σx)²/n)/(n − 1), summed in double. Example: 1, 2, 3 give (14 − 12)/2
    // = 1.
    variances[j] = float((squares - sum * sum / double(n)) * (1.0 / double(n - 1)));
  }
}

namespace {

// The values of StatSwitch(5); anything else computes nothing.
enum class VarianceLevel : int {
  Observed = 1,
  Theoretical = 2,
  Both = 3,
  DesignII = 4,
};

// Needs per-ET values, since it gives one variance per trait and environment type.
void observed_variances(Population& population, const PopulationValues& work, std::int32_t indicator) {
  const GESystem& ges = ge_system();
  const int n = population.PopSize;
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;
  PopulationStatistics& s = population.Stats;
  if (!covers(s.ObservedGenVar, num_traits, num_ets)) return;
  if (indicator != std::int32_t(WorkValueSlots::PerET) || !work_covers(work, indicator, n, num_traits, num_ets)) return;
  const int rows = n > 0 ? n : 0;
  std::vector<float> table(std::size_t(rows) * std::size_t(num_ets > 0 ? num_ets : 0));
  std::vector<float> result(std::size_t(num_ets > 0 ? num_ets : 0));
  for (int t = 1; t <= num_traits; ++t) {
    for (int i = 1; i <= n; ++i) {
      const float* g = work.GValue.run(i, t);
      // Transposes GValue into VARIANCE's column-per-ET layout: column e holds all individuals'
      // values in environment type e.
      for (int e = 0; e < num_ets; ++e) table[std::size_t(e) * std::size_t(rows) + std::size_t(i - 1)] = g[e];
    }
    VARIANCE(rows, num_ets, table.data(), result.data());
    for (int e = 1; e <= num_ets; ++e) s.ObservedGenVar(t, e) = result[std::size_t(e - 1)];
  }
}

// Frequency of the allele of interest of gene g, from the gene frequencies of this call; none
// when the gene-frequency level made no arrays to read.
struct InterestFrequencies {
  // Held by reference, so the Stats record must outlive this object.
  const PopulationStatistics& s;
  bool by_allele;  // gene-frequency level 3
  bool available;

  // Level 3 reads the allele of interest from the full allele table, returning 0 outside its
  // bounds; otherwise it reads InterestAlleleFreq.
  float p(const Gene& gene, int g) const {
    if (!by_allele) return s.InterestAlleleFreq(g);
    const auto& freqs = s.GeneAlleleStats(g).AlleleFreqs;
    const int a = gene.AlleleOfInterest;
    return freqs.made() && a >= freqs.lower() && a <= freqs.upper() ? freqs(a) : 0.0f;
  }
};

// Uses whatever part 2 wrote for the current StatSwitch(2) level; it is available only when that
// level's arrays cover every gene.
InterestFrequencies interest_frequencies(const Population& population, int num_genes) {
  const PopulationStatistics& s = population.Stats;
  const int level = population.StatSwitch(2);
  if (level == 3) return {s, true, covers(s.GeneAlleleStats, num_genes)};
  return {s, false, (level == 1 || level == 2) && covers(s.InterestAlleleFreq, num_genes)};
}

// Traits with networks or plug-ins, or with any gene of more than two alleles, are left at −1 by
// the caller.
bool computable(const GESystem& ges, const Trait& trait, const TraitGenes& list) {
  if (trait.NumTraitNetworks >= 1 || trait.NumTraitPlugins >= 1) return false;
  for (int g : list.gene)
    if (ges.Genes(g).NumAlleles > 2) return false;
  return true;
}

// TheoreticalVar(t, e, k): k = 1 total genetic (2 + 3), k = 2 additive 2pqα², k = 3 dominance
// (2pqd)². Heritability(t, e, 1) is additive over total, and (t, e, 2) genetic over total.
void theoretical_variances(Population& population) {
  const GESystem& ges = ge_system();
  const int num_traits = ges.NumTraits;
  const int num_ets = ges.NumETs;
  PopulationStatistics& s = population.Stats;
  if (!covers(s.TheoreticalVar, num_traits, num_ets, 3) || !covers(s.Heritability, num_traits, num_ets, 2)) return;
  // −1 marks every entry not computed below.
  s.TheoreticalVar.fill(-1.0f);
  s.Heritability.fill(-1.0f);
  const InterestFrequencies freq = interest_frequencies(population, ges.NumGenes);
  if (!freq.available) return;

  for (int t = 1; t <= num_traits; ++t) {
    const Trait& trait = trait_at(ges, t);
    const TraitGenes list = trait_genes(ges, t);
    if (!computable(ges, trait, list)) continue;
    // Only computable traits are zeroed before their per-gene sums are added.
    for (int e = 1; e <= num_ets; ++e)
      for (int k = 1; k <= 3; ++k) s.TheoreticalVar(t, e, k) = 0.0f;

    for (std::size_t k = 0; k < list.gene.size(); ++k) {
      const int g = list.gene[k];
      const int slot = list.slot[k];
      const Gene& gene = ges.Genes(g);
      // One allele: a single genotype class, no variance.
      if (gene.NumAlleles < 2) continue;
      const auto& values = gene.GenoValue;
      if (!values.made() || slot < 1 || slot > values.upper(1) || values.upper(2) < num_ets || values.upper(3) < 3)
        library_error(kRoutine, "value table of gene " + std::to_string(g) + " too small");
      const double p = freq.p(gene, g);
      // p2 is the frequency of allele 2: p itself when the allele of interest is 2, otherwise 1 −
      // p.
      const double p2 = gene.AlleleOfInterest == 2 ? p : 1.0 - p;
      const double p1 = 1.0 - p2;
      const double two_pq = 2.0 * p1 * p2;
      for (int e = 1; e <= num_ets; ++e) {
        // Genotype values of classes 11, 12 and 22 for this trait slot and environment type.
        const double g11 = values(slot, e, 1), g12 = values(slot, e, 2), g22 = values(slot, e, 3);
        // Example: g11 = 0, g12 = 6, g22 = 10 give a = 5 and d = 1; with p1 = p2 = 0.5, α = 5, 2pq
        // = 0.5, additive 12.5 and dominance 0.25.
        const double a = (g22 - g11) * 0.5;
        const double d = g12 - (g22 + g11) * 0.5;
        const double alpha = a + d * (p1 - p2);  // average effect of an allele substitution
        s.TheoreticalVar(t, e, 2) = float(double(s.TheoreticalVar(t, e, 2)) + two_pq * (alpha * alpha));
        s.TheoreticalVar(t, e, 3) = float(double(s.TheoreticalVar(t, e, 3)) + (two_pq * d) * (two_pq * d));
      }
    }

    // Without an error table the genetic totals are still set, but heritabilities stay −1.
    const bool errors = covers(trait.ErrorTable, num_ets, 1);
    for (int e = 1; e <= num_ets; ++e) {
      s.TheoreticalVar(t, e, 1) = float(double(s.TheoreticalVar(t, e, 2)) + double(s.TheoreticalVar(t, e, 3)));
      if (!errors) continue;
      // Total phenotypic variance is genetic variance plus the error variance in ErrorTable(e, 1).
      const double total = double(s.TheoreticalVar(t, e, 1)) + double(trait.ErrorTable(e, 1));
      // No variance at all: no heritability (stays -1).
      if (total == 0.0) continue;
      s.Heritability(t, e, 1) = float(double(s.TheoreticalVar(t, e, 2)) / total);
      s.Heritability(t, e, 2) = float(double(s.TheoreticalVar(t, e, 1)) / total);
    }
  }
}

}  // namespace

// Part 5 dispatches on StatSwitch(5); level 3 runs the observed variances first, then the
// theoretical ones.
void BRLIB_CALCPOPSTATISTICS5(Population& population, PopulationValues& work, std::int32_t& indicator) {
  switch (VarianceLevel(population.StatSwitch(5))) {
    case VarianceLevel::Observed:
      observed_variances(population, work, indicator);
      break;
    case VarianceLevel::Theoretical:
      theoretical_variances(population);
      break;
    case VarianceLevel::Both:
      observed_variances(population, work, indicator);
      theoretical_variances(population);
      break;
    case VarianceLevel::DesignII: {
      // The settings go as copies: the design may not change the population's record.
      PopulationStatistics& s = population.Stats;
      const int parents = s.NCIIParents, replicates = s.NCIIReplicates, trait = s.NCIITrait;
      NCIIVector& mean = module_data().ncii_mean;
      NCIIVector& sd = module_data().ncii_sd;
      BRLIB_VARIANCECOMPONENTSNCII(population, parents, replicates, trait, mean, sd);
      // The results reach the population record only after the design routine has returned.
      s.NCIIMean = mean;
      s.NCIISD = sd;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Frequency distributions.

void BRLIB_CALCPOPSTATISTICS6(Population& population, PopulationValues& work, std::int32_t& indicator) {
  // Level 1 gives the one-way table, level 2 the two-way table, and level 3 both.
  const int level = population.StatSwitch(6);
  const bool one_way = level == 1 || level == 3;
  const bool two_way = level == 2 || level == 3;
  if (!one_way && !two_way) return;
  const GESystem& ges = ge_system();
  PopulationStatistics& s = population.Stats;
  const int trait = s.FreqTrait;
  const int n = population.PopSize;
  const int num_ets = ges.NumETs;
  const int num_genes = ges.NumGenes;
  // A FreqTrait outside 1..NumTraits writes nothing.
  if (trait < 1 || trait > ges.NumTraits) return;
  if (indicator != std::int32_t(WorkValueSlots::PerET) || !work_covers(work, indicator, n, trait, num_ets)) return;
  check_target_values(ges, trait);

  // Column E + 1 holds the TPE bounds used for classing the values.
  const float worst = ges.WorstValue(trait, num_ets + 1);
  const float best = ges.BestValue(trait, num_ets + 1);
  const float high = best - kBestMargin;
  // Without individuals, or with no room between worst and best, no table can be formed.
  const bool formable = n >= 1 && high > worst;

  const std::vector<double> freq = et_frequencies(ges);
  // Each individual's TPE value is the ETFreq-weighted sum of its per-ET values, as in the fitness
  // part.
  std::vector<float> value(std::size_t(n > 0 ? n : 0));
  for (int i = 1; i <= n; ++i) {
    const float* g = work.GValue.run(i, trait);
    double v = 0.0;
    for (int e = 0; e < num_ets; ++e) v += double(g[e]) * freq[std::size_t(e)];
    value[std::size_t(i - 1)] = float(v);
  }
  // Used to rescale class marks to percent of the worst-to-best range.
  const float scale = best - worst;

  // FreqTable needs FreqClasses rows with two columns each: percent of individuals and class mark.
  if (one_way && covers(s.FreqTable, s.FreqClasses, 2)) {
    const int k = s.FreqClasses;
    bool done = false;
    if (formable) {
      std::vector<float> marks(std::size_t(k > 0 ? k : 0)), counts(std::size_t(k > 0 ? k : 0));
      // Classes individuals by TPE value between worst and high with open end classes; N1RTY
      // reports whether the call failed.
      num::OWFRQ(n, value.data(), k, int(num::FrequencyOption::OpenEnds), worst, high, 0.0f, marks.data(), counts.data());
      if (num::N1RTY() == 0) {
        for (int c = 1; c <= k; ++c) {
          // Example: worst 10, best 30 and a mark of 20 give 50.
          s.FreqTable(c, 1) = counts[std::size_t(c - 1)] * 100.0f / float(n);
          s.FreqTable(c, 2) = (marks[std::size_t(c - 1)] - worst) * 100.0f / scale;
        }
        // The first and last marks are pinned to the ends of the 0..100 scale.
        s.FreqTable(1, 2) = 0.0f;
        s.FreqTable(k, 2) = 100.0f;
        done = true;
      }
    }
    // Unformable tables and failed calls both leave an all-zero table.
    if (!done) s.FreqTable.fill(0.0f);
  }

  // kx classes of Hamming distance by ky classes of TPE value.
  const int kx = s.HamFreqClasses, ky = s.ValueFreqClasses;
  if (two_way && covers(s.TwoWayTable, kx, ky) && covers(s.HamClassMarks, kx) && covers(s.ValueClassMarks, ky)) {
    bool done = false;
    if (formable) {
      check_genotypes(population, n, num_genes);
      check_target_genotypes(ges, num_genes);
      // Homologues compared as stored: a heterozygote in the other phase than the target counts 2.
      std::vector<float> distance(static_cast<std::size_t>(n));
      for (int i = 1; i <= n; ++i) {
        const std::int8_t* h1 = population.Genotype.homologue(i, 1).data();
        const std::int8_t* h2 = population.Genotype.homologue(i, 2).data();
        int d = 0;
        for (int g = 1; g <= num_genes; ++g)
          d += (h1[g - 1] != ges.TargetGenotype(num_ets + 1, g, 1)) + (h2[g - 1] != ges.TargetGenotype(num_ets + 1, g, 2));
        distance[std::size_t(i - 1)] = float(d);
      }
      // Classes distances over 0..2G and values over worst..high, writing class marks and counts
      // straight into the population's arrays.
      num::TWFRQ(n, distance.data(), value.data(), kx, ky, int(num::FrequencyOption::OpenEnds), 0.0f, worst,
                 2.0f * float(num_genes), high, 0.0f, 0.0f, s.HamClassMarks.data(), s.ValueClassMarks.data(),
                 s.TwoWayTable.data(), int(s.TwoWayTable.extent(2)));
      if (num::N1RTY() == 0) {
        for (int x = 1; x <= kx; ++x)
          for (int y = 1; y <= ky; ++y) s.TwoWayTable(x, y) = s.TwoWayTable(x, y) * 100.0f / float(n);
        for (int y = 1; y <= ky; ++y) s.ValueClassMarks(y) = (s.ValueClassMarks(y) - worst) * 100.0f / scale;
        s.ValueClassMarks(1) = 0.0f;
        s.ValueClassMarks(ky) = 100.0f;
        done = true;
      }
    }
    // On failure, all three arrays are zeroed together, so none of them is left partly written.
    if (!done) {
      s.TwoWayTable.fill(0.0f);
      s.HamClassMarks.fill(0.0f);
      s.ValueClassMarks.fill(0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Module data.

const PopulationValues& StatWorkValues() { return module_data().work; }

// Reads the indicator from the last part 0 that set it; after a full entry-point call, part 7 has
// already released any work arrays it made.
std::int32_t PerETValues() { return module_data().per_et; }

}  // namespace brlib
