/*
 * Records one cycle of one run. It copies the population's genotypes and parents into the
 * process-wide work data and computes marker scores and statistics on that copy. It then derives
 * composite values and writes the fitness, frequency, fixation and Hamming rows, adding each value
 * into the result accumulators. Last, it runs the RecordOutputs steps that the common settings
 * switch on. Those steps read the work data in the state this function leaves it, so the order of
 * steps matters. Composite arrays and both population copies are released before the call returns.
 */
#include "Tallis_RecordResults.h"

#include <string>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "GESystem.h"
#include "ResultAccumulators.h"
#include "RecordOutputs.h"
#include "ResultFields.h"
#include "StrategySet.h"
#include "Tallis_CompositeValues.h"
#include "TallisFiles.h"
#include "runtime/Format.h"

namespace tallis {
namespace {

using brlib::RecordPart;

void initialise(RecordPart part, brlib::Population& p) { brlib::BRLIB_INITIALISE(int(part), p); }
void closedown(RecordPart part, brlib::Population& p) { brlib::BRLIB_CLOSEDOWN(int(part), p); }

// Adds a value and its square into an accumulator pair, each a sum over the records.
void add(Accumulator& sum, Accumulator& sum_sq, double value, int s, int c, int k = 0, int e = 0) {
  sum(s, c, k, e) += value;
  sum_sq(s, c, k, e) += value * value;
}

// Composite values of every individual from its genotypic values per environment type; kinds
// other than 1 and 2 are indices for selection only and record 0.
void make_composite_values(RecordWork& w) {
  const brlib::GESystem& ges = brlib::ge_system();
  const brlib::Population& p = w.RecordCopy;
  const CompositeTraitSet& set = composite_traits();
  const int n = p.PopSize;
  // Environment index 0 holds the TPE composite: the ETFreq-weighted sum over the types. For
  // example, frequencies 0.3 and 0.7 with values 10 and 20 give 17.
  w.CompositeG.make(1, n, 1, set.NumCompositeTraits, 0, ges.NumETs, 0.0f);
  w.CompositeMean.make(1, set.NumCompositeTraits, 0, ges.NumETs, 0.0f);
  const bool markers = ges.MarkerSwitch == 1;
  for (int k = 1; k <= set.NumCompositeTraits; ++k) {
    const CompositeTrait& comp = set.CompositeTraits(k);
    for (int i = 1; i <= n; ++i) {
      for (int e = 1; e <= ges.NumETs; ++e) {
        w.CompositeG(i, k, e) = weighted_composite_value(comp, [&](int id) -> float {
          // id 0 is the marker score. It reads as 0 when markers are off, because no marker scores
          // were made then.
          if (id == 0) return markers ? p.MarkerScore(i) : 0.0f;
          return p.Stats.IndTraitValueET(i, id, e);
        });
      }
      double tpe = 0.0;
      for (int e = 1; e <= ges.NumETs; ++e) tpe += double(ges.ETs(e).ETFreq) * w.CompositeG(i, k, e);
      w.CompositeG(i, k, 0) = float(tpe);
    }
    for (int e = 0; e <= ges.NumETs; ++e) {
      double sum = 0.0;
      for (int i = 1; i <= n; ++i) sum += w.CompositeG(i, k, e);
      // The mean over the individuals, one for each environment index 0..NumETs.
      w.CompositeMean(k, e) = float(sum / n);
    }
  }
}

float mean_marker_score(const brlib::Population& p) {
  double sum = 0.0;
  for (int i = 1; i <= p.PopSize; ++i) sum += p.MarkerScore(i);
  return float(sum / p.PopSize);
}

// The record's frequency of each allele column: genes in order, their alleles but the last.
template <class F>
void for_each_allele_column(const brlib::Population& p, F&& f) {
  const brlib::GESystem& ges = brlib::ge_system();
  int j = 0;
  for (int g = 1; g <= ges.NumGenes; ++g)
    for (int a = 1; a <= ges.Genes(g).NumAlleles - 1; ++a) f(++j, p.Stats.GeneAlleleStats(g).AlleleFreqs(a));
}

void write_and_add(const RecordWork& w, int model, int s, int run, int c) {
  const brlib::GESystem& ges = brlib::ge_system();
  const brlib::PopulationStatistics& st = w.RecordCopy.Stats;
  ResultAccumulators& a = result_accumulators();
  const std::string start = row_start(model, s, run, c);
  const bool markers = ges.MarkerSwitch == 1;
  const float marker_mean = markers ? mean_marker_score(w.RecordCopy) : 0.0f;

  // Row e = 0 is the TPE row from whole-population statistics; e >= 1 uses the per-type ones.
  for (int e = 0; e <= ges.NumETs; ++e) {
    std::string row = start + environment_label(e);
    for (int t = 1; t <= ges.NumTraits; ++t) {
      const float mean = e == 0 ? st.TraitMean(t) : st.TraitMeanET(t, e);
      add(a.FitnessSum, a.FitnessSumSq, mean, s, c, t, e);
      row += real_field(mean);
    }
    for (int t = 1; t <= ges.NumTraits; ++t) {
      const float ad = e == 0 ? st.TraitAD(t) : st.TraitADET(t, e);
      add(a.FitnessADSum, a.FitnessADSumSq, ad, s, c, t, e);
      row += real_field(ad);
    }
    for (int k = 1; k <= composite_traits().NumCompositeTraits; ++k) {
      // Composite means follow the traits in FitnessSum, at index NumTraits + k.
      add(a.FitnessSum, a.FitnessSumSq, w.CompositeMean(k, e), s, c, ges.NumTraits + k, e);
      row += real_field(w.CompositeMean(k, e));
    }
    if (markers) row += real_field(marker_mean);
    result_file(ResultFile::Fitness).write_line(row);
  }
  // The marker mean is added once per record, not per environment.
  if (markers) add(a.MarkerScoreSum, a.MarkerScoreSumSq, marker_mean, s, c);

  std::string frequencies = start;
  for_each_allele_column(w.RecordCopy, [&](int j, float freq) {
    add(a.FrequencySum, a.FrequencySumSq, freq, s, c, j);
    frequencies += real_field(freq);
  });
  result_file(ResultFile::Frequencies).write_line(frequencies);

  std::string fixation = start + real_field(st.FixedPercent) + real_field(st.LostPercent);
  for (int t = 1; t <= ges.NumTraits; ++t)
    fixation += real_field(st.TraitFixedLost(t, 1)) + real_field(st.TraitFixedLost(t, 2));
  result_file(ResultFile::Fixation).write_line(fixation);

  for (int e = 0; e <= ges.NumETs; ++e) {
    const float all = e == 0 ? st.HammingTPE : st.HammingET(e);
    // Hamming index 0 holds the distance over all traits.
    add(a.HammingSum, a.HammingSumSq, all, s, c, 0, e);
    std::string row = start + environment_label(e) + real_field(all);
    for (int t = 1; t <= ges.NumTraits; ++t) {
      const float d = e == 0 ? st.HammingTrait(t) : st.HammingTraitET(t, e);
      add(a.HammingSum, a.HammingSumSq, d, s, c, t, e);
      row += real_field(d);
    }
    result_file(ResultFile::Hamming).write_line(row);
  }
}

}  // namespace

RecordWork& record_work() {
  static RecordWork work;
  return work;
}

void TALLIS_RECORDRESULTS(const brlib::Population& population, int model, int strategy, int run, int cycle) {
  const brlib::GESystem& ges = brlib::ge_system();
  RecordWork& w = record_work();
  brlib::Population& copy = w.RecordCopy;

  // 1-2: fresh work copies; the record is counted before anything can fail.
  copy = brlib::Population{};
  w.ValueCopy = brlib::Population{};
  result_accumulators().ReplicateCount(strategy, cycle) += 1;

  // 3: the record works on a copy of the genotypes and parents.
  copy.PopSize = population.PopSize;
  initialise(RecordPart::Genotypes, copy);
  for (int i = 1; i <= population.PopSize; ++i) {
    for (int h = 1; h <= 2; ++h) {
      const auto from = population.Genotype.homologue(i, h);
      auto to = copy.Genotype.homologue(i, h);
      std::copy(from.data(), from.data() + from.size(), to.data());
    }
    copy.Parents(i, 1) = population.Parents(i, 1);
    copy.Parents(i, 2) = population.Parents(i, 2);
  }

  // 4-5: marker scores and the statistics of the record.
  if (ges.MarkerSwitch == 1) {
    initialise(RecordPart::MarkerScores, copy);
    brlib::BRLIB_MARKERSCORES(copy);
  }
  // Four statistics switches are set for this pass; the variance rows later change StatSwitch and
  // recompute.
  copy.StatSwitch = {4, 3, 2, 2, 0, 0};
  initialise(RecordPart::Statistics, copy);
  brlib::BRLIB_CALCPOPSTATISTICS(copy);

  // 6-8: composite values, the accumulators and the four rows written always.
  make_composite_values(w);
  write_and_add(w, model, strategy, run, cycle);

  const CommonSettings& settings = common_settings();
  const RecordIndex index{model, strategy, run, cycle};
  // Trait values per individual and type are copied into the work data before write_variance_rows
  // reinitialises the statistics, so the correlation rows still read this record's values.
  if (settings.CorrelationOutput == 1) w.IndividualETValue = copy.Stats.IndTraitValueET;
  if (settings.VarianceOutput == 1) write_variance_rows(w, index);
  if (settings.CorrelationOutput == 1) write_correlation_rows(w, index);

  // 11-15: the population output and the mating designs; nothing of the record outlives the call.
  closedown(RecordPart::MarkerScores, copy);
  closedown(RecordPart::Statistics, copy);
  if (settings.PopulationOutput == 1) write_population_output(w, index);
  // The composites are released only after the population output, which reads CompositeG.
  w.CompositeG.release();
  w.CompositeMean.release();
  w.IndividualETValue.release();
  closedown(RecordPart::WholePopulation, w.ValueCopy);
  closedown(RecordPart::Values, copy);
  // The mating designs run after the values are closed down but still read RecordCopy's genotypes,
  // which last until the whole-population closedown below.
  if (settings.VarianceOutput == 1) write_mating_designs(w, index);
  closedown(RecordPart::WholePopulation, copy);
}

}  // namespace tallis
