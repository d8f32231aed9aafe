/*
 * Maps a record-part code to the routine that releases that part of a population, a score record,
 * or the global G-E system, and calls it. The G-E system and score parts are handled before the
 * population is looked at, because they do not need one. The whole-population code calls the
 * dispatcher again for each part in turn. Every release goes through the arrays' release(), so a
 * part that was never made, or is released twice, is passed over.
 */
#include "Brlibm_Closedown.h"

#include "FileTables.h"
#include "GESystem.h"

namespace brlib {

void BRLIB_CLOSEDOWN(int code, Population* population, ScoreRecord* score) {
  // A code that matches no named part falls to the default branches of both switches and releases
  // nothing.
  const auto part = static_cast<RecordPart>(code);
  switch (part) {
    case RecordPart::GESystemRecord: BRLIB_CLOSEDOWN9(); return;
    case RecordPart::ScoreArrays:
      // A null score record makes the score code do nothing.
      if (score != nullptr) BRLIB_CLOSEDOWN8(*score);
      return;
    default: break;
  }
  // Population codes given no population return without releasing anything.
  if (population == nullptr) return;
  Population& p = *population;
  switch (part) {
    case RecordPart::Genotypes: BRLIB_CLOSEDOWN1(p); break;
    case RecordPart::GeneFrequencies: BRLIB_CLOSEDOWN2(p); break;
    case RecordPart::Values: BRLIB_CLOSEDOWN3(p); break;
    case RecordPart::MarkerScores: BRLIB_CLOSEDOWN4(p); break;
    case RecordPart::Statistics: BRLIB_CLOSEDOWN6(p); break;
    case RecordPart::IndividualNames: BRLIB_CLOSEDOWN5(p); break;
    case RecordPart::WholePopulation:
      // Genotypes is not listed because the GeneFrequencies routine already releases genotypes and
      // parents through BRLIB_CLOSEDOWN1. No score record is passed on, so the score arrays stay
      // made.
      for (RecordPart each : {RecordPart::GeneFrequencies, RecordPart::Values, RecordPart::MarkerScores,
                              RecordPart::IndividualNames, RecordPart::Statistics})
        BRLIB_CLOSEDOWN(static_cast<int>(each), population);
      break;
    default: break;  // any other code releases nothing
  }
}

void BRLIB_CLOSEDOWN1(Population& population) {
  population.Genotype.release();
  population.Parents.release();
}

void BRLIB_CLOSEDOWN2(Population& population) {
  BRLIB_CLOSEDOWN1(population);
  // Each record's AlleleFreq is released before the list that holds the records, since releasing
  // the list first would leave nothing to walk.
  if (population.GeneFreq.made()) {
    for (GeneFrequencyRecord& record : population.GeneFreq) record.AlleleFreq.release();
    population.GeneFreq.release();
  }
}

void BRLIB_CLOSEDOWN3(Population& population) {
  PopulationValues& v = population.Values;
  v.EnvSlotET.release();
  v.ValueTraits.release();
  v.GValue.release();
  v.PValue.release();
  v.MeanG.release();
  v.MeanP.release();
}

void BRLIB_CLOSEDOWN4(Population& population) { population.MarkerScore.release(); }

void BRLIB_CLOSEDOWN5(Population& population) { population.IndName.release(); }

// Every made array is released, whatever its switch now says: a switch set to 0 after code 5
// must not leave its arrays behind.
void BRLIB_CLOSEDOWN6(Population& population) {
  PopulationStatistics& s = population.Stats;
  s.TraitMean.release();
  s.TraitAD.release();
  s.TraitMeanET.release();
  s.TraitADET.release();
  s.IndTraitValue.release();
  s.IndTraitAD.release();
  s.IndTraitValueET.release();
  s.IndTraitADET.release();

  s.InterestAlleleFreq.release();
  s.BackAlleleFreq.release();
  s.TraitInterestAlleleFreq.release();
  // The loop needs no made() test: an array that is not made has empty storage, so the loop body
  // never runs.
  for (AlleleStatRecord& record : s.GeneAlleleStats) record.AlleleFreqs.release();
  s.GeneAlleleStats.release();

  s.TraitFixedLost.release();
  s.TraitETFixedLost.release();

  s.HammingET.release();
  s.HammingTrait.release();
  s.HammingTraitET.release();
  s.IndHammingTPE.release();
  s.IndHammingET.release();
  s.IndHammingTrait.release();
  s.IndHammingTraitET.release();

  s.ObservedGenVar.release();
  s.TheoreticalVar.release();
  s.Heritability.release();

  s.FreqTable.release();
  s.TwoWayTable.release();
  s.HamClassMarks.release();
  s.ValueClassMarks.release();
}

void BRLIB_CLOSEDOWN7(Population& population) {
  // Covers the same parts as the whole-population code; genotypes and parents are released by way
  // of BRLIB_CLOSEDOWN2.
  BRLIB_CLOSEDOWN2(population);
  BRLIB_CLOSEDOWN3(population);
  BRLIB_CLOSEDOWN4(population);
  BRLIB_CLOSEDOWN5(population);
  BRLIB_CLOSEDOWN6(population);
}

void BRLIB_CLOSEDOWN8(ScoreRecord& score) {
  score.ChosenList.release();
  score.Score.release();
  score.ScoreIndex.release();
}

// Walks each table over its own extent, not its count, so a count that disagrees with the
// table (NumChromosomes of a system without genes) never reaches outside it.
void BRLIB_CLOSEDOWN9() {
  GESystem& ge = ge_system();
  ge_system_changed();

  // Inner tables of each element are released first, then the outer table, for chromosomes, genes,
  // traits, networks and plug-ins alike.
  for (Chromosome& c : ge.Chromosomes) c.ChromGenes.release();
  ge.Chromosomes.release();

  for (Gene& g : ge.Genes) {
    g.GeneTraits.release();
    g.ETAlleleOfInterest.release();
    g.EffectType.release();
    g.GeneNetwork.release();
    g.GenePlugin.release();
    g.GeneEffects.release();
    g.GenoValue.release();
    g.MarkerValue.release();
    g.AlleleNames.release();
  }
  ge.Genes.release();

  for (Trait& t : ge.Traits) {
    t.TraitGenes.release();
    t.GeneTraitSlot.release();
    t.AdditiveGenes.release();
    t.TraitNetworks.release();
    t.TraitPlugins.release();
    t.ErrorTable.release();
    for (TPEEntity& e : t.TPEEntities) e.TPEValues.release();
    t.TPEEntities.release();
  }
  ge.Traits.release();

  ge.ETs.release();

  for (EpistaticNetwork& n : ge.Networks) {
    n.NetETs.release();
    n.NetGenes.release();
    n.NetValues.release();
    n.NetMultipliers.release();
  }
  ge.Networks.release();

  for (PluginModel& p : ge.Plugins) {
    p.PluginETs.release();
    p.PluginGenes.release();
  }
  ge.Plugins.release();

  ge.TargetGenotype.release();
  ge.BestValue.release();
  ge.WorstGenotype.release();
  ge.WorstValue.release();

  // Switches, name flags, the seed and the counts are zeroed, so consumers that go by the counts
  // see a system with nothing in it.
  ge.AlleleModel = 0;
  ge.EpistasisSwitch = 0;
  ge.MarkerSwitch = 0;
  ge.RandomModelsSwitch = 0;
  ge.PluginSwitch = 0;
  ge.ETNamesDefined = 0;
  ge.TraitNamesDefined = 0;
  ge.GeneNamesDefined = 0;
  ge.AlleleNamesDefined = 0;
  ge.NetworkNamesDefined = 0;
  ge.PluginNamesDefined = 0;
  ge.PopNamesDefined = 0;
  ge.GESeed = 0;
  ge.NumGenes = 0;
  ge.NumETs = 0;
  ge.NumTraits = 0;
  ge.NumNetworks = 0;
  ge.NumPlugins = 0;
  // The model count goes back to 1 with the default label, not to 0, so one model always stays
  // defined after a close-down.
  ge.NumModels = 1;
  ge.ModelLabel = default_model_label();
  // The next system's random effects start again from its own GESeed.
  file_tables().EffectsSeed = 0;
}

}  // namespace brlib
