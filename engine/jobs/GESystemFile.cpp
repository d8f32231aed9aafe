/*
 * Writes the G-E system as fixed-column text through OutputText. write_ges_sections calls the
 * seven section writers in a fixed order. Each writer reads the shared global G-E system and
 * appends its lines. ges_file_text keeps the result in memory, while write_ges_file writes it to a
 * path and finishes the file. The system's counts decide how many rows and values each section
 * writes. Name lines appear only where the matching names flag is exactly 1, so the header's flags
 * and the later sections must agree for the file to read back.
 */
#include "GESystemFile.h"

#include <span>

#include "AlleleRows.h"
#include "GESystem.h"
#include "GenotypeClass.h"
#include "runtime/Stop.h"

namespace engine {

namespace {

using brlib::GESystem;
using brlib::ge_system;

// Gives a view of the first count elements, cut to the array's size, so a count larger than the
// array never reads past it. Example: count 5 on a 3-element array gives 3 items. An unmade array
// or a count of 0 or less gives an empty view, which list() writes as one empty line.
template <class T>
std::span<const T> items(const brlib::Array1<T>& a, int count) {
  if (!a.made() || count <= 0) return {};
  return {a.data(), std::min(std::size_t(count), a.size())};
}

// A negative allele count gives 0 classes, so every per-class loop below writes nothing for that
// gene.
int classes_of(const brlib::Gene& gene) { return gene.NumAlleles < 0 ? 0 : brlib::class_count(gene.NumAlleles); }

void write_lines(OutputText& out, std::initializer_list<const char*> lines) {
  for (const char* l : lines) out.line(l);
}

// Trait 0 is written in a short form. After its gene lists, or after its counts line when it has
// no genes, it returns before the additive, network and plug-in lists and before the error block.
void write_trait(OutputText& out, const GESystem& sys, int t) {
  const brlib::Trait& trait = sys.Traits(t);
  out.empty_line().empty_line().empty_line();
  out.I(4, t).end_line();
  if (sys.TraitNamesDefined == 1) out.line(trait.TraitName);
  out.I(5, trait.NumTraitGenes).I(5, trait.NumAdditiveGenes).I(5, trait.NumTraitNetworks).I(5, trait.NumTraitPlugins);
  out.end_line();
  // The additive, network and plug-in lists follow only when the trait has genes, and each only
  // when its own count is nonzero. A reader therefore depends on the counts line to know which
  // lists come next.
  if (trait.NumTraitGenes > 0) {
    out.list(5, items(trait.TraitGenes, trait.NumTraitGenes));
    out.list(5, items(trait.GeneTraitSlot, trait.NumTraitGenes));
    if (t == 0) return;
    if (trait.NumAdditiveGenes != 0) out.list(5, items(trait.AdditiveGenes, trait.NumAdditiveGenes));
    if (trait.NumTraitNetworks != 0) out.list(5, items(trait.TraitNetworks, trait.NumTraitNetworks));
    if (trait.NumTraitPlugins != 0) out.list(5, items(trait.TraitPlugins, trait.NumTraitPlugins));
  }
  if (t == 0) return;
  // Error block: the three error types on one line, then one line for each environment type with
  // its within, among and mixture errors in F14.5.
  out.empty_line();
  out.I(5, trait.WithinErrorType).I(5, trait.AmongErrorType).I(5, trait.MixtureErrorType).end_line();
  for (int e = 1; e <= sys.NumETs; ++e)
    out.F(14, 5, trait.ErrorTable(e, 1)).F(14, 5, trait.ErrorTable(e, 2)).F(14, 5, trait.ErrorTable(e, 3)).end_line();
}

// One block per gene: its number line, an optional name, the gene line, optional allele names, an
// optional marker row, then one row for each trait and environment pair.
void write_gene(OutputText& out, const GESystem& sys, int g) {
  const brlib::Gene& gene = sys.Genes(g);
  const int classes = classes_of(gene);
  out.I(4, g).end_line();
  if (sys.GeneNamesDefined == 1) out.line(gene.GeneName);
  out.X(4).I(3, gene.GeneChromosome).F(10, 6, gene.RecombFreq).I(3, gene.NumAlleles).I(3, gene.AlleleOfInterest);
  out.I(3, gene.NumGeneTraits).end_line();
  // Allele name lines appear only when the flag is 1 and the gene's name array exists; otherwise
  // this gene has no name lines.
  if (sys.AlleleNamesDefined == 1 && gene.AlleleNames.made())
    for (int a = 1; a <= gene.NumAlleles; ++a) out.line(gene.AlleleNames(a));

  // A marker gene gets an extra row under the trait columns, with trait 0, its marker type, the
  // gene it marks and one value per genotype class. Lines break after each 1000 values, so 2500
  // classes give lines of 1000, 1000 and 500. Without a value array, each value is written as 0.
  if (gene.MarkerType != 0) {
    out.X(27).I(3, 0).X(2).I(4, gene.MarkerType).I(4, gene.MarkerGene).X(8);
    for (int c = 1; c <= classes; ++c) {
      if (c > 1 && (c - 1) % 1000 == 0) out.end_line();
      out.F(11, 5, gene.MarkerValue.made() ? gene.MarkerValue(c) : 0.0f);
    }
    out.end_line();
  }

  // The trait number appears only on the first environment's row; on the others, blanks of the
  // same width keep the later columns aligned.
  for (int s = 1; s <= gene.NumGeneTraits; ++s) {
    for (int e = 1; e <= sys.NumETs; ++e) {
      out.X(27);
      if (e == 1)
        out.I(3, gene.GeneTraits(s));
      else
        out.X(3);
      const int network = gene.GeneNetwork(s, e);
      const int plugin = gene.GenePlugin(s, e);
      const int effect = gene.EffectType(s, e);
      out.I(4, e).I(4, gene.ETAlleleOfInterest(s, e)).I(4, network).I(4, plugin).I(4, effect);
      // Genotype values follow only when the effect type, network and plug-in are all 0 or below.
      // Otherwise the row ends after its five codes.
      if (effect <= 0 && network <= 0 && plugin <= 0)
        for (int c = 1; c <= classes; ++c) out.F(11, 5, gene.GenoValue(s, e, c));
      out.end_line();
    }
  }
  out.empty_line();
}

// Writes one target set. For each environment type, and then for the TPE at index NumETs+1, it
// writes two allele rows, one per homologue. Then comes one line per trait, trait 0 included, of
// NumETs+1 values. Example: 2 environment types give 6 allele rows and trait lines of 3 values.
void write_target_set(OutputText& out, const GESystem& sys, const AlleleRowWriter& rows,
                      const brlib::Array3<std::int8_t>& genotype, const brlib::Array2<float>& value) {
  const int tpe = sys.NumETs + 1;
  for (int e = 1; e <= tpe; ++e) {
    for (int h = 1; h <= 2; ++h) {
      // Genes of one environment index and homologue lie two bytes apart.
      const std::int8_t* first = sys.NumGenes > 0 ? &genotype(e, 1, h) : nullptr;
      // With no genes, the writer gets a null start, so genotype(e, 1, h) is never indexed.
      rows.write(out, first, 2);
    }
    out.empty_line();
  }
  // Each row t of the value table must hold at least NumETs+1 floats.
  for (int t = 0; t <= sys.NumTraits; ++t)
    out.list(14, 5, std::span<const float>(value.row(t), std::size_t(tpe)), 1000);
  out.empty_line().empty_line();
}

}  // namespace

std::string version_line() { return std::string("*** ") + kVersionText + " ***"; }

// Header: the version line, then four groups, each with a "!" heading and one line of numbers. The
// seven names flags written here decide which name lines the later sections contain.
void ENGINE_WRITEHEADER(OutputText& out) {
  const GESystem& sys = ge_system();
  out.line(version_line()).empty_line();
  out.line("!");
  out.line("! complexity of the system (alleles, epistasis, markers, random models, G-P plugins)");
  out.I(2, sys.AlleleModel).I(2, sys.EpistasisSwitch).I(2, sys.MarkerSwitch).I(2, sys.RandomModelsSwitch);
  out.I(2, sys.PluginSwitch).end_line().empty_line();
  out.line("! number of models, G-E system random seed");
  out.I(6, sys.NumModels).I(10, sys.GESeed).end_line().empty_line();
  out.line("! Names defined (ETs, Trts, Genes, Alls, EPN, GPM, pop)");
  for (int flag : {sys.ETNamesDefined, sys.TraitNamesDefined, sys.GeneNamesDefined, sys.AlleleNamesDefined,
                   sys.NetworkNamesDefined, sys.PluginNamesDefined, sys.PopNamesDefined})
    out.I(2, flag);
  out.end_line().empty_line();
  out.line("! # genes, # environment types, # traits, # networks, # GP plugins");
  out.I(5, sys.NumGenes).I(5, sys.NumETs).I(5, sys.NumTraits).I(5, sys.NumNetworks).I(5, sys.NumPlugins).end_line();
}

// For each environment type: its number, its name when ETNamesDefined is 1, its frequency in F8.5,
// and a blank line.
void ENGINE_WRITEENVIRONMENTS(OutputText& out) {
  const GESystem& sys = ge_system();
  out.empty_line().empty_line();
  write_lines(out, {"! Environment information...", "!     Row 1: Number", "!     Row 2: Name",
                    "!     Row 3: Frequency"});
  for (int e = 1; e <= sys.NumETs; ++e) {
    out.I(4, e).end_line();
    if (sys.ETNamesDefined == 1) out.line(sys.ETs(e).ETName);
    out.F(8, 5, sys.ETs(e).ETFreq).end_line();
    out.empty_line();
  }
}

void ENGINE_WRITETRAITS(OutputText& out) {
  const GESystem& sys = ge_system();
  out.empty_line();
  write_lines(out, {"! Trait information...", "!     Row 1: Number", "!     Row 2: Name",
                    "!     Row 3: No. of genes; additive genes; networks; plugins",
                    "!     Row 4: Which genes (additive first)",
                    "!     Row 5: Which trt for each gene (usually 1 unless pleotropic effects)",
                    "!     Row 6: Which additive genes", "!     Row 7: Which epistatic networks",
                    "!     Row 8: Which plugins", "!     Row 10: Error Types (Within; Among; Mixture)",
                    "!     Row 11: Within, Among, Mixture Error (each ETs)"});
  // Traits start at 0, so trait 0, in its short form, comes before the numbered traits.
  for (int t = 0; t <= sys.NumTraits; ++t) write_trait(out, sys, t);
}

void ENGINE_WRITEGENES(OutputText& out) {
  const GESystem& sys = ge_system();
  out.empty_line();
  write_lines(out, {"! Gene information...", "!     Row 1: Number", "!     Row 2 C2: Which chromosome",
                    "!     Row 2 C3: Recombination frequecy", "!     Row 2 C4: Number of alleles",
                    "!     Row 2 C5: Allele of interest in TPE", "!     Row 2 C6: Number of traits",
                    "!     Row 3 C7: Which trait(s)", "!     Row 3 C8: Which environment type",
                    "!     Row 3 C9: Allele of interest in environment type",
                    "!     Row 3 C10: Which epistatic network", "!     Row 3 C11: Which plugin",
                    "!     Row 3 C12: Fitness type", "!     Row 3 C13+: Genotype values (order: AA,Aa,aa)", "!",
                    "!  1  2     3      4  5  6   7   8   9  10  11  12     13+"});
  for (int g = 1; g <= sys.NumGenes; ++g) write_gene(out, sys, g);
}

void ENGINE_WRITENETWORKS(OutputText& out) {
  const GESystem& sys = ge_system();
  if (sys.NumNetworks == 0) return;
  out.empty_line();
  write_lines(out, {"! Epistasis information...", "!     Row 1: Number", "!     Row 2: Name",
                    "!     Row 3: No. genes interacting", "!     Row 4: Which genes interacting",
                    "!     Row 5: No. genotype combinations", "!     Row 6: Which trait", "!     Row 7: Fitness type",
                    "!     Row 8: No. of environment types", "!     Row 9: Which environment types",
                    "!     Row 10+: Network values"});
  // Each network block gives each count on its own line, directly followed by the list that count
  // sizes.
  for (int k = 1; k <= sys.NumNetworks; ++k) {
    const brlib::EpistaticNetwork& net = sys.Networks(k);
    out.I(4, k).end_line();
    if (sys.NetworkNamesDefined == 1) out.line(net.NetName);
    out.I(6, net.NumNetGenes).end_line();
    out.list(6, items(net.NetGenes, net.NumNetGenes));
    out.I(6, net.NumCombinations).end_line();
    out.I(6, net.NetTrait).end_line();
    out.I(6, net.NetFitnessType).end_line();
    out.I(6, net.NumNetETs).end_line();
    out.list(6, items(net.NetETs, net.NumNetETs));
    // Values are written only for fitness type 0: NumCombinations of them, nine to a line in
    // F13.5. Example: 20 combinations give lines of 9, 9 and 2.
    if (net.NetFitnessType == 0) out.list(13, 5, items(net.NetValues, net.NumCombinations), 9);
    out.empty_line();
  }
}

void ENGINE_WRITEPLUGINS(OutputText& out) {
  const GESystem& sys = ge_system();
  // With no plug-ins the section is left out entirely, heading included.
  if (sys.NumPlugins == 0) return;
  out.empty_line();
  write_lines(out, {"! GP Plugin information...", "!     Row 1: Number", "!     Row 2: Name",
                    "!     Row 3: Type (1=Gene Network)", "!     Row 4: Filename", "!     Row 6: No. genes interacting",
                    "!     Row 7: Which genes interacting", "!     Row 8: Which trait",
                    "!     Row 9: No. of environment types", "!     Row10: Which environment types"});
  for (int p = 1; p <= sys.NumPlugins; ++p) {
    const brlib::PluginModel& plugin = sys.Plugins(p);
    out.I(4, p).end_line();
    if (sys.PluginNamesDefined == 1) out.line(plugin.PluginName);
    out.I(6, plugin.PluginType).end_line();
    // The plug-in file name takes a whole line, with any trailing blanks kept.
    out.line(plugin.PluginFile);
    out.I(6, plugin.NumPluginGenes).end_line();
    out.list(6, items(plugin.PluginGenes, plugin.NumPluginGenes));
    out.I(6, plugin.PluginTrait).end_line();
    out.I(6, plugin.NumPluginETs).end_line();
    out.list(6, items(plugin.PluginETs, plugin.NumPluginETs));
    out.empty_line();
  }
}

void ENGINE_WRITETARGETGENOTYPES(OutputText& out) {
  const GESystem& sys = ge_system();
  out.empty_line();
  write_lines(out, {"! Target Genotype information (Best & Worst)...",
                    "!     First Row Sets: Allelic combinations (each ET & TPE)",
                    "!     Second Row Sets: Genotype values (each ET & TPE) x Trait", "!"});
  // One row writer serves both sets. The best set comes first, then the worst, each with its own
  // genotype and value tables.
  const AlleleRowWriter rows(sys);
  write_target_set(out, sys, rows, sys.TargetGenotype, sys.BestValue);
  write_target_set(out, sys, rows, sys.WorstGenotype, sys.WorstValue);
}

// This call order is the file's layout. Moving or skipping a section changes where the reader
// finds every later section.
void write_ges_sections(OutputText& out) {
  ENGINE_WRITEHEADER(out);
  ENGINE_WRITEENVIRONMENTS(out);
  ENGINE_WRITETRAITS(out);
  ENGINE_WRITEGENES(out);
  ENGINE_WRITENETWORKS(out);
  ENGINE_WRITEPLUGINS(out);
  ENGINE_WRITETARGETGENOTYPES(out);
}

// No path is given, so end_line never spills and text() returns the whole file.
std::string ges_file_text() {
  OutputText out;
  write_ges_sections(out);
  return out.text();
}

// An rt::Fatal raised while writing becomes a stop whose message names the file. If that stop
// leaves by an exception, the OutputText destructor closes and removes whatever was already
// spilled.
void write_ges_file(const std::string& path) {
  OutputText out(path);
  try {
    write_ges_sections(out);
  } catch (const rt::Fatal& e) {
    rt::stop("Cannot write the G-E system file '" + path + "': " + e.what());
  }
  out.finish();
}

}  // namespace engine
