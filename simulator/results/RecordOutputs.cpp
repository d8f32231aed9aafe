/*
 * Writes the optional outputs of one record from the work data that TALLIS_RECORDRESULTS fills:
 * RecordCopy with its genotypes, CompositeG and IndividualETValue. Each statistics pass sets
 * StatSwitch on a population, initialises the Statistics part, calls BRLIB_CALCPOPSTATISTICS and
 * closes the part down again. The population output builds a second population, ValueCopy, with
 * one value slot per environment type. It fills ValueCopy by rebinding RecordCopy's single slot to
 * each type in turn, then writes the ".pou" rows and a ".pop" file under a fixed unit.
 */
#include "RecordOutputs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Anova.h"
#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "Brlibm_PhenotypeValues.h"
#include "FileTables.h"
#include "GESystem.h"
#include "ResultFields.h"
#include "StrategySet.h"
#include "Tallis_CompositeValues.h"
#include "TallisFiles.h"
#include "VarianceComponents.h"
#include "runtime/Format.h"
#include "runtime/Units.h"

namespace tallis {
namespace {

using brlib::Population;
using brlib::RecordPart;

// The unit number under which write_population_output opens and closes the record population file.
constexpr int kPopulationOutputUnit = 2201;
constexpr char kVersionLine[] = "*** Version 2.2.04  - 27th June 2003 ***";

// These wrappers pass the record part to the library as its integer code.
void initialise(RecordPart part, Population& p) { brlib::BRLIB_INITIALISE(int(part), p); }
void closedown(RecordPart part, Population& p) { brlib::BRLIB_CLOSEDOWN(int(part), p); }

int num_composites() { return composite_traits().NumCompositeTraits; }

// Label of trait or composite column q: the trait's name title, or 100 + k for composite k.
std::string column_label(int q) {
  const brlib::GESystem& ges = brlib::ge_system();
  // Columns 1..NumTraits are traits. A later column is composite q - NumTraits, labelled 100 plus
  // that number; for example, with 3 traits, column 5 is composite 2, labelled 102.
  return q <= ges.NumTraits ? name_title(ges.Traits(q).TraitName) : integer_field(100 + q - ges.NumTraits);
}

// Values of trait or composite column q in environment type e over the individuals.
std::vector<float> column_values(const RecordWork& w, int q, int e) {
  const brlib::GESystem& ges = brlib::ge_system();
  const int n = w.RecordCopy.PopSize;
  // A negative size gives an empty vector. Individuals are 1-based, so individual i lands in slot
  // i-1.
  std::vector<float> v(std::size_t(std::max(n, 0)));
  for (int i = 1; i <= n; ++i)
    v[std::size_t(i - 1)] = q <= ges.NumTraits ? w.IndividualETValue(i, q, e)
                                               : w.CompositeG(i, q - ges.NumTraits, e);
  return v;
}

void write_coe(const std::string& row) { result_file(ResultFile::Correlations).write_line(row); }

}  // namespace

void write_variance_rows(RecordWork& w, const RecordIndex& r) {
  const brlib::GESystem& ges = brlib::ge_system();
  Population& copy = w.RecordCopy;

  // The observed and theoretical variances and heritabilities do not depend on the trait row or
  // the environment type they are written in: computed once for the record.
  copy.StatSwitch = {0, 0, 0, 0, 3, 0};
  initialise(RecordPart::Statistics, copy);
  brlib::BRLIB_CALCPOPSTATISTICS(copy);
  // One string per trait is built now, because these statistics are released before the rows are
  // written.
  std::vector<std::string> per_environment(std::size_t(std::max(ges.NumTraits, 0)));
  for (int t = 1; t <= ges.NumTraits; ++t) {
    const brlib::PopulationStatistics& s = copy.Stats;
    for (int e = 1; e <= ges.NumETs; ++e)
      per_environment[std::size_t(t - 1)] +=
          real_field(s.ObservedGenVar(t, e)) + real_field(s.TheoreticalVar(t, e, 1)) +
          real_field(s.TheoreticalVar(t, e, 2)) + real_field(s.TheoreticalVar(t, e, 3)) +
          real_field(s.Heritability(t, e, 1)) + real_field(s.Heritability(t, e, 2));
  }
  // The statistics are closed down before the trait loop, which initialises and releases them
  // again for each trait.
  closedown(RecordPart::Statistics, copy);

  for (int t = 1; t <= ges.NumTraits; ++t) {
    std::string row = row_start(r.model, r.strategy, r.run, r.cycle) + name_title(ges.Traits(t).TraitName) + per_environment[std::size_t(t - 1)];
    // Design II estimates need at least 2 individuals; a smaller population gets a row of
    // per-environment fields only.
    if (copy.PopSize >= 2) {
      copy.StatSwitch = {0, 0, 0, 0, 4, 0};
      initialise(RecordPart::Statistics, copy);
      // Below 25 individuals, NCIIParents is cut to the population size; otherwise it keeps the
      // value that initialise left.
      if (copy.PopSize < 25) copy.Stats.NCIIParents = copy.PopSize;
      copy.Stats.NCIITrait = t;
      brlib::BRLIB_CALCPOPSTATISTICS(copy);
      for (int k = 1; k <= 4; ++k) row += real_field(copy.Stats.NCIIMean(k));
      closedown(RecordPart::Statistics, copy);
    }
    result_file(ResultFile::Variances).write_line(row);
  }
}

void write_correlation_rows(const RecordWork& w, const RecordIndex& r) {
  const brlib::GESystem& ges = brlib::ge_system();
  const int n = w.RecordCopy.PopSize;
  // The columns are the traits followed by the composites.
  const int traits = ges.NumTraits, ets = ges.NumETs, columns = traits + num_composites();
  const std::string start = row_start(r.model, r.strategy, r.run, r.cycle);

  // Analysis of variance of every trait and composite over individuals and environment types.
  write_coe(text_field("Model") + text_field("Strategy") + text_field("Run") + text_field("Cycle") +
            text_field("Trait") + text_field("Var(Total)") + text_field("Var(Genotype)") + text_field("Var(Environ)") +
            text_field("Var(GbyE)"));
  for (int q = 1; q <= columns; ++q) {
    std::vector<float> table;
    // Stacking the n values of each environment type one after another gives the column-major
    // table that ANOVA expects: individuals are rows and environment types are columns.
    for (int e = 1; e <= ets; ++e) {
      const std::vector<float> v = column_values(w, q, e);
      table.insert(table.end(), v.begin(), v.end());
    }
    float total = 0, rows = 0, cols = 0, gbye = 0;
    // Here the row variance is that of the individuals' means across environments (Var(Genotype)),
    // and the column variance is that of the environment means (Var(Environ)).
    ANOVA(n, ets, table, total, rows, cols, gbye);
    write_coe(start + column_label(q) + real_field(total) + real_field(rows) + real_field(cols) +
              real_field(gbye));
  }
  // A blank line ends each block of the ".coe" file.
  write_coe("");

  // Correlations between traits within each environment type: the lower triangle.
  std::string heading = text_field("Model") + text_field("Strategy") + text_field("Run") + text_field("Cycle") +
                        text_field("Environment") + text_field("Trait");
  for (int q = 1; q <= columns; ++q) heading += column_label(q);
  write_coe(heading);
  for (int e = 1; e <= ets; ++e) {
    std::vector<std::vector<float>> v;
    // Every column of this environment type is gathered once, so each pair correlates without
    // gathering again.
    for (int q = 1; q <= columns; ++q) v.push_back(column_values(w, q, e));
    for (int q = 1; q <= columns; ++q) {
      std::string row = start + name_title(ges.ETs(e).ETName) + column_label(q);
      // j runs only to q, giving the lower triangle with its diagonal; for example, 3 columns give
      // rows of 1, 2 and 3 entries. A nearly constant column shows 0 even on the diagonal.
      for (int j = 1; j <= q; ++j)
        row += real_field(ONECOEFFICIENT(n, v[std::size_t(q - 1)], n, v[std::size_t(j - 1)]));
      write_coe(row);
    }
  }
  write_coe("");

  // Correlations between environment types within each trait, then each composite.
  heading = text_field("Model") + text_field("Strategy") + text_field("Run") + text_field("Cycle") +
            text_field("Trait") + text_field("Environment");
  for (int e = 1; e <= ets; ++e) heading += name_title(ges.ETs(e).ETName);
  write_coe(heading);
  for (int q = 1; q <= columns; ++q) {
    std::vector<std::vector<float>> v;
    // The same lower triangle is built again, now over environment types for one column.
    for (int e = 1; e <= ets; ++e) v.push_back(column_values(w, q, e));
    for (int e = 1; e <= ets; ++e) {
      std::string row = start + column_label(q) + name_title(ges.ETs(e).ETName);
      for (int j = 1; j <= e; ++j)
        row += real_field(ONECOEFFICIENT(n, v[std::size_t(e - 1)], n, v[std::size_t(j - 1)]));
      write_coe(row);
    }
  }
  write_coe("");
}

std::string record_population_file_name(const std::string& base_name, const RecordIndex& r) {
  // Trailing blanks of the base name are dropped before the four numbers are appended.
  std::string name(brlib::trim_right(base_name));
  for (int number : {r.model, r.strategy, r.run, r.cycle}) {
    const std::string digits = std::to_string(number);
    name += '_';
    // For example, base "out" with model 1, strategy 12, run 1000 and cycle 0 gives
    // out_001_012_1000_000.pop.
    if (digits.size() < 3) name.append(3 - digits.size(), '0');
    name += digits;
  }
  return name + ".pop";
}

void write_population_output(RecordWork& w, const RecordIndex& r) {
  const brlib::GESystem& ges = brlib::ge_system();
  Population& copy = w.RecordCopy;
  Population& values = w.ValueCopy;
  const int n = copy.PopSize, traits = ges.NumTraits, ets = ges.NumETs;

  // 1-2: the value copy with its marker scores and one slot per environment type.
  values.PopSize = n;
  // Genotype storage for n individuals is made before the homologues are copied in.
  initialise(RecordPart::Genotypes, values);
  for (int i = 1; i <= n; ++i)
    for (int h = 1; h <= 2; ++h) {
      const auto a = copy.Genotype.homologue(i, h);
      std::copy(a.data(), a.data() + a.size(), values.Genotype.homologue(i, h).data());
    }
  for (int i = 1; i <= n; ++i) {
    values.Parents(i, 1) = copy.Parents(i, 1);
    values.Parents(i, 2) = copy.Parents(i, 2);
  }
  // Marker scores of the value copy are computed whatever the marker switch, since the phenotypic
  // composites below read them for id 0.
  initialise(RecordPart::MarkerScores, values);
  brlib::BRLIB_MARKERSCORES(values);
  values.Values.NumPlots = 1;
  values.Values.NumEnvSlots = ets;
  values.Values.NumValueTraits = traits;
  initialise(RecordPart::Values, values);
  for (int i = 1; i <= n; ++i)
    for (int s = 1; s <= ets; ++s) values.Values.EnvSlotET(i, s) = s;
  for (int j = 1; j <= traits; ++j) values.Values.ValueTraits(j) = j;

  // 3-5: phenotypes of every environment type, each from draws of its own.
  copy.Values.NumPlots = 1;
  copy.Values.NumValueTraits = traits;
  copy.Values.NumEnvSlots = 1;
  initialise(RecordPart::Values, copy);
  for (int e = 1; e <= ets; ++e) {
    for (int i = 1; i <= n; ++i) copy.Values.EnvSlotET(i, 1) = e;
    for (int j = 1; j <= traits; ++j) copy.Values.ValueTraits(j) = j;
    brlib::BRLIB_PHENOTYPEVALUES(copy, 2);
    for (int i = 1; i <= n; ++i)
      for (int t = 1; t <= traits; ++t) {
        values.Values.GValue(i, t, e) = copy.Values.GValue(i, t, 1);
        values.Values.PValue(i, t, e) = copy.Values.PValue(i, t, 1);
      }
    for (int t = 1; t <= traits; ++t) {
      values.Values.MeanG(t, e) = copy.Values.MeanG(t, 1);
      values.Values.MeanP(t, e) = copy.Values.MeanP(t, 1);
    }
  }
  closedown(RecordPart::Values, copy);

  // 6: each individual's Hamming distance per trait and environment type.
  values.StatSwitch = {0, 0, 0, 3, 0, 0};
  initialise(RecordPart::Statistics, values);
  brlib::BRLIB_CALCPOPSTATISTICS(values);

  // 7: composite values from the phenotypes.
  const CompositeTraitSet& set = composite_traits();
  brlib::Array3<float> composite_p;
  composite_p.make(1, n, 1, set.NumCompositeTraits, 1, ets, 0.0f);
  for (int k = 1; k <= set.NumCompositeTraits; ++k) {
    const CompositeTrait& comp = set.CompositeTraits(k);
    for (int i = 1; i <= n; ++i)
      for (int e = 1; e <= ets; ++e) {
        // These are phenotypic composites: id 0 takes the marker score and any other id takes that
        // trait's phenotype in type e. CompositeG, written beside them, is built from genotypic
        // values.
        composite_p(i, k, e) = weighted_composite_value(
            comp, [&](int id) { return id == 0 ? values.MarkerScore(i) : values.Values.PValue(i, id, e); });
      }
  }

  // The ".pou" rows: per environment type, per individual.
  rt::Unit& pou = result_file(ResultFile::PopulationValues);
  const std::string start = row_start(r.model, r.strategy, r.run, r.cycle);
  for (int e = 1; e <= ets; ++e)
    for (int i = 1; i <= n; ++i) {
      // One row is written per environment type and individual, with each trait's G, P and Hamming
      // value, then each composite's genotypic and phenotypic value.
      std::string row = start + name_title(ges.ETs(e).ETName) + integer_field(i);
      for (int t = 1; t <= traits; ++t)
        row += real_field(values.Values.GValue(i, t, e)) + real_field(values.Values.PValue(i, t, e)) +
               real_field(values.Stats.IndHammingTraitET(i, t, e));
      for (int k = 1; k <= set.NumCompositeTraits; ++k)
        row += real_field(w.CompositeG(i, k, e)) + real_field(composite_p(i, k, e));
      pou.write_line(row);
    }

  // The record population file, which the library's population reader reads back.
  const std::string name = record_population_file_name(brlib::file_tables().OutputBaseName, r);
  // Replace status overwrites any file already of that name.
  rt::Unit& file = rt::open(kPopulationOutputUnit, name, rt::Status::Replace);
  file.write_line(kVersionLine);
  file.write_line();
  file.write_line("! Population Type (1=alleles; 2= allele frequency; 3= specified)");
  file.write_line("   1");
  file.write_line();
  file.write_line("! Population name");
  file.write_line("BRINDLE engine population");
  file.write_line();
  file.write_line("! Compatiblity Check (see if population fits the g-e system)");
  file.write_line("!     Row 1: Number of genes");
  file.write_line("!     Row 2: Number of alleles per gene");
  file.write_line(rt::format_I(6, ges.NumGenes));
  std::string alleles = "   ";
  // widest holds the largest allele count. Below 10, each allele is written as one digit
  // character; otherwise it is written as a two-wide field followed by a comma.
  int widest = 0;
  for (int g = 1; g <= ges.NumGenes; ++g) {
    alleles += rt::format_I(3, ges.Genes(g).NumAlleles);
    widest = std::max(widest, int(ges.Genes(g).NumAlleles));
  }
  file.write_line(alleles);
  file.write_line();
  file.write_line("! Population size");
  file.write_line(rt::format_I(16, n));
  file.write_line("! Population structure");
  const bool markers = ges.Traits(0).NumTraitGenes >= 1;
  for (int i = 1; i <= n; ++i) {
    for (int h = 1; h <= 2; ++h) {
      std::string line;
      for (int g = 1; g <= ges.NumGenes; ++g) {
        // A blank separates neighbouring genes that lie on different chromosomes.
        if (g >= 2 && ges.Genes(g).GeneChromosome != ges.Genes(g - 1).GeneChromosome) line += ' ';
        const int allele = copy.Genotype(i, g, h);
        if (widest < 10) {
          line += char('0' + allele);
        } else {
          line += rt::format_I(2, allele) + ",";
        }
      }
      // When trait 0 has at least one gene, the second homologue line of each individual gets ten
      // trailing blanks.
      if (h == 2 && markers) line += std::string(10, ' ');
      file.write_line(line);
    }
    // A blank line follows each individual's two homologue lines.
    file.write_line();
  }
  rt::close(kPopulationOutputUnit);
}

void write_mating_designs(const RecordWork& w, const RecordIndex& r) {
  // There are three designs, each with its own result unit: -1 mating times with as many families
  // as individuals, then 200 families with 1 and with 10 mating times.
  const struct {
    int mating_times, families;
    ResultFile file;
  } designs[] = {{-1, w.RecordCopy.PopSize, ResultFile::MatingDesign1},
                 {1, 200, ResultFile::MatingDesign2},
                 {10, 200, ResultFile::MatingDesign3}};
  for (const auto& d : designs)
    VARIANCECOMPONENTS(w.RecordCopy, d.mating_times, d.families, 10, r.model, r.strategy, r.run, r.cycle,
                       result_unit(d.file));
}

}  // namespace tallis
