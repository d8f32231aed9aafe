/*
 * Writes the heading lines of the result files at start-up. The Titles builder chains fields into
 * one line. Each file's function builds one or two lines whose columns follow the rows later
 * written to that file. Trait names, allele counts and composite numbers come from the G-E system
 * and the composite settings. Two-line headings put names on the first line and, column by column,
 * the statistic under them on the second. The entry point writes the four fixed files, then the
 * optional ones whose indicator equals 1, then the test-location and parent files.
 */
#include "Tallis_WriteTitles.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "GESystem.h"
#include "ResultFields.h"
#include "StrategySet.h"
#include "Tallis_IntToString.h"
#include "TallisFiles.h"
#include "runtime/Format.h"
#include "runtime/Units.h"

namespace tallis {

namespace {

// A title line under construction: fields of 16 characters, unless said otherwise.
class Titles {
public:
  Titles& text(std::string_view t) { s_ += text_field(t); return *this; }
  Titles& texts(std::initializer_list<std::string_view> list) {
    for (std::string_view t : list) text(t);
    return *this;
  }
  Titles& name(std::string_view n) { s_ += name_title(n); return *this; }
  Titles& integer(long long v) { s_ += integer_field(v); return *this; }
  // Appends text exactly as given, with no field formatting, for columns that differ from the
  // 16-character fields.
  Titles& field(std::string_view exact) { s_ += exact; return *this; }
  // The four titles of the record's model, strategy, run and cycle that open most rows.
  Titles& row_start() { return texts({"Model", "Strategy", "Run", "Cycle"}); }
  const std::string& str() const { return s_; }

private:
  std::string s_;
};

const brlib::GESystem& ges() { return brlib::ge_system(); }
int num_composites() { return composite_traits().NumCompositeTraits; }

const std::string& trait_name(int t) { return ges().Traits(t).TraitName; }

void write(ResultFile file, const Titles& line) { result_file(file).write_line(line.str()); }

void fitness_titles() {
  Titles line;
  line.row_start().text("Environment");
  for (int t = 1; t <= ges().NumTraits; ++t) line.name(trait_name(t));
  // Each AD title is a space, the trait name with its trailing blanks removed, and "AD". For
  // example, "Yield   " becomes " YieldAD", which is then written as one text field.
  for (int t = 1; t <= ges().NumTraits; ++t) {
    std::string title = " ";
    title += brlib::trim_right(trait_name(t));
    title += "AD";
    line.text(title);
  }
  // Composite traits are headed by the number kCompositeTraitIDBase + k, not by a name.
  for (int k = 1; k <= num_composites(); ++k) line.integer(kCompositeTraitIDBase + k);
  if (ges().MarkerSwitch == 1) line.text("MarkerScore");
  write(ResultFile::Fitness, line);
}

void frequency_titles() {
  Titles line;
  line.row_start();
  for (int g = 1; g <= ges().NumGenes; ++g) {
    std::string number = TALLIS_INTTOSTRING(g);
    // Spaces are removed from the gene number so that the title reads as one word, such as
    // "Locus12".
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    // A gene gets NumAlleles − 1 columns, all with the same title. A gene with 2 alleles gets one
    // column, and a gene with 1 allele gets none.
    for (int a = 1; a < ges().Genes(g).NumAlleles; ++a) line.text("Locus" + number);
  }
  write(ResultFile::Frequencies, line);
}

void fixation_titles() {
  Titles first, second;
  // Each trait adds two columns, its name twice over "Favorable" and "NonFavorable", after the two
  // opening average columns.
  first.row_start().texts({"Average", "Average"});
  second.row_start().texts({"Favorable", "NonFavorable"});
  for (int t = 1; t <= ges().NumTraits; ++t) {
    first.name(trait_name(t)).name(trait_name(t));
    second.texts({"Favorable", "NonFavorable"});
  }
  write(ResultFile::Fixation, first);
  write(ResultFile::Fixation, second);
}

void hamming_titles() {
  Titles line;
  line.row_start().texts({"Environment", "AllTraits"});
  for (int t = 1; t <= ges().NumTraits; ++t) line.name(trait_name(t));
  write(ResultFile::Hamming, line);
}

void variance_titles() {
  Titles first, second;
  first.row_start().text("Trait");
  second.row_start().text("Trait");
  for (int e = 1; e <= ges().NumETs; ++e) {
    // Each environment type adds six columns, with its name above each of the six statistics on
    // the second line. The four NCII columns come once, after all environment types.
    for (int i = 0; i < 6; ++i) first.name(ges().ETs(e).ETName);
    second.texts({"VarG(Obs)", "VarG(Theo.)", "VarADD", "VarDOM", "h2(NarrowSense)", "h2(BroadSense)"});
  }
  first.texts({"EstimatedByNCII", "EstimatedByNCII", "EstimatedByNCII", "EstimatedByNCII"});
  second.texts({"VarADD", "VarNonADD", "VarADDbyE", "VarNonADDbyE"});
  write(ResultFile::Variances, first);
  write(ResultFile::Variances, second);
}

void history_titles() {
  Titles line;
  line.row_start().texts({"Individual", "FemaleParent", "MaleParent"});
  // The note is added as it stands, not as a formatted field.
  line.field(" Selection_history_of_individuals_in_final_selected_population");
  write(ResultFile::History, line);
}

void rogers_titles() {
  Titles line;
  line.row_start().texts({"Generation/Trt", "Generation/Trt"});
  // The cross numbers and "Sum" use 8-character fields, narrower than the other titles.
  for (int c = 1; c <= common_settings().NumCrosses; ++c) line.field(rt::format_I(8, c));
  line.field(rt::format_A(8, "Sum"));
  write(ResultFile::Rogers, line);
}

void population_titles() {
  Titles first, second;
  first.row_start().texts({"Environment", "Individual"});
  second.row_start().texts({"Environment", "Individual"});
  for (int t = 1; t <= ges().NumTraits; ++t) {
    first.name(trait_name(t)).name(trait_name(t)).name(trait_name(t));
    second.texts({"GenotypicValue", "PhenotypicValue", "HammingDistance"});
  }
  for (int k = 1; k <= num_composites(); ++k) {
    first.integer(kCompositeTraitIDBase + k).integer(kCompositeTraitIDBase + k);
    second.texts({"GenotypicValue", "PhenotypicValue"});
  }
  write(ResultFile::PopulationValues, first);
  write(ResultFile::PopulationValues, second);
}

// The same heading goes to all three mating-design files. Each trait's name appears eight times,
// above the eight statistics in the order VARIANCECOMPONENTS writes them.
void mating_design_titles(ResultFile file) {
  Titles first, second;
  for (Titles* line : {&first, &second})
    line->row_start().texts({"NumFamilies", "FamilySize", "MatingTimes", "Environment", "Source"});
  for (int t = 1; t <= ges().NumTraits; ++t) {
    for (int i = 0; i < 8; ++i) first.name(trait_name(t));
    second.texts({"Var(HalfSib)", "Var(FullSib)", "Var(BreedValue)", "Cov(Off_P1)", "Cov(Off_P2)",
                  "Cov(Off_MidP)", "Cov(HalfSib)", "Cov(FullSib)"});
  }
  write(file, first);
  write(file, second);
}

void test_location_titles() {
  Titles line;
  line.row_start().field("  Environment type for each test location in each generation");
  write(ResultFile::TestLocations, line);
}

void parents_titles() {
  Titles line;
  // The parents file has no run or cycle columns, so it does not use row_start().
  line.texts({"Model", "CrossID", "FemaleParent", "MaleParent", "BackcrossParent", "TopcrossParent",
              "DblcrossFemale", "DblcrossMale"});
  write(ResultFile::Parents, line);
}

}  // namespace

void TALLIS_WRITETITLES() {
  const CommonSettings& s = common_settings();
  fitness_titles();
  frequency_titles();
  fixation_titles();
  hamming_titles();
  if (s.VarianceOutput == 1) variance_titles();
  if (s.SelectionHistoryOutput == 1) history_titles();
  if (s.RogersOutput == 1) rogers_titles();
  if (s.PopulationOutput == 1) population_titles();
  // The mating-design headings depend on the same VarianceOutput indicator as the variance
  // headings.
  if (s.VarianceOutput == 1) {
    mating_design_titles(ResultFile::MatingDesign1);
    mating_design_titles(ResultFile::MatingDesign2);
    mating_design_titles(ResultFile::MatingDesign3);
  }
  test_location_titles();
  parents_titles();
}

}  // namespace tallis
