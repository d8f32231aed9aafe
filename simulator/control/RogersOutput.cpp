/*
 * Writes the Rogers result rows of a cycle. Each row starts with the model, strategy, run and
 * cycle fields and two labels, then holds one 8-wide field per cross and ends with a total or the
 * text Sum. write_transgression_rows needs individual trait values. It makes the statistics of the
 * crossing block and the selected lines before it counts, and releases them afterwards.
 */
#include "RogersOutput.h"

#include <algorithm>
#include <string>

#include "Brlibm_CalcPopStatistics.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "ResultFields.h"
#include "TallisFiles.h"
#include "Tallis_RogersDistance.h"
#include "runtime/Format.h"

namespace tallis {
namespace {

constexpr int kStatistics = static_cast<int>(brlib::RecordPart::Statistics);

std::string row_head(const RogersRowStart& s, std::string_view label1, std::string_view label2) {
  return row_start(s.model, s.strategy, s.run, s.cycle) +
         text_field(label1) + text_field(label2);
}

void write(const std::string& row) { result_file(ResultFile::Rogers).write_line(row); }

// Fitness level 2 gives each individual's value per trait.
void compute_individual_values(brlib::Population& p) {
  // Only the first switch is set, so the calculation yields individual trait values alone; the
  // statistics arrays are made before they are filled.
  p.StatSwitch = {2, 0, 0, 0, 0, 0};
  brlib::BRLIB_INITIALISE(kStatistics, p);
  brlib::BRLIB_CALCPOPSTATISTICS(p);
}

}  // namespace

void write_cross_parent_rows(const RogersRowStart& start, const brlib::Population& crossing_block,
                             const CrossParentsTable& cross_parents) {
  const int crosses = common_settings().NumCrosses;
  // A blank line separates each cycle's group of rows.
  result_file(ResultFile::Rogers).write_line();
  for (CrossParent column : {CrossParent::FemaleParent, CrossParent::MaleParent}) {
    const char* label = column == CrossParent::FemaleParent ? "FemaleParent" : "MaleParent";
    std::string row = row_head(start, label, label);
    // Each field is the crossing-block row number of that cross's female or male parent.
    for (int c = 1; c <= crosses; ++c) row += rt::format_I(8, cross_parent(cross_parents, c, column));
    write(row + rt::format_A(8, "Sum"));
  }
  std::string row = row_head(start, "RogersDistance", "RogersDistance");
  // The distance is taken between the two parents' rows of the crossing block and written with 4
  // decimals.
  for (int c = 1; c <= crosses; ++c)
    row += rt::format_F(8, 4,
                        TALLIS_ROGERSDISTANCE(crossing_block, cross_parent(cross_parents, c, CrossParent::FemaleParent),
                                              cross_parent(cross_parents, c, CrossParent::MaleParent)));
  write(row + rt::format_A(8, "Sum"));
}

void write_family_count_row(const RogersRowStart& start, const SelectionRound& first_round,
                            const CrossNumberArray& cross_numbers) {
  const std::string label = name_title(first_round.RoundName);
  std::string row = row_head(start, label, label);
  // Each cross is counted by a full scan of cross_numbers; families whose number lies outside
  // 1..NumCrosses appear only in the total.
  for (int c = 1; c <= common_settings().NumCrosses; ++c)
    row += rt::format_I(8, std::count(cross_numbers.begin(), cross_numbers.end(), c));
  // The total is every family, the size of cross_numbers.
  write(row + rt::format_I(8, (long long)cross_numbers.size()));
}

void write_transgression_rows(const RogersRowStart& start, brlib::Population& crossing_block,
                              const CrossParentsTable& cross_parents, brlib::Population& selected_lines,
                              const brlib::Array1<std::int32_t>& line_cross) {
  const brlib::GESystem& ges = brlib::ge_system();
  const int crosses = common_settings().NumCrosses;
  compute_individual_values(crossing_block);
  compute_individual_values(selected_lines);
  const auto& parent_value = crossing_block.Stats.IndTraitValue;
  const auto& line_value = selected_lines.Stats.IndTraitValue;

  for (int t = 1; t <= ges.NumTraits; ++t) {
    const std::string label = name_title(ges.Traits(t).TraitName);
    std::string mid_row = row_head(start, label, "Lines>MidP");
    std::string better_row = row_head(start, label, "Lines>BetterP");
    long long mid_sum = 0, better_sum = 0;
    for (int c = 1; c <= crosses; ++c) {
      const float f = parent_value(cross_parent(cross_parents, c, CrossParent::FemaleParent), t);
      const float m = parent_value(cross_parent(cross_parents, c, CrossParent::MaleParent), t);
      // Example: parent values 4.0 and 6.0 give a mid-parent of 5.0 and a better parent of 6.0, so
      // a line at 5.5 counts toward Lines>MidP only.
      const float mid = 0.5f * (f + m);
      const float better = std::max(f, m);
      long long above_mid = 0, above_better = 0;
      for (int j = 1; j <= selected_lines.PopSize; ++j) {
        // Only lines of cross c are compared with that cross's parents, and a line must be
        // strictly above to count.
        if (line_cross(j) != c) continue;
        if (line_value(j, t) > mid) ++above_mid;
        if (line_value(j, t) > better) ++above_better;
      }
      mid_row += rt::format_I(8, above_mid);
      better_row += rt::format_I(8, above_better);
      mid_sum += above_mid;
      better_sum += above_better;
    }
    write(mid_row + rt::format_I(8, mid_sum));
    write(better_row + rt::format_I(8, better_sum));
  }
  // Frees only the statistics made above; the genotypes of both populations remain.
  brlib::BRLIB_CLOSEDOWN(kStatistics, crossing_block);
  brlib::BRLIB_CLOSEDOWN(kStatistics, selected_lines);
}

}  // namespace tallis
