/*
 * Translates an old-format input file, read on unit 21, into the commented new format written on
 * unit 31. ENGINE_CONVERTFILE runs the section translators in file order: general counts,
 * environment types, traits, genes, networks, populations, diagnostics. It stops at the first
 * section that leaves status not 0. The counts from the general section size every later section.
 * The gene section passes on the highest network number it met, and that is how many networks the
 * next section reads. A conversion that fails removes the new file.
 */
#include "Engine_Convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "Brlibm_NextInput.h"
#include "ReadChecks.h"
#include "runtime/Format.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace engine {

namespace {

constexpr int kOld = 21;
constexpr int kNew = 31;
constexpr const char* kVersionText = "Version 2.2.04  - 27th June 2003";
// A gene's allele count is one byte in the G-E system; more cannot be a real old file.
constexpr int kMaxAlleles = 255;
// What the population settings of an old file may take.
constexpr std::int64_t kSettingsBudget = std::int64_t(1) << 28;

rt::Unit& old_file() { return rt::unit(kOld); }

// A line of the new file. A number too wide for its field is written in full, and a number that
// fills its field is kept apart from the field before it, so every value reads back.
class Row {
public:
  Row& I(int w, long long value) {
    return number(rt::format_I(w, value), [&] { return std::to_string(value); });
  }
  Row& F(int w, int d, double value) {
    return number(rt::format_F(w, d, value), [&] {
      char buf[64];
      // The fallback keeps d decimals and sets no field width.
      std::snprintf(buf, sizeof buf, "%.*f", d, value);
      return std::string(buf);
    });
  }
  Row& X(int n) {
    s_.append(std::size_t(n), ' ');
    return *this;
  }
  Row& A(std::string_view text) {
    s_ += text;
    return *this;
  }
  // A text field of at least `width` characters, blank-padded, never cut.
  Row& field(std::string_view text, std::size_t width) {
    s_ += text;
    // Longer text is kept whole, so the row may run past the width.
    if (text.size() < width) s_.append(width - text.size(), ' ');
    return *this;
  }
  void write() const { rt::unit(kNew).write_line(s_); }

private:
  template <class Full>
  Row& number(std::string text, Full full) {
    // If the fixed-width text holds a '*', it is replaced by the full number, so the value is
    // written whole.
    if (text.find('*') != std::string::npos) text = full();
    // A blank goes between a field ending in a non-blank and a field starting with one, so "7"
    // followed by "12" gives "7 12", not "712". The first field of a row never gets a blank.
    if (!s_.empty() && s_.back() != ' ' && text.front() != ' ') s_ += ' ';
    s_ += text;
    return *this;
  }
  std::string s_;
};

void line(std::string_view text = {}) { rt::unit(kNew).write_line(text); }
void empty_lines(int n) {
  for (int i = 0; i < n; ++i) line();
}
// The asterisk line is padded with blanks to 100 characters.
void asterisk_line() { Row().field("! " + std::string(72, '*'), 100).write(); }
void comment(int indent, std::string_view text) {
  line("! " + std::string(std::size_t(indent), ' ') + std::string(text));
}
void comments(int indent, std::initializer_list<std::string_view> texts) {
  for (std::string_view t : texts) comment(indent, t);
}

// Runs the reads of a translator; a failing read (end of file, a value that is not a number)
// leaves its status not 0.
template <class Body>
void guarded(int& status, Body body) {
  // Status is reset first, so each translator reports only on its own reads.
  status = 0;
  try {
    // Any other exception thrown by the body passes through to the catch in ENGINE_CONVERTFILE.
    body();
  } catch (const rt::Fatal&) {
    status = 1;
  } catch (const std::bad_alloc&) {  // a count no old file can mean
    status = 1;
  }
}

void after_comments() { brlib::BRLIB_NEXTINPUT(kOld); }

// A whole record as text: fixed-width text fields are never cut, so nothing of a name is lost.
std::string read_text() { return old_file().next_record(); }

// An allele count n gives n(n+1)/2 genotype classes: 2 alleles give 3 (AA, Aa, aa) and 3 give 6. A
// count of 0 or less gives none.
int classes_of(int alleles) { return alleles > 0 ? alleles * (alleles + 1) / 2 : 0; }

}  // namespace

void ENGINE_CONVERTGENERAL(int& status, GeneralCounts& counts) {
  guarded(status, [&] {
    after_comments();
    // The prefix record comes first. The five counts follow in the order models, seed, genes,
    // environment types, traits, each read after its own after_comments call.
    const std::string prefix = read_text();
    for (int* count : {&counts.models, &counts.seed, &counts.genes, &counts.environments,
                       &counts.traits}) {
      after_comments();
      rt::read_list(old_file(), *count);
    }
    // Each gene, environment type and trait takes records of its own: a larger count sizes nothing.
    const std::int64_t left = brlib::records_left(old_file());
    for (const int count : {counts.genes, counts.environments, counts.traits})
      if (count > left) old_file().read_error(old_file().line(), "more elements than the file holds");

    line(std::string("*** ") + kVersionText + " ***");
    line();
    asterisk_line();
    line("! *  BRINDLE engine input file");
    Row().field("! *", 100).write();
    asterisk_line();
    line("! *** General information on the G-E system ***");
    line();
    line("! Engine G-E output filename prefix (*.ges)");
    Row().field(prefix, 100).write();
    line();
    Row().I(4, counts.models).A("    ! Number of models").write();
    line();
    // A nonzero seed is written in ten columns; a seed of zero keeps four.
    Row().I(counts.seed != 0 ? 10 : 4, counts.seed).A("    ! Random seed of random gene effects")
        .write();
    line();
    Row().I(4, counts.genes).A("    ! Number of genes (includes markers and qtls)").write();
    line();
    Row().I(4, counts.environments).A("    ! Number of environment types").write();
    line();
    Row().I(4, counts.traits).A("    ! Number of traits (not including markers)").write();
    line();
    // The name switches are written as fixed values and are not read from the old file.
    Row().A("1 1 0 0 0 0 0").X(3).A("! Specify names (ETs, Trts, Genes, Alls, EPN, GPM, pop)")
        .write();
    empty_lines(2);
  });
}

void ENGINE_CONVERTENVIRONMENTS(int& status, const GeneralCounts& counts) {
  guarded(status, [&] {
    asterisk_line();
    line("! *** Environment Type Information ***");
    comments(4, {"Row 1: Number", "Row 2: Name (if defined)",
                 "Row 3: Frequency of occurrence in TPE"});
    asterisk_line();
    line();
    for (int e = 1; e <= counts.environments; ++e) {
      after_comments();
      // Each environment type is a name record followed by its frequency. The output repeats both
      // under a running number, with the frequency in seven columns and four decimals.
      const std::string name = read_text();
      float frequency = 0;
      rt::read_list(old_file(), frequency);
      Row().I(3, e).write();
      Row().field(name, 100).write();
      Row().F(7, 4, frequency).write();
      line();
    }
  });
}

void ENGINE_CONVERTTRAITS(int& status, const GeneralCounts& counts) {
  guarded(status, [&] {
    empty_lines(2);
    asterisk_line();
    line("! *** Trait Information ***");
    comments(4, {"Row 1: Number", "Row 2: Name (if defined)",
                 "Row 3: Error Specification Type (for within,among,mixture)"});
    comment(13, "1=heritability (spb); 2=error");
    comment(4, "Row 4+: Within, Among, Mixture error [each ET]");
    asterisk_line();
    line();
    // A negative environment count is treated as zero.
    const std::size_t n_et = std::size_t(std::max(counts.environments, 0));
    std::vector<float> within(n_et), among(n_et), mixture(n_et);
    for (int t = 1; t <= counts.traits; ++t) {
      after_comments();
      const std::string name = read_text();
      int within_type = 0, among_type = 0;
      rt::read_list(old_file(), within_type);
      rt::read_list(old_file(), within);
      rt::read_list(old_file(), among_type);
      rt::read_list(old_file(), among);
      rt::read_list(old_file(), mixture);
      Row().I(3, t).write();
      Row().field(name, 100).write();
      // The mixture error type is always written as 2, because the old file gives no mixture type
      // to read.
      Row().I(2, within_type).I(2, among_type).I(2, 2).write();
      for (std::size_t e = 0; e < n_et; ++e)
        Row().F(8, 4, within[e]).F(8, 4, among[e]).F(8, 4, mixture[e]).write();
      line();
    }
  });
}

namespace {

void write_gene_header() {
  empty_lines(2);
  asterisk_line();
  line("! *** Gene Information ***");
  comments(4, {"Row 1: Number  (0=same for all genes)",
               "Row 2: Gene name (if defined)",
               "Row 3: Chromosome; RF; No. of alleles; No of traits",
               "Row 4+: Name for each allele (if defined)",
               "Row 5+: (QTL)",
               "       Column 5: Which trait",
               "       Column 6: Environment type",
               "       Column 7: G-P mapping type",
               "                 1=additive gene",
               "                 2=epistatic gene",
               "                 3=Brindle plugin gene",
               "       Column 8: Identifies how effects are stored",
               "           For Additive genes:",
               "\t\t         -1 = midpoint,additive, dominance",
               "\t\t          0 = explicit values (AA, Aa, aa)",
               "\t\t          1 = random effects with no dominance",
               "\t\t          2 = random effects with no over-dominance",
               "\t\t          3 = random effects with partial/over-dominance",
               "           For Epistatic genes:",
               "\t\t          Epistatic Network",
               "           For Brindle plugin genes:",
               "\t\t          Plugin mapping number",
               "       Column 9+: Values for each allelic combination (if required)",
               "Row 5+: (Markers)",
               "       Column 5: Trait 0",
               "       Column 7: Marker definition type",
               "\t\t          0 = explicit values (AA, Aa, aa)",
               "\t\t          1 = marker is dominant",
               "\t\t          2 = marker is co-dominant",
               "       Column 8: Which gene has marker (if required)",
               "       Column 9+: Values for each allelic combination (if required)"});
  asterisk_line();
  line("!                 Columns");
  line("!  1      2     3  4   5   6   7   8     9+");
  asterisk_line();
  line();
}

// One row of a trait slot in one environment type, as the old file gives it.
struct TraitRow {
  int trait = 0;  // first environment type only
  int environment = 0;
  int network = 0;
  int fitness_type = 0;
  std::vector<float> values;
};

struct MarkerRow {
  int definition = 0;
  std::optional<int> marked_gene;
  std::vector<float> values;
};

// A marker row: its two leading values first, then the whole row with what the definition asks.
MarkerRow read_marker_row(int classes) {
  rt::Unit& u = old_file();
  MarkerRow m;
  int trait = 0;
  rt::read_list(u, trait, m.definition);
  // The trait and definition are read once to decide what else the record holds. step_back then
  // lets the next read_list take them again together with the rest of the record.
  u.step_back();
  // Definition 0 takes one value per genotype class, -1 takes nothing more, and any other
  // definition names the marked gene.
  if (m.definition == 0) {
    m.values.assign(std::size_t(classes), 0.0f);
    rt::read_list(u, trait, m.definition, m.values);
  } else if (m.definition == -1) {
    rt::read_list(u, trait, m.definition);
  } else {
    int gene = 0;
    rt::read_list(u, trait, m.definition, gene);
    m.marked_gene = gene;
  }
  return m;
}

// One trait row read in steps: the leading values through the network number, then through the
// fitness type when there is no network, then with the values when the type is below 1.
TraitRow read_trait_row(bool first, int classes) {
  rt::Unit& u = old_file();
  TraitRow r;
  auto leading = [&](rt::ListRead& read) -> rt::ListRead& {
    // Only the row for the first environment type starts with the trait number.
    if (first) read >> r.trait;
    return read >> r.environment >> r.network;
  };
  {
    // The braces end each ListRead before step_back, so the next read starts the same record again
    // and takes more fields.
    rt::ListRead read(u);
    leading(read);
  }
  // A row with a network has no fitness type and no values.
  if (r.network != 0) return r;
  u.step_back();
  {
    rt::ListRead read(u);
    leading(read) >> r.fitness_type;
  }
  // A fitness type of 1 or more takes no listed values. Below 1, the row holds one value per
  // genotype class.
  if (r.fitness_type >= 1) return r;
  u.step_back();
  r.values.assign(std::size_t(classes), 0.0f);
  rt::ListRead read(u);
  leading(read) >> r.fitness_type >> r.values;
  return r;
}

}  // namespace

void ENGINE_CONVERTGENES(int& status, const GeneralCounts& counts, int& num_networks,
                         ConvertNotes& notes) {
  num_networks = 0;
  bool multiple_alleles = false;
  guarded(status, [&] {
    rt::Unit& u = old_file();
    after_comments();
    int first = 0;
    rt::read_list(u, first);
    // When the leading number is 0, two further reads are skipped before the genes.
    if (first == 0) {
      rt::skip_read(u);
      rt::skip_read(u);
    }
    write_gene_header();

    for (int g = 1; g <= counts.genes; ++g) {
      after_comments();
      int number = 0, chromosome = 0, alleles = 0, traits = 0;
      float recomb = 0;
      rt::read_list(u, number, chromosome, recomb, alleles, traits);
      if (alleles > kMaxAlleles) u.read_error(u.line(), "more alleles than a gene can hold");
      // Each trait slot takes a row of its own (or a marker row): a larger number reads nothing.
      if (traits > brlib::records_left(u)) u.read_error(u.line(), "more trait slots than the file holds");
      // Three or more alleles set the warning that is given after a gene section that succeeds.
      if (alleles >= 3) multiple_alleles = true;
      const int classes = classes_of(alleles);

      std::optional<MarkerRow> marker;
      std::vector<TraitRow> rows;
      // With no trait slots, the only row of the gene is read as a marker row.
      if (traits <= 0) {
        marker = read_marker_row(classes);
      } else {
        for (int s = 1; s <= traits; ++s) {
          int lead = 0;
          rt::peek(u, lead);
          // A slot whose record starts with 0 is read as a marker row first, and then its
          // per-environment trait rows follow.
          if (lead == 0) marker = read_marker_row(classes);
          for (int e = 1; e <= counts.environments; ++e) {
            rows.push_back(read_trait_row(e == 1, classes));
            num_networks = std::max(num_networks, rows.back().network);
          }
        }
      }

      // The gene number read from the old file is not written; the output numbers genes by their
      // position.
      Row().I(4, g).write();
      Row().I(4, chromosome).F(10, 6, recomb).I(3, alleles).I(3, traits).write();
      if (marker) {
        Row r;
        r.X(21).I(3, 0).X(5).I(3, marker->definition);
        // A marker row gives either the marked gene or, when none was read, its class values.
        // Those values are empty for definition -1.
        if (marker->marked_gene) {
          r.X(1).I(3, *marker->marked_gene);
        } else {
          r.X(4);
          for (float v : marker->values) r.F(11, 5, v);
        }
        r.write();
      }
      const int n_et = std::max(counts.environments, 0);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const TraitRow& t = rows[i];
        Row r;
        r.X(21);
        // Each slot adds n_et rows in order, so the trait number goes on the first row of each
        // slot. With 3 environment types that is rows 0, 3 and 6.
        if (n_et > 0 && i % std::size_t(n_et) == 0)
          r.I(3, t.trait);
        else
          r.X(3);
        if (t.network == 0) {
          // Mapping type 1 (additive) carries the fitness type and any class values; type 2
          // (epistatic) carries the network number.
          r.I(4, t.environment).I(4, 1).I(4, t.fitness_type);
          for (float v : t.values) r.F(11, 5, v);
        } else {
          r.I(4, t.environment).I(4, 2).I(4, t.network);
        }
        r.write();
      }
    }
  });
  // The multiple-allele warning goes out only when the whole gene section read without failure and
  // a warn callback is set.
  if (status == 0 && multiple_alleles && notes.warn)
    notes.warn("Warning: Multiple alleles require further adjustment\r"
               "to *.BDL file (population parameters)");
}

void ENGINE_CONVERTNETWORKS(int& status, const GeneralCounts&, int num_networks) {
  status = 0;
  // With no networks, status stays 0 and the conversion goes on without reading anything.
  if (num_networks <= 0) return;
  guarded(status, [&] {
    rt::Unit& u = old_file();
    empty_lines(2);
    asterisk_line();
    line("! *** Epistatic Network Information ***");
    comments(4, {"Row 1: Number", "Row 2: Name (if defined)", "Row 3: Fitness Type"});
    comment(13, "0=values specified; 1=random");
    comment(4, "Row 4+: Specified values (if required)");
    asterisk_line();
    line();
    for (int k = 1; k <= num_networks; ++k) {
      after_comments();
      int fitness_type = 0;
      // Each network gives its fitness type, followed by its value records.
      rt::read_list(u, fitness_type);
      line();
      Row().I(3, k).write();
      Row().I(3, fitness_type).write();
      while (true) {
        // An empty record also ends the network, because its first five characters hold nothing
        // but blanks.
        const std::string& record = u.next_record();
        // A line whose first five characters are blank ends the network.
        if (std::string_view(record).substr(0, 5).find_first_not_of(' ') == std::string_view::npos)
          break;
        // The record is copied unchanged and padded with blanks to 1000 characters.
        Row().field(record, 1000).write();
      }
    }
  });
}

void ENGINE_CONVERTPOPULATIONS(int& status, const GeneralCounts& counts, ConvertNotes& notes) {
  guarded(status, [&] {
    rt::Unit& u = old_file();
    empty_lines(2);
    asterisk_line();
    line("! *** Population Information (*.pop) ***");
    comments(4, {"Row 1: Number of populations to create",
                 "Row 2: Which population to use for error estimates"});
    line("! ");
    comment(4, "For each population:");
    comments(6, {"Row 1: Number",
                 "Row 2: Output filename prefix (*.pop)",
                 "Row 3: Name (if defined)",
                 "Row 4: Population size",
                 "Row 5: Population Creation Type",
                 "     1=create population (alleles)",
                 "     2=define allele frequencies only",
                 "       (Row 6: Random Seed)",
                 "     3=specify alleles",
                 "Row 6+:",
                 "   Column 1: Gene (0=same for all genes)",
                 "   Column 2: Allele order type",
                 "       1 = normal order; 2=allele of interest first",
                 "       3 =allele of interest (avg background) first",
                 "   Column 3: Gene Sampling Type",
                 "       1 = population has exact gene frequencies",
                 "       2 = population has sampled gene frequencies",
                 "   Column 4: Zygousity type",
                 "       1=both hetero & homo produced; 2=homo only",
                 "   Column 5: Linkage Disequilibrium Type of Hetero",
                 "       1=coupling; 2=replusion",
                 "   Column 6: Manipulate genotype combinations type",
                 "       0=no manipulation; 1+=genotype combinations",
                 "                             same as gene defined",
                 "   Column 7+: Allele frequenc(ies) (No. of alleles-1)"});
    asterisk_line();
    line();

    after_comments();
    int populations = 0;
    rt::read_list(u, populations);
    Row().I(3, populations).A("    ! Number of populations to create").write();
    // With no populations, only the count line is written and the section succeeds; the later Y/N
    // record is not read.
    if (populations <= 0) return;
    // The first population is always the one named for error estimates.
    Row().I(3, 1).A("    ! Which population to use for error estimates").write();

    struct Setting {
      float frequency = 0;
      int zygosity = 0, linkage = 0, manipulation = 0;
    };
    struct OldPopulation {
      std::string prefix;
      int size = 0;
    };
    // Each population takes a prefix and a size record; the settings of all of them per gene are
    // held to a budget, since one gene line may give them all.
    const std::int64_t genes = std::max(counts.genes, 0);
    // Two records must remain for each population, and the settings table must fit the budget. If
    // Setting takes 16 bytes, 2^28 / 16 allows 16,777,216 population-gene pairs.
    if (populations > brlib::records_left(u) / 2 ||
        std::int64_t(populations) * genes > kSettingsBudget / std::int64_t(sizeof(Setting)))
      u.read_error(u.line(), "more populations than the file holds");
    std::vector<OldPopulation> pops(static_cast<std::size_t>(populations));
    for (OldPopulation& p : pops) {
      after_comments();
      p.prefix = read_text();
      rt::read_list(u, p.size);
    }
    const std::size_t n_genes = std::size_t(std::max(counts.genes, 0));
    std::vector<int> gene_column(n_genes);
    // The settings table is indexed by population and then by gene, but it is filled gene by gene
    // below.
    std::vector<std::vector<Setting>> settings(pops.size(), std::vector<Setting>(n_genes));
    after_comments();
    for (std::size_t g = 0; g < n_genes; ++g) {
      // Each gene has one record: its gene column, then frequency, zygosity, linkage and
      // manipulation for each population in turn. With 2 populations that makes 9 values.
      rt::ListRead read(u);
      read >> gene_column[g];
      for (auto& per_pop : settings) {
        Setting& s = per_pop[g];
        read >> s.frequency >> s.zygosity >> s.linkage >> s.manipulation;
      }
    }
    for (std::size_t p = 0; p < pops.size(); ++p) {
      empty_lines(2);
      Row().I(3, long(p + 1)).write();
      Row().field(pops[p].prefix, 100).write();
      Row().I(5, pops[p].size).write();
      // Every population is written with creation type 1, which creates it from alleles.
      Row().I(3, 1).write();
      line();
      for (std::size_t g = 0; g < n_genes; ++g) {
        const Setting& s = settings[p][g];
        // Columns 2 and 3 are fixed at 2, which the header gives as allele of interest first and
        // sampled gene frequencies.
        Row()
            .I(4, gene_column[g])
            .I(4, 2)
            .I(4, 2)
            .I(4, s.zygosity)
            .I(4, s.linkage)
            .I(4, s.manipulation)
            .F(10, 4, s.frequency)
            .write();
      }
    }

    after_comments();
    const std::string more = rt::read_name(u, 1);
    // A reply of Y or y means the old file specifies populations that are not converted. The
    // conversion then reports status 1 but keeps the new file.
    if (more == "Y" || more == "y") {
      notes.lost = true;
      if (notes.warn) notes.warn("Cannot convert specified populations");
    }
  });
}

void ENGINE_CONVERTDIAGNOSTICS() {
  empty_lines(2);
  asterisk_line();
  line("! *** Diagnostic Information (*.dgn) ***");
  comment(4, "Column 1: G-E System ");
  comments(6, {"0=no information is output", "1=summary information is output",
               "2=detailed information is output"});
  comment(4, "Column 2: Population ");
  comments(6, {"0=no information is output", "1=summary information is output",
               "2=detailed information is output"});
  // Writes fixed diagnostic levels: detailed for the G-E system and summary for populations.
  // Nothing is read from the old file, so this section runs outside guarded.
  Row().I(3, 2).I(3, 1).write();
}

namespace {

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Existence is checked first because equivalent reports an error for a missing path. With the
  // error_code overloads, any failure counts as two different files.
  return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

std::string trim_right(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  // A path made only of blanks trims to an empty string.
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

void ENGINE_CONVERTFILE(const std::string& old_path, const std::string& new_path, int& status,
                        ConvertNotes& notes) {
  // Status starts at 1, so every early return reports failure.
  status = 1;
  notes.lost = false;
  const std::string old_name = trim_right(old_path);
  const std::string new_name = trim_right(new_path);
  // Writing the new file would empty the old one before it is read.
  if (same_file(old_name, new_name)) return;
  if (!rt::try_open(kOld, old_name, rt::Status::Old)) return;
  // If the new file cannot be opened, the old unit is closed before returning.
  if (!rt::try_open(kNew, new_name, rt::Status::Replace)) {
    rt::close(kOld);
    return;
  }
  GeneralCounts counts;
  int networks = 0;
  try {
    ENGINE_CONVERTGENERAL(status, counts);
    if (status == 0) ENGINE_CONVERTENVIRONMENTS(status, counts);
    if (status == 0) ENGINE_CONVERTTRAITS(status, counts);
    if (status == 0) ENGINE_CONVERTGENES(status, counts, networks, notes);
    if (status == 0) ENGINE_CONVERTNETWORKS(status, counts, networks);
    if (status == 0) ENGINE_CONVERTPOPULATIONS(status, counts, notes);
    if (status == 0) ENGINE_CONVERTDIAGNOSTICS();
    // These closes run whether or not a section failed. After an exception, the loop below closes
    // whichever unit is still open.
    rt::close(kOld);
    rt::close(kNew);
  } catch (...) {  // a write that fails, or memory that runs out
    status = 1;
  }
  // A conversion that stopped half-way leaves no new file.
  if (status != 0) {
    for (const int unit : {kOld, kNew}) {
      try {
        // Each unit is closed inside its own try, so a close that fails still lets the other unit
        // close and the file be removed.
        if (rt::is_open(unit)) rt::close(unit);
      } catch (...) {  // the file is removed anyway
      }
    }
    std::error_code ignored;
    std::filesystem::remove(new_name, ignored);
  }
  // Populations that could not be converted set status to 1 only after the removal step, so the
  // new file is kept.
  if (status == 0 && notes.lost) status = 1;
}

}  // namespace engine
