/*
 * Simulates a mating design on a population and writes per-trait statistics of genotypic and
 * phenotypic values, one line per environment type and value kind. The parents are either the
 * first NumFamilies individuals or a random draw that is mated at random MatingTimes times. Their
 * values are taken in every environment type. For each parent p, a half-sib family (p with random
 * mates) and then a full-sib family (p with one partner q) are bred into one reused family
 * population. Their values feed per-family tables and pooled progeny sums kept apart for genotypic
 * and phenotypic values. The eight statistics are computed from these tables, and the work
 * populations are closed down before return.
 */
#include "VarianceComponents.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_PhenotypeValues.h"
#include "GESystem.h"
#include "ResultFields.h"
#include "Tallis_OneVariance.h"
#include "numerics/Random.h"
#include "runtime/Clock.h"
#include "runtime/Format.h"
#include "runtime/Uniform.h"
#include "runtime/Units.h"

namespace tallis {
namespace {

using brlib::Population;
using brlib::RecordPart;

constexpr int kGenotypes = static_cast<int>(RecordPart::Genotypes);
constexpr int kValues = static_cast<int>(RecordPart::Values);

// A (count, trait, environment type) table of values, count fastest so that one trait in one
// environment type is a contiguous vector.
class ValueTable {
public:
  // Negative sizes become an empty, zero-filled table.
  void make(int count, int traits, int ets) {
    n_ = count;
    t_ = traits;
    v_.assign(std::size_t(std::max(count, 0)) * std::max(traits, 0) * std::max(ets, 0), 0.0f);
  }
  float& operator()(int i, int t, int e) { return v_[index(i, t, e)]; }
  // Returns the count values of trait t in environment type e as one span. It returns empty when
  // count ≤ 0, so index() is never asked for row 1 of an empty table.
  std::span<const float> column(int t, int e) const {
    if (n_ <= 0) return {};
    return {v_.data() + index(1, t, e), std::size_t(n_)};
  }

private:
  // All indices are 1-based. For example, with count 10 and 3 traits, (4, 2, 2) maps to (1·3 +
  // 1)·10 + 3 = 43.
  std::size_t index(int i, int t, int e) const {
    return (std::size_t(e - 1) * std::size_t(t_) + std::size_t(t - 1)) * std::size_t(n_) + std::size_t(i - 1);
  }
  std::vector<float> v_;
  int n_ = 0, t_ = 0;
};

// The per-family tables and pooled progeny sums of one kind of value (genotypic or phenotypic).
struct DesignValues {
  // parent holds one row per parent. family holds only the current family's FamilySize progeny and
  // is overwritten for every family. The other tables hold one value per family p.
  ValueTable parent, family, breeding, parent1, parent2, mid_parent, full_sib_mean;
  // These sums use the flat index (e − 1)·traits + (t − 1) and add up every progeny of every
  // family.
  std::vector<double> half_sum, half_squares, full_sum, full_squares;  // (trait, environment type)
};

void copy_genotype(const Population& from, int i, Population& to, int j) {
  for (int h = 1; h <= 2; ++h) {
    const auto a = from.Genotype.homologue(i, h);
    // The destination must already be initialised with homologues at least as long as the
    // source's.
    std::copy(a.data(), a.data() + a.size(), to.Genotype.homologue(j, h).data());
  }
}

// The value part of a work population: one slot, every trait of the G-E system.
void make_value_part(Population& p, int traits) {
  // One plot and one environment slot mean that every value is read from slot 1, and EnvSlotET(i,
  // 1) chooses the environment type for each pass.
  p.Values.NumPlots = 1;
  p.Values.NumEnvSlots = 1;
  p.Values.NumValueTraits = traits;
  brlib::BRLIB_INITIALISE(kValues, p);
}

// Genotypic and phenotypic values of every individual in every environment type, new errors each.
void evaluate(Population& p, int traits, int ets, ValueTable& g, ValueTable& ph) {
  // The whole population is evaluated once per environment type, and the values of each pass are
  // stored before the next pass overwrites them.
  for (int e = 1; e <= ets; ++e) {
    for (int t = 1; t <= traits; ++t) p.Values.ValueTraits(t) = t;
    for (int i = 1; i <= p.PopSize; ++i) p.Values.EnvSlotET(i, 1) = e;
    brlib::BRLIB_PHENOTYPEVALUES(p, 2);
    for (int i = 1; i <= p.PopSize; ++i)
      for (int t = 1; t <= traits; ++t) {
        g(i, t, e) = p.Values.GValue(i, t, 1);
        ph(i, t, e) = p.Values.PValue(i, t, 1);
      }
  }
}

}  // namespace

void VARIANCECOMPONENTS(const Population& population, int MatingTimes, int NumFamilies, int FamilySize, int model,
                        int strategy, int run, int cycle, int unit) {
  const brlib::GESystem& ges = brlib::ge_system();
  const int traits = ges.NumTraits, ets = ges.NumETs;
  const std::size_t cells = std::size_t(std::max(traits, 0)) * std::max(ets, 0);

  // 1: the parents, taken in order or drawn and mated at random.
  Population parents;
  parents.PopSize = NumFamilies;
  brlib::BRLIB_INITIALISE(kGenotypes, parents);
  if (MatingTimes == -1) {
    for (int i = 1; i <= NumFamilies; ++i) copy_genotype(population, i, parents, i);
  } else {
    std::vector<int> drawn(static_cast<std::size_t>(NumFamilies));
    // Fills drawn with NumFamilies indices of individuals in population, which become parents
    // 1..NumFamilies.
    num::RNUND(NumFamilies, population.PopSize, drawn.data());
    for (int i = 1; i <= NumFamilies; ++i) copy_genotype(population, drawn[std::size_t(i - 1)], parents, i);
    Population pool;
    pool.PopSize = NumFamilies;
    brlib::BRLIB_INITIALISE(kGenotypes, pool);
    for (int round = 1; round <= MatingTimes; ++round) {
      // Each round copies the current parents into pool and then breeds the new parents from it.
      // The copy is needed because the cross overwrites parents.
      for (int i = 1; i <= NumFamilies; ++i) copy_genotype(parents, i, pool, i);
      brlib::BRLIB_CROSSCOMMON(pool, parents, 1, std::nullopt);
    }
    brlib::BRLIB_CLOSEDOWN(kGenotypes, pool);
  }

  // 2: the parents' own values.
  std::array<DesignValues, 2> v;  // 0 genotypic, 1 phenotypic
  for (DesignValues& d : v) {
    d.parent.make(NumFamilies, traits, ets);
    d.family.make(FamilySize, traits, ets);
    for (ValueTable* t : {&d.breeding, &d.parent1, &d.parent2, &d.mid_parent, &d.full_sib_mean})
      t->make(NumFamilies, traits, ets);
    d.half_sum.assign(cells, 0.0);
    d.half_squares.assign(cells, 0.0);
    d.full_sum.assign(cells, 0.0);
    d.full_squares.assign(cells, 0.0);
  }
  make_value_part(parents, traits);
  evaluate(parents, traits, ets, v[0].parent, v[1].parent);
  // Only the value part is released; the parents' genotypes stay for crossing.
  brlib::BRLIB_CLOSEDOWN(kValues, parents);

  // 3-4: a half-sib and a full-sib family of every parent.
  Population family;
  family.PopSize = FamilySize;
  brlib::BRLIB_INITIALISE(kGenotypes, family);
  make_value_part(family, traits);
  std::vector<int> mates(std::size_t(std::max(FamilySize, 0)));
  // Adds one family's values of trait t in environment type e into the given pooled sums, and
  // returns that family's total.
  auto sums = [&](DesignValues& d, int t, int e, std::vector<double>& sum, std::vector<double>& squares) {
    double s = 0.0, s2 = 0.0;
    for (float x : d.family.column(t, e)) {
      s += x;
      s2 += double(x) * x;
    }
    const std::size_t k = std::size_t(e - 1) * std::size_t(traits) + std::size_t(t - 1);
    sum[k] += s;
    squares[k] += s2;
    return s;
  };
  for (int p = 1; p <= NumFamilies; ++p) {
    // The half-sib progeny share only parent p; each progeny i has its own mate, mates[i], taken
    // from the parents.
    num::RNUND(FamilySize, NumFamilies, mates.data());
    for (int i = 1; i <= FamilySize; ++i) {
      family.Parents(i, 1) = p;
      family.Parents(i, 2) = mates[std::size_t(i - 1)];
    }
    brlib::BRLIB_CROSS(parents, family, 1);
    evaluate(family, traits, ets, v[0].family, v[1].family);
    for (DesignValues& d : v)
      for (int e = 1; e <= ets; ++e)
        for (int t = 1; t <= traits; ++t) {
          const double s = sums(d, t, e, d.half_sum, d.half_squares);
          // The breeding value is twice the half-sib family mean. For example, FamilySize 4 and a
          // total of 20 give a mean of 5 and a breeding value of 10.
          d.breeding(p, t, e) = float(s * 2.0 / FamilySize);
        }

    const float u = rt::random_number();
    // For u between 0 and 1, q lies in 1..NumFamilies. For example, with NumFamilies 5 and u 0.6,
    // nint(3.4) is 3. q may equal p.
    const int q = rt::nint(1.0f + u * float(NumFamilies - 1));
    for (int i = 1; i <= FamilySize; ++i) {
      family.Parents(i, 1) = p;
      family.Parents(i, 2) = q;
    }
    // This cross overwrites the half-sib family and its values, so the breeding values must
    // already be taken.
    brlib::BRLIB_CROSS(parents, family, 1);
    evaluate(family, traits, ets, v[0].family, v[1].family);
    for (DesignValues& d : v)
      for (int e = 1; e <= ets; ++e)
        for (int t = 1; t <= traits; ++t) {
          d.parent1(p, t, e) = d.parent(p, t, e);
          d.parent2(p, t, e) = d.parent(q, t, e);
          d.mid_parent(p, t, e) = 0.5f * (d.parent1(p, t, e) + d.parent2(p, t, e));
          d.full_sib_mean(p, t, e) = float(sums(d, t, e, d.full_sum, d.full_squares) / FamilySize);
        }
  }

  // 5-7: the eight statistics of every trait, per environment type, genotypic line first.
  const double n_progeny = double(NumFamilies) * FamilySize;
  rt::Unit& out = rt::unit(unit);
  for (int e = 1; e <= ets; ++e) {
    for (int kind = 0; kind < 2; ++kind) {
      DesignValues& d = v[std::size_t(kind)];
      out.write_partial(row_start(model, strategy, run, cycle) +
                        integer_field(NumFamilies) + integer_field(FamilySize) + integer_field(MatingTimes) +
                        name_title(ges.ETs(e).ETName) + text_field(kind == 0 ? "GenoValues" : "PhenoValues"));
      for (int t = 1; t <= traits; ++t) {
        const std::size_t k = std::size_t(e - 1) * std::size_t(traits) + std::size_t(t - 1);
        // This is the variance among all progeny with divisor n. For example, sum 30, squares 120
        // and n 10 give mean 3 and variance 12 − 9 = 3.
        auto pooled = [&](double sum, double squares) {
          const double mean = sum / n_progeny;
          return float(squares / n_progeny - mean * mean);
        };
        const int n = NumFamilies;
        std::vector<float> half_means(d.breeding.column(t, e).begin(), d.breeding.column(t, e).end());
        // Halving the breeding values gives back the half-sib family means, so the seventh
        // statistic is the variance among half-sib family means.
        for (float& x : half_means) x *= 0.5f;
        // The order of the statistics is the column order of the mating-design headings.
        const std::array<float, 8> stats{
            pooled(d.half_sum[k], d.half_squares[k]),
            pooled(d.full_sum[k], d.full_squares[k]),
            ONEVARIANCE(n, d.breeding.column(t, e)),
            ONECOVARIANCE(n, d.parent1.column(t, e), n, d.full_sib_mean.column(t, e)),
            ONECOVARIANCE(n, d.parent2.column(t, e), n, d.full_sib_mean.column(t, e)),
            ONECOVARIANCE(n, d.mid_parent.column(t, e), n, d.full_sib_mean.column(t, e)),
            ONEVARIANCE(n, half_means),
            ONEVARIANCE(n, d.full_sib_mean.column(t, e)),
        };
        std::string fields;
        for (float x : stats) fields += real_field(x);
        out.write_partial(fields);
      }
      // Ends the line built from the pieces written above: one line per environment type and kind,
      // with the genotypic line first.
      out.write_line();
    }
  }

  // 8: nothing of the design outlives the call.
  brlib::BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::WholePopulation), family);
  brlib::BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::WholePopulation), parents);
}

}  // namespace tallis
