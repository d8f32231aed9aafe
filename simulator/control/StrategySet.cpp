/*
 * Holds the process's single instances of the composite traits, the common settings and the
 * strategies, and frees them. Every release checks made() before it frees an array, so arrays the
 * reader never made are skipped. The counts are then set back to 0.
 */
#include "StrategySet.h"

namespace tallis {

namespace {
CompositeTraitSet g_composites;
CommonSettings g_settings;
StrategySet g_pellam;

void release_specification(SelectionSpecification& selection) {
  // Only the entry array is made here; its entries hold strings and numbers.
  if (selection.SelectedTraits.made()) selection.SelectedTraits.release();
}
}  // namespace

CompositeTraitSet& composite_traits() { return g_composites; }
CommonSettings& common_settings() { return g_settings; }
StrategySet& pellam() { return g_pellam; }

void release_composite_traits() {
  auto& set = g_composites;
  if (set.CompositeTraits.made()) {
    for (CompositeTrait& composite : set.CompositeTraits) {
      if (composite.TraitIDs.made()) composite.TraitIDs.release();
      if (composite.Weights.made()) composite.Weights.release();
    }
    set.CompositeTraits.release();
  }
  set.NumCompositeTraits = 0;
}

void release_pellam() {
  auto& set = g_pellam;
  if (set.Strategies.made()) {
    for (Strategy& strategy : set.Strategies) {
      // A strategy whose generations were never made has nothing inside to free.
      if (!strategy.Generations.made()) continue;
      for (Generation& generation : strategy.Generations) {
        if (!generation.Rounds.made()) continue;
        for (SelectionRound& round : generation.Rounds) {
          if (round.TestLocationETs.made()) round.TestLocationETs.release();
          if (round.UsedETs.made()) round.UsedETs.release();
          release_specification(round.AmongFamilySelection);
          release_specification(round.WithinFamilySelection);
        }
        // The rounds array is freed only after the inner arrays of each of its rounds.
        generation.Rounds.release();
      }
      strategy.Generations.release();
    }
    set.Strategies.release();
  }
  set.NumStrategies = 0;
}

void release_strategy_set() {
  release_composite_traits();
  release_pellam();
  // Assigning a default-built CommonSettings restores zero counts and a blank ParentsFile.
  g_settings = CommonSettings();
}

}  // namespace tallis
