/*
 * Makes the arrays of a population record or a score record, one part per code. Sizes come from
 * PopSize and the counts of the current G-E system. Part 2 first runs part 1, and part 3 requires
 * the genotype table to exist already. Part 6 makes only the statistics arrays that the StatSwitch
 * entries select, and it may change one of those switches.
 */
#include "Brlibm_Initialise.h"

#include <cstdint>
#include <utility>

#include "Brlibm_Closedown.h"
#include "GESystem.h"
#include "LibraryError.h"
#include "runtime/Stop.h"

namespace brlib {

namespace {

// Alleles of gene g; a gene the G-E system does not hold has none (keeps code 2 and the
// statistics in bounds when a caller has not loaded the system).
int alleles_of(const GESystem& ge, int g) {
  // A gene outside the table gets zero alleles, so its allele lists are made empty.
  if (!ge.Genes.made() || g < ge.Genes.lower() || g > ge.Genes.upper()) return 0;
  return ge.Genes(g).NumAlleles;
}

}  // namespace

void BRLIB_INITIALISE(int code, Population& population, ScoreRecord* score) {
  switch (static_cast<RecordPart>(code)) {
    case RecordPart::Genotypes: BRLIB_INITIALISE1(population); break;
    case RecordPart::GeneFrequencies: BRLIB_INITIALISE2(population); break;
    case RecordPart::Values: BRLIB_INITIALISE3(population); break;
    case RecordPart::MarkerScores: BRLIB_INITIALISE4(population); break;
    case RecordPart::Statistics: BRLIB_INITIALISE6(population); break;
    case RecordPart::IndividualNames: BRLIB_INITIALISE5(population); break;
    case RecordPart::ScoreArrays:
      // With no score record passed, the score code does nothing.
      if (score != nullptr) BRLIB_INITIALISE7(*score);
      break;
    case RecordPart::WholePopulation:
    case RecordPart::GESystemRecord:
      break;
  }
}

void BRLIB_INITIALISE1(Population& population) {
  if (population.PopSize < 1) library_error("Brlib_Initialise", "Pop size = 0");
  // Refilling a population (readers, crosses) starts from an empty record, but keeps the
  // genotype and parent storage for the new tables.
  if (population.Genotype.made()) {
    GenotypeTable genotype = std::move(population.Genotype);
    Array2<std::int32_t> parents = std::move(population.Parents);
    BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::WholePopulation), population);
    population.Genotype = std::move(genotype);
    population.Parents = std::move(parents);
  }
  const int n = population.PopSize;
  population.Genotype.make(n, ge_system().NumGenes);
  // Both parent columns of every individual start at 0.
  population.Parents.make(1, n, 1, 2, 0);
}

void BRLIB_INITIALISE2(Population& population) {
  BRLIB_INITIALISE1(population);
  const GESystem& ge = ge_system();
  population.GeneFreq.make(1, ge.NumGenes);
  for (int g = 1; g <= ge.NumGenes; ++g) population.GeneFreq(g).AlleleFreq.make(1, alleles_of(ge, g), 0.0f);
}

void BRLIB_INITIALISE3(Population& population) {
  if (!population.Genotype.made()) library_error("Brlib_Initialise", "Population not created!");
  const int n = population.PopSize;
  PopulationValues& v = population.Values;
  // NumEnvSlots and NumValueTraits must already be set by the caller, since every value array is
  // sized by them.
  v.EnvSlotET.make(1, n, 1, v.NumEnvSlots, 0);
  v.ValueTraits.make(1, v.NumValueTraits, 0);
  v.GValue.make(1, n, 1, v.NumValueTraits, 1, v.NumEnvSlots, 0.0f);
  v.PValue.make(1, n, 1, v.NumValueTraits, 1, v.NumEnvSlots, 0.0f);
  v.MeanG.make(1, v.NumValueTraits, 1, v.NumEnvSlots, 0.0f);
  v.MeanP.make(1, v.NumValueTraits, 1, v.NumEnvSlots, 0.0f);
}

void BRLIB_INITIALISE4(Population& population) { population.MarkerScore.make(1, population.PopSize, 0.0f); }

void BRLIB_INITIALISE5(Population& population) {
  population.IndName.make(1, population.PopSize, blanks(kIndNameLength));
}

void BRLIB_INITIALISE6(Population& population) {
  const GESystem& ge = ge_system();
  const int T = ge.NumTraits, E = ge.NumETs, G = ge.NumGenes, N = population.PopSize;
  auto& sw = population.StatSwitch;
  PopulationStatistics& s = population.Stats;

  // The theoretical variances read the gene frequencies.
  if (sw(5) >= 2 && sw(2) == 0) sw(2) = 1;

  const int fitness = sw(1);
  // Switch 1 adds levels: 1 keeps trait means, 2 adds per-individual values, 3 adds
  // per-environment-type values, 4 keeps all of them.
  if (fitness >= 1 && fitness <= 4) {
    s.TraitMean.make(1, T, 0.0f);
    s.TraitAD.make(1, T, 0.0f);
  }
  if (fitness == 2 || fitness == 4) {
    s.IndTraitValue.make(1, N, 1, T, 0.0f);
    s.IndTraitAD.make(1, N, 1, T, 0.0f);
  }
  if (fitness == 3 || fitness == 4) {
    s.TraitMeanET.make(1, T, 1, E, 0.0f);
    s.TraitADET.make(1, T, 1, E, 0.0f);
  }
  if (fitness == 4) {
    s.IndTraitValueET.make(1, N, 1, T, 1, E, 0.0f);
    s.IndTraitADET.make(1, N, 1, T, 1, E, 0.0f);
  }

  const int frequencies = sw(2);
  // Frequency switch 1 or 2 keeps per-gene interest and background frequencies, 2 adds per-trait
  // ones, and 3 keeps per-allele frequencies instead.
  if (frequencies == 1 || frequencies == 2) {
    s.InterestAlleleFreq.make(1, G, 0.0f);
    s.BackAlleleFreq.make(1, G, 0.0f);
  }
  if (frequencies == 2) s.TraitInterestAlleleFreq.make(1, T, 0.0f);
  if (frequencies == 3) {
    s.GeneAlleleStats.make(1, G);
    for (int g = 1; g <= G; ++g) s.GeneAlleleStats(g).AlleleFreqs.make(1, alleles_of(ge, g), 0.0f);
  }

  const int fixation = sw(3);
  // Fixed/lost counts per trait need level 2 or higher; level 3 adds them per environment type.
  if (fixation == 2 || fixation == 3) s.TraitFixedLost.make(1, T, 1, 2, 0.0f);
  if (fixation == 3) s.TraitETFixedLost.make(1, T, 1, E, 1, 2, 0.0f);

  const int hamming = sw(4);
  // Hamming levels nest: 1 per environment type, 2 adds per-trait tables, 3 adds per-individual
  // tables.
  if (hamming >= 1 && hamming <= 3) s.HammingET.make(1, E, 0.0f);
  if (hamming == 2 || hamming == 3) {
    s.HammingTrait.make(1, T, 0.0f);
    s.HammingTraitET.make(1, T, 1, E, 0.0f);
  }
  if (hamming == 3) {
    s.IndHammingTPE.make(1, N, 0.0f);
    s.IndHammingET.make(1, N, 1, E, 0.0f);
    s.IndHammingTrait.make(1, N, 1, T, 0.0f);
    s.IndHammingTraitET.make(1, N, 1, T, 1, E, 0.0f);
  }

  const int variances = sw(5);
  // Variance switch 1 keeps observed variances, 2 theoretical variances with heritabilities, 3 all
  // of them.
  if (variances == 1 || variances == 3) s.ObservedGenVar.make(1, T, 1, E, 0.0f);
  if (variances == 2 || variances == 3) {
    s.TheoreticalVar.make(1, T, 1, E, 1, 3, 0.0f);
    s.Heritability.make(1, T, 1, E, 1, 2, 0.0f);
  }

  const int distributions = sw(6);
  // FreqClasses, HamFreqClasses and ValueFreqClasses must be set in Stats before this call.
  if (distributions == 1 || distributions == 3) s.FreqTable.make(1, s.FreqClasses, 1, 2, 0.0f);
  if (distributions == 2 || distributions == 3) {
    s.TwoWayTable.make(1, s.HamFreqClasses, 1, s.ValueFreqClasses, 0.0f);
    s.HamClassMarks.make(1, s.HamFreqClasses, 0.0f);
    s.ValueClassMarks.make(1, s.ValueFreqClasses, 0.0f);
  }
}

void BRLIB_INITIALISE7(ScoreRecord& score) {
  // NumChosen and NumScored must be set in the score record beforehand.
  score.ChosenList.make(1, score.NumChosen, 0);
  score.Score.make(1, score.NumScored, 0.0f);
  score.ScoreIndex.make(1, score.NumScored, 0);
}

}  // namespace brlib
