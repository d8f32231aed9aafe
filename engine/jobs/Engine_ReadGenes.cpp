#include "Engine_ReadGenes.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

#include "Engine_Log.h"
#include "Engine_ReadSupport.h"
#include "GESystem.h"
#include "GenotypeClass.h"

namespace engine {

namespace {

// G-P mapping types of a QTL row.
enum class Mapping : int { Additive = 1, Epistatic = 2, Plugin = 3 };
// Effect storage of an additive gene that the reader resolves itself.
constexpr int kExplicitValues = 0;
constexpr int kMADParameters = -1;
// Marker definitions that carry their own values.
constexpr int kMarkerValues = 0;
constexpr int kMarkerWithoutValues = -1;
constexpr int kOwnMarkerType = 3;

constexpr int kAlleleNameWidth = brlib::kAlleleNameLength;
// What the genes copied from one gene may take, as the library's reader allows a drawn population.
constexpr std::int64_t kCopiedGeneBytes = std::int64_t(1) << 30;

// Genotype classes of a gene; an allele count below 1 has none.
int classes_of(const brlib::Gene& gene) { return gene.NumAlleles < 1 ? 0 : brlib::class_count(gene.NumAlleles); }

// One free-format read from the start of a row: `leading` integer columns passed over, then
// the items. True when the job goes on.
template <class... Items>
bool read_row(JobStatus& status, int error_code, int gene, int leading, Items&&... items) {
  return checked(status, error_code, gene, [&] {
    rt::ListRead r(input_unit());
    int scratch = 0;
    for (int i = 0; i < leading; ++i) r >> scratch;
    (r.get(items), ...);
  });
}

// One QTL row of slot s in environment type e (the first row carries the trait column too).
bool read_qtl_row(brlib::Gene& gene, int g, int s, int e, JobStatus& status) {
  const int leading = e == 1 ? 4 : 3;
  int mapping = 0;
  if (!read_row(status, 149, g, leading - 2, mapping)) return false;
  // Every further read of the row starts again at its beginning.
  step_back();
  switch (static_cast<Mapping>(mapping)) {
    case Mapping::Additive: {
      int& effect = gene.EffectType(s, e);
      if (!read_row(status, 126, g, leading - 1, effect)) return false;
      if (effect == kExplicitValues) {
        step_back();
        return read_row(status, 127, g, leading, std::span<float>(gene.GenoValue.run(s, e), classes_of(gene)));
      }
      if (effect == kMADParameters) {
        if (gene.NumAlleles > 2) return fail_job(status, 128, g);
        step_back();
        float& m = gene.GeneEffects(s, e, 1);
        float& a = gene.GeneEffects(s, e, 2);
        float& d = gene.GeneEffects(s, e, 3);
        if (!read_row(status, 129, g, leading, m, a, d)) return false;
        // AA, Aa, aa; a gene with one allele has AA only.
        const float values[] = {m + a, m + d, m - a};
        for (int c = 1; c <= classes_of(gene); ++c) gene.GenoValue(s, e, c) = values[c - 1];
        effect = kExplicitValues;
      }
      return true;
    }
    // The highest number named sizes the network (plug-in) table, whose elements follow in the file.
    case Mapping::Epistatic:
      return read_row(status, 125, g, leading - 1, gene.GeneNetwork(s, e)) &&
             within(gene.GeneNetwork(s, e), 0, records_left(), status, 140, g);
    case Mapping::Plugin:
      return read_row(status, 150, g, leading - 1, gene.GenePlugin(s, e)) &&
             within(gene.GenePlugin(s, e), 0, records_left(), status, 140, g);
  }
  return fail_job(status, 149, g);
}

// The bytes of a gene's slot tables, roughly.
std::int64_t table_bytes(const brlib::Gene& gene, int ets) {
  const std::int64_t cells = std::int64_t(std::max(gene.NumGeneTraits, 0)) * std::max(ets, 0);
  return cells * (4 * (classes_of(gene) + 3) + 16) + 4 * classes_of(gene) + 64;
}

}  // namespace

void ENGINE_READGENES(JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  ENGINE_LOG(0);
  ENGINE_LOG(15);
  for (int g = 1; g <= sys.NumGenes; ++g) {
    brlib::Gene& gene = sys.Genes(g);
    skip_comments();
    ENGINE_LOG(5, g);
    int number = 0;
    if (!read_free(status, 117, g, number)) return;
    if (!read_name_if(sys.GeneNamesDefined, status, 118, g, gene.GeneName, brlib::kNameLength)) return;

    // The gene line is read three times, each read from its start.
    int chromosome = 0;
    float recomb = 0.0f;
    std::int8_t alleles = 0;
    if (!read_free(status, 119, g, gene.GeneChromosome, gene.RecombFreq)) return;
    step_back();
    if (!read_free(status, 120, g, chromosome, recomb, gene.NumAlleles)) return;
    step_back();
    if (!read_free(status, 122, g, chromosome, recomb, alleles, gene.NumGeneTraits)) return;
    // One slot per trait at most, and each slot takes one row per environment type.
    if (!within(gene.NumGeneTraits, INT32_MIN, std::max(sys.NumTraits, 0), status, 177, g) ||
        !within(std::int64_t(std::max(gene.NumGeneTraits, 0)) * std::max(sys.NumETs, 0), 0, records_left(), status,
                177, g))
      return;

    if (sys.AlleleNamesDefined == 1) {
      gene.AlleleNames.make(1, gene.NumAlleles, brlib::blanks(kAlleleNameWidth));
      for (std::string& name : gene.AlleleNames)
        if (!read_text(status, 121, g, name, kAlleleNameWidth)) return;
    }

    if (gene.NumGeneTraits >= 1) {
      ENGINE_READQTLGENE(g, status);
    } else {
      ENGINE_READMARKERGENE(g, status);
    }
    if (status == JobStatus::Failed) return;

    // Same for all genes: gene g stands for every gene from the second on, and the section ends.
    if (number == 0) {
      // The copies have no records behind them: their tables are held to a budget instead.
      if (!within(std::int64_t(sys.NumGenes) * table_bytes(gene, sys.NumETs), 0, kCopiedGeneBytes, status, 170))
        return;
      for (int g2 = 2; g2 <= sys.NumGenes; ++g2) {
        ENGINE_LOG(5, g2);
        if (g2 == g) continue;
        brlib::Gene& copy = sys.Genes(g2);
        const std::int8_t own_interest = copy.AlleleOfInterest;
        copy = gene;
        copy.AlleleOfInterest = own_interest;
      }
      return;
    }
  }
}

void ENGINE_READQTLGENE(int g, JobStatus& status) {
  brlib::GESystem& sys = brlib::ge_system();
  brlib::Gene& gene = sys.Genes(g);
  const int slots = gene.NumGeneTraits;
  const int ets = sys.NumETs;
  gene.GeneTraits.make(1, slots, 0);
  gene.ETAlleleOfInterest.make(1, slots, 1, ets, std::int8_t(0));
  gene.EffectType.make(1, slots, 1, ets, 0);
  gene.GeneNetwork.make(1, slots, 1, ets, 0);
  gene.GenePlugin.make(1, slots, 1, ets, 0);
  gene.GeneEffects.make(1, slots, 1, ets, 1, 3, 0.0f);
  gene.GenoValue.make(1, slots, 1, ets, 1, classes_of(gene), 0.0f);

  bool has_marker_row = false;
  for (int s = 1; s <= slots; ++s) {
    int& trait = gene.GeneTraits(s);
    if (!checked(status, 123, g, [&] { rt::peek(input_unit(), trait); })) return;
    if (trait == 0) {
      // A row that starts with 0 is the gene's marker row; a gene has one at most.
      if (has_marker_row) {
        fail_job(status, 130, g);
        return;
      }
      has_marker_row = true;
      ENGINE_READMARKERGENE(g, status);
      if (status == JobStatus::Failed) return;
      if (!checked(status, 124, g, [&] { rt::peek(input_unit(), trait); })) return;
    }
    for (int e = 1; e <= ets; ++e)
      if (!read_qtl_row(gene, g, s, e, status)) return;
  }
}

void ENGINE_READMARKERGENE(int g, JobStatus& status) {
  brlib::Gene& gene = brlib::ge_system().Genes(g);
  gene.MarkerValue.make(1, classes_of(gene), 0.0f);
  int trait_column = 0;
  if (!read_row(status, 130, g, 0, trait_column, gene.MarkerInput)) return;
  switch (gene.MarkerInput) {
    case kMarkerValues:
      step_back();
      if (!read_row(status, 131, g, 2, gene.MarkerValue)) return;
      gene.MarkerType = kOwnMarkerType;
      return;
    case kMarkerWithoutValues:
      gene.MarkerType = kOwnMarkerType;
      return;
    default:
      // A dominant (1) or co-dominant (2) marker of another gene.
      step_back();
      if (!read_row(status, 132, g, 2, gene.MarkerGene)) return;
      gene.MarkerType = gene.MarkerInput;
      return;
  }
}

}  // namespace engine
