#include "Brlibmp_CGLookupGenotypeValues.h"

#include <string>

#include "Brlibm_GenotypeValues.h"
#include "CGLookupData.h"
#include "GESystem.h"
#include "Population.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

// The input traits' values of the population in hand (not re-entrant).
PopulationValues& work_values() {
  static PopulationValues work;
  return work;
}

// Step 1: a fresh work record with one value column per input trait.
void BRLIBP_CGLOOKUPGENOTYPEVALUES1(const Population& population, const PopulationValues& values) {
  const CGLookupData& d = cglookup_data();
  PopulationValues& w = work_values();
  const int n = population.PopSize;
  w = PopulationValues{};
  w.NumEnvSlots = values.NumEnvSlots;
  w.NumValueTraits = d.NumInputTraits;
  w.EnvSlotET.make(1, n, 1, w.NumEnvSlots, 0);
  w.ValueTraits.make(1, w.NumValueTraits, 0);
  w.GValue.make(1, n, 1, w.NumValueTraits, 1, w.NumEnvSlots, 0.0f);
}

// Step 2: the input traits' additive and network values, rescaled to percent of each trait's
// worst-to-best range in the slot's environment type.
void BRLIBP_CGLOOKUPGENOTYPEVALUES2(const Population& population, const PopulationValues& values) {
  const CGLookupData& d = cglookup_data();
  const GESystem& ges = ge_system();
  PopulationValues& w = work_values();
  const int n = population.PopSize;
  const int slots = w.NumEnvSlots;

  for (int i = 1; i <= n; ++i)
    for (int s = 1; s <= slots; ++s) w.EnvSlotET(i, s) = values.EnvSlotET(i, s);
  for (int k = 1; k <= d.NumInputTraits; ++k) w.ValueTraits(k) = d.InputTraits(k);
  w.GValue.fill(0.0f);

  for (int k = 1; k <= d.NumInputTraits; ++k) {
    const int t = d.InputTraits(k);
    const Trait& trait = ges.Traits(t);
    if (trait.NumAdditiveGenes != 0) BRLIB_GENOTYPEVALUES1(population, w, t, k);
    if (trait.NumTraitNetworks != 0) BRLIB_GENOTYPEVALUES2(population, w, t, k);
  }

  for (int i = 1; i <= n; ++i) {
    for (int s = 1; s <= slots; ++s) {
      const int e = w.EnvSlotET(i, s);
      if (e < 1 || e > ges.NumETs || e > d.NumLookupETs)
        rt::stop("Plugin Error: environment type " + std::to_string(e) +
                 " is not one of the Crop Growth Lookup table's environment types");
      for (int k = 1; k <= d.NumInputTraits; ++k) {
        const int t = d.InputTraits(k);
        const double worst = ges.WorstValue(t, e);
        const double best = ges.BestValue(t, e);
        // A trait with no range in this environment type gives no information: its worst class.
        w.GValue(i, k, s) =
            best == worst ? 0.0f : float(((double(w.GValue(i, k, s)) - worst) * 100.0) / (best - worst));
      }
    }
  }
}

// Step 3: input classes and the table value of each individual and slot.
void BRLIBP_CGLOOKUPGENOTYPEVALUES3(const Population& population, Array2<float>& output) {
  const CGLookupData& d = cglookup_data();
  PopulationValues& w = work_values();
  const int n = population.PopSize;
  int classes[5] = {0, 0, 0, 0, 0};
  for (int i = 1; i <= n; ++i) {
    for (int s = 1; s <= w.NumEnvSlots; ++s) {
      for (int k = 1; k <= d.NumInputTraits; ++k) {
        const float x = w.GValue(i, k, s);
        const Array1<float>& bounds = d.ClassBounds(k);
        int c = 1;
        for (int j = 1; j <= d.InputClasses(k) - 1; ++j)
          if (bounds(j) < x) ++c;
        classes[k] = c;
      }
      const int e = w.EnvSlotET(i, s);
      output(i, s) = d.LookupTable(1, e, cglookup_row(d, classes[1], classes[2], classes[3], classes[4]));
    }
  }
}

// Step 4: release the work arrays.
void BRLIBP_CGLOOKUPGENOTYPEVALUES4() {
  PopulationValues& w = work_values();
  w.EnvSlotET.release();
  w.ValueTraits.release();
  w.GValue.release();
  w.NumValueTraits = 1;
  w.NumEnvSlots = 1;
}

}  // namespace

void BRLIBP_CGLOOKUPGENOTYPEVALUES(const Population& population, Array2<float>& output,
                                   const PopulationValues& values) {
  if (cglookup_data().NumInputTraits == 0)
    rt::stop("Plugin Error: Crop Growth Lookup table has not been read");
  BRLIBP_CGLOOKUPGENOTYPEVALUES1(population, values);
  BRLIBP_CGLOOKUPGENOTYPEVALUES2(population, values);
  BRLIBP_CGLOOKUPGENOTYPEVALUES3(population, output);
  BRLIBP_CGLOOKUPGENOTYPEVALUES4();
}

}  // namespace brlib
