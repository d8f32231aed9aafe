/*
 * Writes two debug reports to output unit 0 of the file tables: a population report and a G-E
 * system report. BRLIB_DEBUG opens that unit through BRLIB_DEBUG0, writes the report the code
 * names, then closes it, keeping the unit number in g_debug_unit. The population report reads
 * parents, alleles and phenotype values from the caller's population. Marker scores and statistics
 * come from a module-level work copy, which is filled with the same genotypes, scored, and
 * released by a scope guard when the report ends. The G-E system report walks each trait with
 * genes, its gene effects, networks, plug-ins and target values, then the best and worst target
 * genotypes.
 */
#include "Brlibm_Debug.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_MarkerScores.h"
#include "FileTables.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "Population.h"
#include "Text.h"
#include "runtime/Format.h"
#include "LibraryError.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

namespace {

constexpr const char* kRoutine = "Brlib_Debug";

// Written by BRLIB_DEBUG0 when BRLIB_DEBUG opens the report file, and then passed to the report
// and the close.
std::int32_t g_debug_unit = 0;

Population& debug_population() {
  // A function-local static, so it is built at first use and lasts across calls; DebugPopulation
  // hands out this same record.
  static Population population;
  return population;
}

// Values of one report line; a longer list continues on further lines.
constexpr int kMarkerValuesPerLine = 100;
// Ten genotype values fit on a line of the gene effects table, against a hundred for marker and
// TPE values.
constexpr int kGenoValuesPerLine = 10;
constexpr int kTPEValuesPerLine = 100;

// Releases the work copy when the report ends, also when it ends the program.
struct DebugPopulationRelease {
  // Runs when BRLIB_DEBUG1 leaves its scope, also through library_error, so the arrays made for
  // the work copy do not stay allocated between reports. The next report's reset drops whatever
  // the release code leaves behind.
  ~DebugPopulationRelease() {
    BRLIB_CLOSEDOWN(static_cast<int>(RecordPart::WholePopulation), debug_population());
  }
};



bool chromosome_blank(const GESystem& ge, int g) {
  // Gene 1 never gets a blank: it has no column before it.
  return g > 1 && ge.Genes(g).GeneChromosome != ge.Genes(g - 1).GeneChromosome;
}

// One column per gene, with a blank column where the chromosome changes.
template <class AlleleOf>
void allele_columns(rt::Line& line, const GESystem& ge, AlleleOf allele_of) {
  for (int g = 1; g <= ge.NumGenes; ++g) {
    if (chromosome_blank(ge, g)) line.X(1);
    line.I(1, allele_of(g));
  }
}

// ---------------------------------------------------------------------------------------------
// Population report

// The report reads the population through the counts of the G-E system and of its own value
// part; arrays made for another system or other counts would be read outside their bounds.
void check_reported_population(const Population& pop, const GESystem& ge) {
  const int n = pop.PopSize;
  // The report loops over PopSize and NumGenes, not over the table's extents, so both must match
  // exactly.
  if (!pop.Genotype.made() || pop.Genotype.pop_size() != n || pop.Genotype.num_genes() != ge.NumGenes)
    library_error(kRoutine, "the population's genotypes do not match its size and the G-E system");
  if (!pop.Parents.made() || int(pop.Parents.extent(1)) != n || pop.Parents.extent(2) != 2)
    library_error(kRoutine, "the population's parents do not match its size");
  const PopulationValues& v = pop.Values;
  // Without a phenotype table no value columns are written, so the rest of the value part is not
  // checked.
  if (!v.PValue.made()) return;
  // Negative counts are taken as 0 so that they compare equal to empty extents.
  const int slots = std::max(v.NumEnvSlots, 0);
  const int traits = std::max(v.NumValueTraits, 0);
  if (!v.EnvSlotET.made() || int(v.EnvSlotET.extent(1)) != n || int(v.EnvSlotET.extent(2)) != slots ||
      !v.ValueTraits.made() || int(v.ValueTraits.size()) != traits || int(v.PValue.extent(1)) != n ||
      int(v.PValue.extent(2)) != traits || int(v.PValue.extent(3)) != slots)
    library_error(kRoutine, "the population's value part does not match its counts");
}

bool has_marker_loci(const GESystem& ge) {
  // Trait 0 holds the marker genes; markers are reported when that trait has at least one gene.
  return ge.Traits.made() && ge.Traits(0).NumTraitGenes > 0;
}

// Three lines of gene numbers: hundreds, tens and units digits above each allele column.
void write_gene_number_header(rt::Unit& out, const GESystem& ge) {
  const int num_genes = ge.NumGenes;
  // For place 100, then 10, this writes that digit of every gene from gene `place` on. A system
  // with fewer genes than `place` gets an empty line.
  for (int place : {100, 10}) {
    rt::Line line;
    line.X(10);
    if (num_genes >= place) {
      // Gene `place` on chromosome c is preceded by place - 1 allele columns and, with chromosomes
      // numbered in gene order from 1, by c - 1 blanks. For example, gene 10 on chromosome 3
      // starts after 11 columns.
      line.X(ge.Genes(place).GeneChromosome + place - 2);
      for (int g = place; g <= num_genes; ++g) {
        // The blank before the first printed gene is already part of the lead-in, hence g > place.
        if (g > place && chromosome_blank(ge, g)) line.X(1);
        // Gene 123 shows 1 on the hundreds line and 2 on the tens line; the units line below shows
        // 3.
        line.I(1, (g / place) % 10);
      }
    }
    out.write_line(line);
  }
  rt::Line units;
  units.X(10);
  allele_columns(units, ge, [](int g) { return g % 10; });
  out.write_line(units);
}

void write_individuals(rt::Unit& out, const Population& pop, const Population& dp, const GESystem& ge) {
  const PopulationStatistics& st = dp.Stats;
  const PopulationValues& v = pop.Values;
  const bool markers = has_marker_loci(ge);
  const bool values = v.PValue.made();
  for (int i = 1; i <= pop.PopSize; ++i) {
    rt::Line a;
    // The first line holds the individual, its first parent and homologue 1. Then come the marker
    // score and, per trait, each environment type's value followed by the TPE value.
    a.I(4, i).I(4, pop.Parents(i, 1)).X(2);
    allele_columns(a, ge, [&](int g) { return pop.Genotype(i, g, 1); });
    // The marker score comes from the work copy, where BRLIB_MARKERSCORES computed it, not from
    // the caller's population.
    if (markers) a.F(8, 3, dp.MarkerScore(i)).X(2);
    for (int t = 1; t <= ge.NumTraits; ++t) {
      for (int e = 1; e <= ge.NumETs; ++e) a.F(8, 3, st.IndTraitValueET(i, t, e));
      a.F(8, 3, st.IndTraitValue(i, t)).X(2);
    }
    // Each value trait prints its trait number, then an environment type and its phenotype for
    // every slot of this individual.
    if (values) {
      for (int k = 1; k <= v.NumValueTraits; ++k) {
        a.A("Trt").I(1, v.ValueTraits(k)).X(2);
        for (int s = 1; s <= v.NumEnvSlots; ++s)
          a.A(" ET").I(2, v.EnvSlotET(i, s)).F(8, 3, v.PValue(i, k, s));
      }
    }
    out.write_line(a);

    rt::Line b;
    // The second line holds the second parent and homologue 2. Ten blanks stand in for the marker
    // score's F8.3 and its two spaces, so the trait AD columns line up under the values above.
    b.X(4).I(4, pop.Parents(i, 2)).X(2);
    allele_columns(b, ge, [&](int g) { return pop.Genotype(i, g, 2); });
    if (markers) b.X(10);
    for (int t = 1; t <= ge.NumTraits; ++t) {
      for (int e = 1; e <= ge.NumETs; ++e) b.F(8, 3, st.IndTraitADET(i, t, e));
      b.F(8, 3, st.IndTraitAD(i, t)).X(2);
    }
    out.write_line(b);
    // An empty line separates individuals.
    out.write_line();
  }
}

// Frequency of allele a of a gene; an allele outside the gene is a G-E system fault.
float allele_frequency(const AlleleStatRecord& record, int g, int a) {
  // The allele numbers come from the gene settings while the frequencies come from the statistics
  // record, so they are checked against the record's own bounds.
  if (!record.AlleleFreqs.made() || a < record.AlleleFreqs.lower() || a > record.AlleleFreqs.upper())
    library_error(kRoutine, "allele " + std::to_string(a) + " of gene " + std::to_string(g) +
                " lies outside the gene's alleles");
  return record.AlleleFreqs(a);
}

void write_statistics(rt::Unit& out, const Population& dp, const GESystem& ge) {
  const PopulationStatistics& st = dp.Stats;
  const int num_ets = ge.NumETs;

  out.write_line("Fitness: (ETs & TPE)");
  // Each trait gets two lines: means by environment type then the TPE mean, and below them the AD
  // values in the same columns.
  for (int t = 1; t <= ge.NumTraits; ++t) {
    rt::Line mean;
    mean.A("Trt").I(2, t);
    for (int e = 1; e <= num_ets; ++e) mean.F(8, 3, st.TraitMeanET(t, e));
    mean.F(8, 3, st.TraitMean(t));
    out.write_line(mean);
    rt::Line ad;
    ad.X(5);
    for (int e = 1; e <= num_ets; ++e) ad.F(8, 3, st.TraitADET(t, e));
    ad.F(8, 3, st.TraitAD(t));
    out.write_line(ad);
  }

  out.write_line();
  out.write_line("Gene Frequency: (Gene; iall; iallback; PIC; all alleles)");
  for (int g = 1; g <= ge.NumGenes; ++g) {
    const Gene& gene = ge.Genes(g);
    const AlleleStatRecord& record = st.GeneAlleleStats(g);
    // An unset allele of interest (0) falls back to allele 1, and an unset background allele to
    // the allele of interest. With both 0, allele 1's frequency is printed twice.
    const int iall = gene.AlleleOfInterest != 0 ? gene.AlleleOfInterest : 1;
    const int iallback = gene.BackgroundAllele != 0 ? gene.BackgroundAllele : iall;
    rt::Line line;
    line.I(3, g).F(8, 3, allele_frequency(record, g, iall)).F(8, 3, allele_frequency(record, g, iallback));
    line.X(2).F(8, 3, record.PIC).X(2);
    for (int a = 1; a <= gene.NumAlleles; ++a) line.F(8, 3, allele_frequency(record, g, a));
    out.write_line(line);
  }

  out.write_line();
  out.write_line("Hamming Distance: (ETs & TPE)");
  rt::Line all;
  // The "All" row holds the Hamming distance over all traits, by environment type and then for the
  // TPE.
  all.A("All").X(2);
  for (int e = 1; e <= num_ets; ++e) all.F(8, 3, st.HammingET(e));
  all.F(8, 3, st.HammingTPE);
  out.write_line(all);
  for (int t = 1; t <= ge.NumTraits; ++t) {
    rt::Line line;
    line.A("Trt").I(2, t);
    for (int e = 1; e <= num_ets; ++e) line.F(8, 3, st.HammingTraitET(t, e));
    line.F(8, 3, st.HammingTrait(t));
    out.write_line(line);
  }

  out.write_line();
  out.write_line("Variances: (ETs)");
  for (int t = 1; t <= ge.NumTraits; ++t) {
    rt::Line observed;
    observed.A("Trt").I(2, t).A(" Obs");
    for (int e = 1; e <= num_ets; ++e) observed.F(8, 3, st.ObservedGenVar(t, e));
    out.write_line(observed);
    // Each row names a table and its third index: TheoreticalVar columns 1..3 are genetic,
    // additive and dominance variance, and Heritability columns 1..2 are narrow and broad.
    struct Row {
      std::string_view label;
      const Array3<float>& table;
      int column;
    };
    const Row rows[] = {{"Th_Gen", st.TheoreticalVar, 1}, {"Th_Add", st.TheoreticalVar, 2},
                        {"Th_Dom", st.TheoreticalVar, 3}, {"Th_h2 ", st.Heritability, 1},
                        {"Th_H2 ", st.Heritability, 2}};
    for (const Row& row : rows) {
      rt::Line line;
      line.X(3).A(row.label);
      for (int e = 1; e <= num_ets; ++e) line.F(8, 3, row.table(t, e, row.column));
      out.write_line(line);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// G-E system report

// Writes the values as f8.3, `per_line` to a line, each line opened by `lead` blanks; the first
// line continues the line in hand.
void write_value_lines(rt::Unit& out, const Array1<float>& values, int count, int per_line, int lead) {
  const int n = listed(values, count);
  int written = 0;
  // The do loop writes at least one line, so even an empty list ends the line in hand.
  do {
    rt::Line line;
    line.X(lead);
    // Values are indexed from the array's lower bound. With 250 values at 100 a line, the lines
    // take 100, 100 and 50.
    for (int j = 0; j < per_line && written < n; ++j) line.F(8, 3, values(values.lower() + written++));
    out.write_line(line);
  } while (written < n);
}

int effect_kind(const Gene& gene, int s, int e) {
  // A network is checked first, so a slot with both a network and a plug-in reports kind 2. Kind 1
  // means the genotype values themselves are listed.
  if (gene.GeneNetwork(s, e) != 0) return 2;
  if (gene.GenePlugin(s, e) != 0) return 3;
  return 1;
}

void write_gene_group(rt::Unit& out, const GESystem& ge, int t, int k) {
  const Trait& trait = ge.Traits(t);
  const int g = trait.TraitGenes(k);
  const int s = trait.GeneTraitSlot(k);
  if (g < 1 || g > ge.NumGenes) library_error(kRoutine, "trait " + std::to_string(t) + " lists gene " + std::to_string(g));
  const Gene& gene = ge.Genes(g);
  const int classes = class_count(gene.NumAlleles);

  rt::Line first;
  // The gene columns take 38 characters (5+5+4+9+5+5+5); continuation lines for further
  // environment types skip them with X(38).
  first.I(5, k).I(5, g).I(4, gene.GeneChromosome).F(9, 5, gene.RecombFreq);
  first.I(5, gene.AlleleOfInterest).I(5, gene.BackgroundAllele).A(5, " * ");
  out.write_partial(first);

  // Trait 0 is the marker trait: its genes list marker values, one per genotype class, instead of
  // effects per environment type.
  if (t == 0) {
    write_value_lines(out, gene.MarkerValue, classes, kMarkerValuesPerLine, 15);
  } else {
    // The trait slot indexes GeneNetwork, GenePlugin and GenoValue, so it must lie within the
    // gene's traits and those tables must exist.
    if (s < 1 || s > gene.NumGeneTraits || !gene.GeneNetwork.made() || !gene.GenePlugin.made() ||
        !gene.GenoValue.made())
      library_error(kRoutine, "gene " + std::to_string(g) + " has no trait slot " + std::to_string(s));
    for (int e = 1; e <= ge.NumETs; ++e) {
      rt::Line line;
      if (e > 1) line.X(38);
      const int kind = effect_kind(gene, s, e);
      line.I(5, e).I(5, kind);
      if (gene.ETAlleleOfInterest.made()) line.I(5, gene.ETAlleleOfInterest(s, e));
      out.write_partial(line);
      // Network and plug-in effects have no values listed here; the partial line is simply ended.
      if (kind != 1) {
        out.write_line();
        continue;
      }
      // Genotype values follow the partial line, ten to a line: 6 classes fit on one line, 15 take
      // lines of 10 and 5.
      int c = 1;
      do {
        rt::Line values;
        for (int j = 0; j < kGenoValuesPerLine && c <= classes; ++j) values.F(8, 3, gene.GenoValue(s, e, c++));
        out.write_line(values);
      } while (c <= classes);
    }

    const int entities = listed(trait.TPEEntities, trait.NumTPEEntities);
    // A trait with no TPE entities gets a notice instead of values.
    if (trait.NumTPEEntities == 0) {
      out.write_line(rt::Line().X(40).A("TPE").X(12).A("Cannot be computed"));
    } else {
      bool any_gene_entity = false;
      // Entities of kind 2 belong to networks; any other kind may carry values for a gene.
      for (int x = 1; x <= entities; ++x) any_gene_entity = any_gene_entity || trait.TPEEntities(x).EntityKind != 2;
      if (any_gene_entity) {
        out.write_partial(rt::Line().X(40).A("TPE"));
        for (int x = 1; x <= entities; ++x) {
          const TPEEntity& entity = trait.TPEEntities(x);
          // Only entities naming this gene write values, and the first of them continues the "TPE"
          // line. A gene with none leaves "TPE" alone for the final write_line to end.
          if (entity.EntityKind == 2 || entity.EntityIndex != g) continue;
          write_value_lines(out, entity.TPEValues, int(entity.TPEValues.size()), kTPEValuesPerLine, 9);
        }
      }
    }
  }
  // Ends a "TPE" still in hand, or else leaves one empty line.
  out.write_line();
}

// Network n belongs to the TPE network set of an entity when it has the same genes and
// combinations as the set's first network, which is what makes networks one set.
bool in_network_set(const GESystem& ge, int n, int first) {
  if (first < 1 || first > ge.NumNetworks) return false;
  if (n == first) return true;
  const EpistaticNetwork& a = ge.Networks(n);
  const EpistaticNetwork& b = ge.Networks(first);
  // Networks form one set only with the same combination count and the same gene list in the same
  // order.
  if (a.NumCombinations != b.NumCombinations) return false;
  const int genes = listed(a.NetGenes, a.NumNetGenes);
  if (genes != listed(b.NetGenes, b.NumNetGenes)) return false;
  for (int j = 1; j <= genes; ++j)
    if (a.NetGenes(j) != b.NetGenes(j)) return false;
  return true;
}

// One line per genotype class of the network's first gene, each with the values of the
// combinations that share that class.
void write_network_values(rt::Unit& out, const GESystem& ge, const EpistaticNetwork& net, const Array1<float>& values) {
  // Nothing is written for a network without genes or whose first gene lies outside the system.
  if (listed(net.NetGenes, net.NumNetGenes) < 1) return;
  const int g1 = net.NetGenes(1);
  if (g1 < 1 || g1 > ge.NumGenes) return;
  const int alleles = ge.Genes(g1).NumAlleles;
  const int classes = class_count(alleles);
  if (classes < 1) return;
  // The combinations are split evenly over the classes of the first gene: 9 combinations and 3
  // classes give 3 values a line.
  const int rest = net.NumCombinations / classes;
  // Values past the array's end are left off rather than read, so a short table gives short lines.
  const int available = values.made() ? int(values.size()) : 0;
  int offset = 0;
  // Classes run over allele pairs with a1 <= a2: with 2 alleles they are 11, 12 and 22.
  for (int a1 = 1; a1 <= alleles; ++a1) {
    for (int a2 = a1; a2 <= alleles; ++a2) {
      rt::Line line;
      line.X(19).A("Genotypes: ").A("a").I(1, a1).A("a").I(1, a2).A("_rest");
      for (int r = offset + 1; r <= offset + rest && r <= available; ++r) line.F(8, 3, values(values.lower() + r - 1));
      out.write_line(line);
      offset += rest;
    }
  }
}

void write_networks(rt::Unit& out, const GESystem& ge, int t) {
  const Trait& trait = ge.Traits(t);
  out.write_line("  Epistatic network effects =");
  out.write_line("  No.  Size  Comb  *  wgenes  *  wETs  *  [Values]");
  const int entities = listed(trait.TPEEntities, trait.NumTPEEntities);
  bool any_network_entity = false;
  // Kind 1 entities are gene entities; only another kind can hold network TPE values.
  for (int x = 1; x <= entities; ++x) any_network_entity = any_network_entity || trait.TPEEntities(x).EntityKind != 1;

  const int networks = listed(trait.TraitNetworks, trait.NumTraitNetworks);
  for (int k = 1; k <= networks; ++k) {
    const int n = trait.TraitNetworks(k);
    if (n < 1 || n > ge.NumNetworks) library_error(kRoutine, "trait " + std::to_string(t) + " lists network " + std::to_string(n));
    const EpistaticNetwork& net = ge.Networks(n);
    rt::Line head;
    head.I(5, k).I(5, net.NumNetGenes).I(7, net.NumCombinations).A("  * ");
    for (int j = 1; j <= listed(net.NetGenes, net.NumNetGenes); ++j) head.I(4, net.NetGenes(j));
    head.A(" * ");
    for (int j = 1; j <= listed(net.NetETs, net.NumNetETs); ++j) head.I(3, net.NetETs(j));
    head.A("  * ");
    out.write_line(head);
    write_network_values(out, ge, net, net.NetValues);
    out.write_line();

    // The TPE block appears only when the trait has an entity that can belong to a network set.
    if (trait.NumTPEEntities != 0 && any_network_entity) {
      out.write_line(rt::Line().X(33).A("TPE"));
      for (int x = 1; x <= entities; ++x) {
        const TPEEntity& entity = trait.TPEEntities(x);
        // An entity names the first network of its set, so each network of that set repeats the
        // entity's values.
        if (entity.EntityKind == 1 || !in_network_set(ge, n, entity.EntityIndex)) continue;
        write_network_values(out, ge, net, entity.TPEValues);
      }
      out.write_line();
    }
  }
}

void write_plugins(rt::Unit& out, const GESystem& ge, int t) {
  const Trait& trait = ge.Traits(t);
  out.write_line("  Gene-to-Phenotype Plugin information =");
  out.write_line("  No.  Type   Filename");
  const int plugins = listed(trait.TraitPlugins, trait.NumTraitPlugins);
  for (int k = 1; k <= plugins; ++k) {
    const int p = trait.TraitPlugins(k);
    if (p < 1 || p > ge.NumPlugins) library_error(kRoutine, "trait " + std::to_string(t) + " lists plug-in " + std::to_string(p));
    const PluginModel& plugin = ge.Plugins(p);
    // The plug-in file name is printed without trailing blanks.
    out.write_line(rt::Line().I(5, k).I(5, plugin.PluginType).X(3).A(trim_right(plugin.PluginFile)));
    rt::Line genes;
    genes.X(19).A("Genes =");
    for (int j = 1; j <= listed(plugin.PluginGenes, plugin.NumPluginGenes); ++j) genes.I(4, plugin.PluginGenes(j));
    out.write_line(genes);
    rt::Line ets;
    ets.X(19).A("Env =  ");
    for (int j = 1; j <= listed(plugin.PluginETs, plugin.NumPluginETs); ++j) ets.I(4, plugin.PluginETs(j));
    out.write_line(ets);
    out.write_line();
  }
}

// A row of a table with the environment types in its second index, from 1 to `last`.
void write_table_row(rt::Unit& out, std::string_view lead, const Array2<float>& table, int row, int column,
                     int last, bool by_row) {
  rt::Line line;
  line.X(6).A(lead);
  if (table.made()) {
    // With by_row the row is fixed and e runs along the second index; otherwise the column is
    // fixed and e runs along the first. An unmade table leaves only the label.
    for (int e = 1; e <= last; ++e) line.F(14, 3, by_row ? table(row, e) : table(e, column));
  }
  out.write_line(line);
}

void write_trait_block(rt::Unit& out, const GESystem& ge, int t) {
  const Trait& trait = ge.Traits(t);
  out.write_line();
  out.write_line(rt::Line().A("Trait = ").I(2, t));
  out.write_line(rt::Line().A("  Name of trait = ").X(15).A(trim_right(trait.TraitName)));
  out.write_line(rt::Line().A("  Number of genes =          ").I(5, trait.NumTraitGenes));
  out.write_line(rt::Line().A("  Number of additive genes = ").I(5, trait.NumAdditiveGenes));
  out.write_line(rt::Line().A("  Number of epistatic genes =").I(5, trait.NumTraitNetworks));
  out.write_line(rt::Line().A("  Number of GP plugin genes =").I(5, trait.NumTraitPlugins));

  out.write_line();
  out.write_line("  Gene effects = ");
  out.write_line("  No. Gene  Chr    RF    iall iallb *   ETs Type iall   Genotypes[AA Aa aa]");
  // The count is capped by both lists, so a slot list shorter than the gene list is never read
  // past its end.
  const int genes = std::min(listed(trait.TraitGenes, trait.NumTraitGenes), listed(trait.GeneTraitSlot, trait.NumTraitGenes));
  for (int k = 1; k <= genes; ++k) write_gene_group(out, ge, t, k);

  if (trait.NumTraitNetworks > 0) write_networks(out, ge, t);
  if (trait.NumTraitPlugins > 0) write_plugins(out, ge, t);

  // Best and worst values take one column past the environment types, for the TPE.
  const int all_ets = ge.NumETs + 1;
  out.write_line("  TG information= [ETs; TPE]");
  write_table_row(out, "Best:  ", ge.BestValue, t, 0, all_ets, true);
  write_table_row(out, "Worst: ", ge.WorstValue, t, 0, all_ets, true);
  out.write_line();

  // Errors are reported for real traits only, not for the marker trait 0.
  if (t >= 1) {
    out.write_line("  Error =  [each ET]");
    // ErrorTable has one row per environment type: column 1 is the within error, column 2 the
    // among error.
    write_table_row(out, "Within:", trait.ErrorTable, 0, 1, ge.NumETs, false);
    write_table_row(out, "Among: ", trait.ErrorTable, 0, 2, ge.NumETs, false);
    out.write_line();
  }
}

void write_genotype_set(rt::Unit& out, const GESystem& ge, std::string_view heading, const Array3<std::int8_t>& genotype) {
  out.write_line(rt::Line().X(2).A(heading));
  // Environment types 1..NumETs come first, then the TPE as slot NumETs + 1. An unmade genotype
  // table leaves empty allele lines.
  for (int e = 1; e <= ge.NumETs + 1; ++e) {
    if (e <= ge.NumETs)
      out.write_line(rt::Line().X(4).A("Env").I(3, e));
    else
      out.write_line(rt::Line().X(4).A("TPE"));
    for (int h = 1; h <= 2; ++h) {
      rt::Line line;
      line.X(6);
      if (genotype.made()) allele_columns(line, ge, [&](int g) { return genotype(e, g, h); });
      out.write_line(line);
    }
    out.write_line();
  }
}

}  // namespace

void BRLIB_DEBUG(std::int32_t code, const Population* pop, std::optional<std::int32_t> access) {
  // A missing access means append, so successive reports collect in one file. An unknown report
  // code writes nothing between open and close, and a null population skips the report.
  const std::int32_t how = access.value_or(static_cast<std::int32_t>(DebugAccess::Append));
  BRLIB_DEBUG0(how, static_cast<std::int32_t>(DebugAction::Open), g_debug_unit);
  switch (static_cast<DebugReport>(code)) {
    case DebugReport::PopulationReport:
      if (pop != nullptr) BRLIB_DEBUG1(*pop, g_debug_unit);
      break;
    case DebugReport::GESystemReport:
      BRLIB_DEBUG2(g_debug_unit);
      break;
  }
  BRLIB_DEBUG0(how, static_cast<std::int32_t>(DebugAction::Close), g_debug_unit);
}

void BRLIB_DEBUG0(std::int32_t access, std::int32_t action, std::int32_t& unit) {
  switch (static_cast<DebugAction>(action)) {
    case DebugAction::Open: {
      const FileTables& tables = file_tables();
      rt::Access mode = rt::Access::Append;
      switch (static_cast<DebugAccess>(access)) {
        case DebugAccess::Sequential: mode = rt::Access::Sequential; break;
        case DebugAccess::Append: mode = rt::Access::Append; break;
        // Only the two access codes are accepted; any other ends in a library error before the
        // file is touched.
        default: library_error(kRoutine, "access = " + std::to_string(access) + " is not 0 or 1");
      }
      // Every report goes to output unit 0 of the file tables, named by the base name and
      // extension 0, both with trailing blanks trimmed.
      unit = tables.OutputUnits(0);
      const std::string name = trim_name(trim_name(tables.OutputBaseName) + tables.OutputExtensions(0));
      rt::open(unit, name, rt::Status::Unknown, mode);
      break;
    }
    case DebugAction::Close:
      // Closing with Keep leaves the file for later reports to append to.
      rt::close(unit, rt::Disposition::Keep);
      break;
  }
}

void BRLIB_DEBUG1(const Population& pop, std::int32_t unit) {
  const GESystem& ge = ge_system();
  // An empty population is not checked; it gets the headings and statistics layout with no
  // individual lines.
  if (pop.PopSize >= 1) check_reported_population(pop, ge);

  Population& dp = debug_population();
  // The reset comes first, so no array from the previous report survives before the parts are made
  // again.
  dp = Population{};
  DebugPopulationRelease release_at_end;
  // Fitness 4, gene frequencies 3, no fixation, Hamming 3, variances 3, no distributions.
  dp.StatSwitch = {4, 3, 0, 3, 3, 0};
  dp.PopSize = pop.PopSize;
  // Only genotypes, statistics and marker scores are made for the work copy, sized by the PopSize
  // set just above.
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Genotypes), dp);
  BRLIB_INITIALISE(static_cast<int>(RecordPart::Statistics), dp);
  BRLIB_INITIALISE(static_cast<int>(RecordPart::MarkerScores), dp);

  bool uncreated = false;
  for (int i = 1; i <= pop.PopSize; ++i) {
    for (int h = 1; h <= 2; ++h) {
      const auto from = pop.Genotype.homologue(i, h);
      const auto to = dp.Genotype.homologue(i, h);
      // Each homologue is a contiguous run in both tables, so it copies as one block. The first
      // access to a fresh table clears it before the copy lands.
      std::copy(from.data(), from.data() + from.size(), to.data());
      // A single allele 0 anywhere marks the population as not yet created.
      uncreated = uncreated || std::find(from.data(), from.data() + from.size(), 0) != from.data() + from.size();
    }
  }
  // A population not yet created (an allele 0) gets its layout with every statistic 0.
  if (!uncreated) {
    // Scores and statistics are computed on the work copy only; the caller's population is never
    // written.
    BRLIB_MARKERSCORES(dp);
    BRLIB_CALCPOPSTATISTICS(dp);
  }

  rt::Unit& out = rt::unit(unit);
  out.write_line("***** Population Information *****");
  // The population name is fitted to its fixed length.
  out.write_line(rt::list_line(fit(pop.PopName, kPopNameLength)));
  out.write_line();
  out.write_line("* Population Structure *");
  out.write_line(rt::list_line("(Ind; Parents; Alleles; [Mrks]; G_Trt(ETs,TPE); [P_Trt])"));
  write_gene_number_header(out, ge);
  out.write_line();
  write_individuals(out, pop, dp, ge);
  out.write_line();
  out.write_line("* Population Statistics *");
  out.write_line();
  write_statistics(out, dp, ge);
  // Four empty lines close the report, keeping appended reports apart.
  for (int j = 0; j < 4; ++j) out.write_line();
}

void BRLIB_DEBUG2(std::int32_t unit) {
  const GESystem& ge = ge_system();
  rt::Unit& out = rt::unit(unit);

  out.write_line("***** Genotype-Environment System *****");
  out.write_line();
  out.write_line(rt::Line().A("Number of genes =             ").I(5, ge.NumGenes));
  rt::Line ets;
  ets.A("Number of environment types = ").I(5, ge.NumETs).A("  (");
  // The frequency of each environment type is written inside the parentheses.
  for (int e = 1; e <= listed(ge.ETs, ge.NumETs); ++e) ets.F(6, 3, ge.ETs(e).ETFreq);
  ets.X(1).A(")");
  out.write_line(ets);
  out.write_line(rt::Line().A("Number of epistatis networks =").I(5, ge.NumNetworks));
  out.write_line(rt::Line().A("Number of GP Plugin Models =  ").I(5, ge.NumPlugins));
  out.write_line(rt::Line().A("Number of traits =            ").I(5, ge.NumTraits));
  out.write_line(rt::Line().A("Number of chromosomes =       ").I(5, ge.NumChromosomes));
  out.write_line(rt::Line().A("Number of models =            ").I(5, ge.NumModels));
  // The G-E system ID line packs five switches, two columns each.
  out.write_line(rt::Line().A("Random seed =          ").I(12, ge.GESeed));
  out.write_line(rt::Line()
                     .A("G-E system ID =")
                     .I(2, ge.AlleleModel)
                     .I(2, ge.EpistasisSwitch)
                     .I(2, ge.MarkerSwitch)
                     .I(2, ge.RandomModelsSwitch)
                     .I(2, ge.PluginSwitch));

  // Traits run from 0 (markers) up to NumTraits but never past the array's upper bound. Traits
  // without genes are skipped.
  if (ge.Traits.made()) {
    for (int t = 0; t <= std::min(ge.NumTraits, ge.Traits.upper()); ++t)
      if (ge.Traits(t).NumTraitGenes != 0) write_trait_block(out, ge, t);
  }

  out.write_line();
  out.write_line("Target Genotype Information");
  out.write_line();
  // Best and worst target genotypes use the same layout, one block per environment type and one
  // for the TPE.
  write_genotype_set(out, ge, "Best = ", ge.TargetGenotype);
  write_genotype_set(out, ge, "Worst =", ge.WorstGenotype);
  for (int j = 0; j < 3; ++j) out.write_line();
}

std::int32_t DebugUnit() { return g_debug_unit; }

// After a population report this record has had its arrays released; its scalar fields still hold
// that report's settings.
const Population& DebugPopulation() { return debug_population(); }

}  // namespace brlib
