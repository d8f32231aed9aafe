/*
 * Turns heritability-based error settings into error variances, taking the genetic variances of
 * the error population averaged over the models. It first checks that populations exist and that
 * an error population is chosen. It then sets that population to compute variances only and reads
 * plug-in input when there are plug-ins. For each model it updates the G-E system and recomputes
 * the population statistics before adding to the per-trait sums. The within error is converted
 * first, because the among error is then scaled by it.
 */
#include "Engine_CalculateError.h"

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadPluginInput.h"
#include "Brlibm_UpdateGESystem.h"
#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "GESystem.h"
#include "SystemBuild.h"

namespace engine {

namespace {

constexpr int kHeritabilityType = 1;
constexpr int kVarianceType = 2;
constexpr float kLowestHeritability = 0.0001f;

// Whether a trait with heritabilities acts through a plug-in that is not active.
bool inactive_plugin_behind_heritability(const brlib::GESystem& sys) {
  for (int t = 1; t <= sys.NumTraits; ++t) {
    const brlib::Trait& trait = sys.Traits(t);
    if (trait.WithinErrorType != kHeritabilityType) continue;
    for (int j = 1; j <= trait.NumTraitPlugins; ++j)
      if (sys.Plugins(trait.TraitPlugins(j)).PluginActive == 0) return true;
  }
  return false;
}

}  // namespace

void ENGINE_CALCULATEERROR(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  bool heritabilities = false;
  // Trait 0 takes part in this test, although the loops below start at trait 1.
  for (int t = 0; t <= sys.NumTraits; ++t) heritabilities |= sys.Traits(t).WithinErrorType == kHeritabilityType;
  if (!heritabilities) return;

  ENGINE_LOG(0);
  ENGINE_LOG(26);
  EngineJobData& data = engine_job_data();
  if (data.NumPopulations < 1) return ENGINE_CHECKREAD(1, -1, 164, status, 0);
  if (data.ErrorPopulation < 1) return ENGINE_CHECKREAD(1, -1, 161, status, 0);

  brlib::Population& pop = data.Populations(data.ErrorPopulation);
  pop.StatSwitch = {0, 0, 0, 0, 1, 0};  // variances only
  brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Statistics), pop);

  if (sys.NumPlugins != 0) {
    brlib::BRLIB_READPLUGININPUT();
    if (inactive_plugin_behind_heritability(sys)) return ENGINE_CHECKREAD(1, -1, 165, status, 0);
  }

  // Per trait and environment type, the sum over the models of Vg (1 - h) / h.
  brlib::Array2<float> sum;
  sum.make(1, sys.NumTraits, 1, sys.NumETs, 0.0f);
  for (int m = 1; m <= sys.NumModels; ++m) {
    brlib::BRLIB_UPDATEGESYSTEM();
    brlib::BRLIB_CALCPOPSTATISTICS(pop);
    for (int t = 1; t <= sys.NumTraits; ++t) {
      brlib::Trait& trait = sys.Traits(t);
      // Traits already given as variances keep their table values; a trait of any other error type
      // is converted.
      if (trait.WithinErrorType == kVarianceType) continue;
      for (int e = 1; e <= sys.NumETs; ++e) {
        const float vg = pop.Stats.ObservedGenVar(t, e);
        const float h = trait.ErrorTable(e, 1);
        // Adds Vg / h - Vg to the sum; for Vg 2 and h 0.5 that adds 4 - 2 = 2. A heritability
        // below 0.0001 resets the running sum to 0.
        sum(t, e) = h >= kLowestHeritability ? (vg / h + sum(t, e)) - vg : 0.0f;
      }
    }
  }
  for (int t = 1; t <= sys.NumTraits; ++t) {
    brlib::Trait& trait = sys.Traits(t);
    if (trait.WithinErrorType == kVarianceType) continue;
    trait.WithinErrorType = kVarianceType;
    // Takes the mean over the models; for example, 4 models summing to 6 give a within variance of
    // 1.5.
    for (int e = 1; e <= sys.NumETs; ++e) trait.ErrorTable(e, 1) = sum(t, e) / float(sys.NumModels);
  }
  for (int t = 1; t <= sys.NumTraits; ++t) {
    brlib::Trait& trait = sys.Traits(t);
    if (trait.AmongErrorType == kVarianceType) continue;
    trait.AmongErrorType = kVarianceType;
    // Runs after the within loop, so the within column already holds a variance here: within 2 and
    // among 0.5 give 1.
    for (int e = 1; e <= sys.NumETs; ++e) trait.ErrorTable(e, 2) = trait.ErrorTable(e, 1) * trait.ErrorTable(e, 2);
  }
  // The model updates recomputed the targets for the last model drawn.
  zero_undetermined_targets();
}

}  // namespace engine
