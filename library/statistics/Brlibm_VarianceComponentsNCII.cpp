/*
 * Estimates variance components for one trait from a two-way mating design, repeated numReplicates
 * times, and returns the mean and standard deviation of four pooled components over the
 * replicates. The driver resets two work populations and checks that the design can answer. Part 0
 * then sizes 2n parents and n x n progeny once. Each replicate runs part 1 (draw and cross), part
 * 2 (three-way analysis of variance into the effects table) and part 3 (components added to the
 * running sums). Part 4 turns the sums into means and standard deviations, and part 5 closes both
 * populations. The parts share NCIIModuleData.
 */
#include "Brlibm_VarianceComponentsNCII.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_PhenotypeValues.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Anova.h"
#include "numerics/Random.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

constexpr const char* kRoutine = "Brlib_VarianceComponentsNCII";

// The effects table has one row per Effect; only column 1 (degrees of freedom) and column 2 (sum
// of squares) are written here, so the other columns stay zero.
constexpr int kEffectRows = 7;
constexpr int kEffectColumns = 4;
constexpr int kDegreesOfFreedom = 1;
constexpr int kSumOfSquares = 2;

// Rows of the effects table, in the order the analysis returns them.
enum class Effect : int {
  Male = 1,
  Female = 2,
  EnvReplicate = 3,
  MaleFemale = 4,
  MaleEnv = 5,
  FemaleEnv = 6,
  MaleFemaleEnv = 7,
};

// Positions in NCIIComponents.
enum class Component : int {
  Residual = 1,
  FemaleEnv = 2,
  MaleEnv = 3,
  MaleFemale = 4,
  Female = 5,
  Male = 6,
};

// The module's data: it outlives a call, but every call resets the two populations first and
// overwrites the rest before reading it.
struct NCIIModuleData {
  // Parents 1..n and n+1..2n form the two sets whose crosses make the n x n progeny.
  Population NCIIParentPop;
  Population NCIIProgenyPop;
  // Replicates per cross, set once by part 0 and read by parts 2 and 3.
  std::int32_t NCIIEnvReps = 0;
  NCIIEffectsTable NCIIEffects;
  // Holds only the latest replicate's six components, in Component order.
  FixedArray1<float, 1, 6> NCIIComponents;
};

NCIIModuleData& module_data() {
  // The function-local static is made on first use and persists across calls.
  static NCIIModuleData data;
  return data;
}


int to_int(RecordPart part) { return static_cast<int>(part); }

// 10 replicates when every frequency is a multiple of 0.1, else 100; 2 for one environment type.
std::int32_t environment_replicates() {
  const GESystem& ge = ge_system();
  // Example: frequencies 0.3 and 0.7 give x = 3 and 7, both whole, so 10 replicates; 0.25 and 0.75
  // give x = 2.5, so 100.
  std::int32_t reps = 10;
  for (int e = 1; e <= ge.NumETs; ++e) {
    const float x = 10.0f * ge.ETs(e).ETFreq;
    // The 0.001 tolerance absorbs float error in 10 x ETFreq.
    if (std::fabs(double(x) - double(std::lround(x))) >= 0.001) {
      reps = 100;
      break;
    }
  }
  // One environment type overrides the frequency test.
  if (ge.NumETs == 1) reps = 2;
  return reps;
}

double mean_square(const NCIIEffectsTable& effects, Effect row) {
  const double df = effects(int(row), kDegreesOfFreedom);
  // A zero degrees-of-freedom row, as in a table left blank, gives 0 instead of a division.
  return df > 0.0 ? double(effects(int(row), kSumOfSquares)) / df : 0.0;
}

float& component(Component c) { return module_data().NCIIComponents(int(c)); }

// The cases in which the design has no answer; checked before anything is made or drawn.
bool design_answers(const Population& source, int n, int num_replicates) {
  if (n < 2 || num_replicates < 1) return false;
  if (source.PopSize < 1 || !source.Genotype.made()) return false;
  if (ge_system().NumETs < 1) return false;
  // The replicates must split among the environment types without a negative count or an
  // overshoot.
  return ncii_env_copies(environment_replicates()).made();
}

}  // namespace

// Each type but the last gets envReps x ETFreq rounded, and the last takes the remainder, so a
// made result sums to envReps. Example: three types at 1/3 with 100 replicates give 33, 33, 34. A
// negative count or a total above envReps returns the array released, which callers test with
// made().
Array1<std::int32_t> ncii_env_copies(int envReps) {
  const GESystem& ge = ge_system();
  const int num_ets = ge.NumETs;
  Array1<std::int32_t> copies;
  if (num_ets < 1) return copies;
  copies.make(1, num_ets, 0);
  long taken = 0;
  for (int e = 1; e <= num_ets - 1; ++e) {
    copies(e) = std::int32_t(std::lround(double(envReps) * double(ge.ETs(e).ETFreq)));
    if (copies(e) < 0) {
      copies.release();
      return copies;
    }
    taken += copies(e);
  }
  if (taken > envReps) {
    copies.release();
    return copies;
  }
  copies(num_ets) = std::int32_t(envReps - taken);
  return copies;
}

void BRLIB_VARIANCECOMPONENTSNCII(const Population& population, int numParents, int numReplicates,
                                  int trait, NCIIVector& mean, NCIIVector& sd) {
  NCIIModuleData& m = module_data();
  // Clearing first leaves nothing from an earlier call in the work populations.
  m.NCIIParentPop = Population{};
  m.NCIIProgenyPop = Population{};
  // mean and sd serve as running sums for part 3, so they must start at zero.
  mean.fill(0.0f);
  sd.fill(0.0f);
  if (!design_answers(population, numParents, numReplicates)) {
    mean.fill(kNCIINoValue);
    sd.fill(kNCIINoValue);
    return;
  }

  // Runs once; every replicate refills the same populations.
  BRLIB_VARIANCECOMPONENTSNCII0(m.NCIIParentPop, m.NCIIProgenyPop, numParents, trait, m.NCIIEnvReps);
  for (int r = 1; r <= numReplicates; ++r) {
    BRLIB_VARIANCECOMPONENTSNCII1(population, m.NCIIParentPop, m.NCIIProgenyPop, numParents);
    BRLIB_VARIANCECOMPONENTSNCII2(m.NCIIProgenyPop, numParents, m.NCIIEnvReps, m.NCIIEffects);
    BRLIB_VARIANCECOMPONENTSNCII3(m.NCIIEffects, mean, sd, numParents, m.NCIIEnvReps);
  }
  BRLIB_VARIANCECOMPONENTSNCII4(mean, sd, numReplicates);
  BRLIB_VARIANCECOMPONENTSNCII5(m.NCIIParentPop, m.NCIIProgenyPop);
}

void BRLIB_VARIANCECOMPONENTSNCII0(Population& parents, Population& progeny, int n, int trait,
                                   std::int32_t& envReps) {
  const int num_ets = ge_system().NumETs;
  parents.PopSize = 2 * n;
  BRLIB_INITIALISE(to_int(RecordPart::Genotypes), parents);

  progeny.Values.NumEnvSlots = num_ets;
  progeny.Values.NumValueTraits = 1;
  progeny.PopSize = n * n;
  BRLIB_INITIALISE(to_int(RecordPart::Genotypes), progeny);
  BRLIB_INITIALISE(to_int(RecordPart::Values), progeny);
  progeny.Values.ValueTraits(1) = trait;
  // Binding slot e to environment type e makes GValue(k, 1, e) the value of cross k in type e.
  for (int k = 1; k <= progeny.PopSize; ++k)
    for (int e = 1; e <= num_ets; ++e) progeny.Values.EnvSlotET(k, e) = e;

  envReps = environment_replicates();
}

void BRLIB_VARIANCECOMPONENTSNCII1(const Population& source, Population& parents,
                                   Population& progeny, int n) {
  constexpr int kTwoParent = static_cast<int>(CrossMode::TwoParent);
  constexpr int kDoubledHaploid = static_cast<int>(CrossMode::DoubledHaploid);
  constexpr int kKeepEnvironment = 2;
  if (parents.PopSize != 2 * n || !parents.Parents.made() || progeny.PopSize != n * n ||
      !progeny.Parents.made())
    library_error(kRoutine, "work populations not made for " + std::to_string(n) + " parents");

  Array1<int> drawn;
  drawn.make(1, 2 * n);
  // Draws 2n indices into the source population.
  num::RNUND(2 * n, source.PopSize, drawn.data());
  for (int p = 1; p <= 2 * n; ++p) parents.Parents(p, 1) = drawn(p);
  // Parent p is made from source individual drawn(p) by the doubled-haploid cross.
  BRLIB_CROSS(source, parents, kDoubledHaploid);

  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      // Example: n = 3, i = 2, j = 3 gives k = 6, crossing parents 2 and 6.
      const int k = (i - 1) * n + j;
      progeny.Parents(k, 1) = i;
      progeny.Parents(k, 2) = n + j;
    }
  BRLIB_CROSS(parents, progeny, kTwoParent);
  BRLIB_PHENOTYPEVALUES(progeny, kKeepEnvironment);
}

void BRLIB_VARIANCECOMPONENTSNCII2(const Population& progeny, int n, int envReps,
                                   NCIIEffectsTable& effects) {
  const int num_ets = ge_system().NumETs;
  const Array1<std::int32_t> copies = ncii_env_copies(envReps);
  if (!copies.made())
    library_error(kRoutine, "environment-type copies do not fill " + std::to_string(envReps) + " replicates");
  const Array3<float>& g = progeny.Values.GValue;
  if (n < 1 || !g.made() || g.extent(1) < std::size_t(n) * std::size_t(n) || g.extent(3) < std::size_t(num_ets))
    library_error(kRoutine, "progeny values not made for " + std::to_string(n) + " x " + std::to_string(n) + " crosses");

  // Environment replicate fastest, then female, then male.
  Array1<float> y;
  // The copies sum to envReps, so each cross fills exactly envReps positions.
  y.make(1, n * n * envReps);
  int position = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int k = (i - 1) * n + j;
      // Example with copies 3 and 7: cross 1 fills y(1..3) with its type-1 value and y(4..10) with
      // its type-2 value, and cross 2 starts at y(11); replicates differ only by environment type.
      for (int e = 1; e <= num_ets; ++e)
        for (int c = 1; c <= copies(e); ++c) y(++position) = g(k, 1, e);
    }

  const int levels[3] = {n, n, envReps};
  // Factors male i, female j and replicate, matching the order in which y was filled.
  const std::vector<num::AnovaRow> rows = num::ANWAY(3, levels, y.data(), 3);
  y.release();

  // A table kept from an earlier replicate is reused and cleared.
  if (effects.made())
    effects.fill(0.0f);
  else
    effects.make(1, kEffectRows, 1, kEffectColumns, 0.0f);
  // The zeroed table makes every mean square 0, so this replicate adds zero components.
  if (rows.size() != std::size_t(kEffectRows)) return;  // the analysis refused and did not stop
  for (int row = 1; row <= kEffectRows; ++row) {
    effects(row, kDegreesOfFreedom) = float(rows[std::size_t(row - 1)].df);
    effects(row, kSumOfSquares) = float(rows[std::size_t(row - 1)].ss);
  }
}

void BRLIB_VARIANCECOMPONENTSNCII3(const NCIIEffectsTable& effects, NCIIVector& sums,
                                   NCIIVector& sumsOfSquares, int n, int envReps) {
  if (n < 1 || envReps < 1)
    library_error(kRoutine, "no components for " + std::to_string(n) + " parents and " + std::to_string(envReps) +
           " replicates");
  const double dn = n;
  const double r = envReps;

  // Components are solved from the mean squares top down: the three-way term gives the residual,
  // and each two-way term less the residual gives its interaction.
  component(Component::Residual) = float(mean_square(effects, Effect::MaleFemaleEnv));
  const double ve = component(Component::Residual);
  component(Component::FemaleEnv) = float((mean_square(effects, Effect::FemaleEnv) - ve) / dn);
  component(Component::MaleEnv) = float((mean_square(effects, Effect::MaleEnv) - ve) / dn);
  component(Component::MaleFemale) = float((mean_square(effects, Effect::MaleFemale) - ve) / r);
  const double vfe = component(Component::FemaleEnv);
  const double vme = component(Component::MaleEnv);
  const double vmf = component(Component::MaleFemale);
  // Example: n = 2, r = 10, Ve = 1, VMF = 1, VFE = 1 and a female mean square of 41 give (41 - 1 -
  // 10 - 2) / 20 = 1.4. Negative estimates are kept as they are.
  component(Component::Female) =
      float((mean_square(effects, Effect::Female) - ve - r * vmf - dn * vfe) / (dn * r));
  component(Component::Male) =
      float((mean_square(effects, Effect::Male) - ve - r * vmf - dn * vme) / (dn * r));

  // Four pooled components: parental (female + male), male x female, the two environment
  // interactions together, and residual.
  const double c[4] = {
      double(component(Component::Female)) + double(component(Component::Male)),
      vmf,
      vfe + vme,
      ve,
  };
  for (int q = 1; q <= 4; ++q) {
    const double x = c[q - 1];
    sums(q) = float(double(sums(q)) + x);
    sumsOfSquares(q) = float(double(sumsOfSquares(q)) + x * x);
  }
}

void BRLIB_VARIANCECOMPONENTSNCII4(NCIIVector& sums, NCIIVector& sumsOfSquares, int numReplicates) {
  if (numReplicates < 1) {  // no replicate, no divisor
    sums.fill(kNCIINoValue);
    sumsOfSquares.fill(kNCIINoValue);
    return;
  }
  const double count = numReplicates;
  for (int q = 1; q <= 4; ++q) {
    // A single replicate has no spread, so sd is 0.
    if (numReplicates == 1) {
      sumsOfSquares(q) = 0.0f;
    } else {
      const double s = sums(q);
      // Example: values 1 and 3 give sum 4 and sum of squares 10, so sd = sqrt((10 - 16/2) / 1) =
      // 1.414 and mean 2. fabs stops a small negative from rounding from giving NaN.
      sumsOfSquares(q) =
          float(std::sqrt(std::fabs((double(sumsOfSquares(q)) - s * s / count) / (count - 1.0))));
    }
    // The mean is taken after sd because sd needs the raw sum.
    sums(q) = float(double(sums(q)) / count);
  }
}

void BRLIB_VARIANCECOMPONENTSNCII5(Population& parents, Population& progeny) {
  // Both work populations are closed down whole once all replicates are done.
  BRLIB_CLOSEDOWN(to_int(RecordPart::WholePopulation), parents);
  BRLIB_CLOSEDOWN(to_int(RecordPart::WholePopulation), progeny);
}

}  // namespace brlib
