/*
 * Runs one breeding cycle on a single set of storage kept in a static CycleData, whose families,
 * cross numbers and pedigrees each generation operation rebuilds in place. With generations,
 * run_generations runs crossing then propagation for each generation's first round, and
 * seed-source rounds after it. Each round adds a before and after pair to the open ".res" line and
 * a crosses count to the ".cro" line. Without generations, only the crossing-block round runs. The
 * cycle ends by taking one plant per family as the selected lines, clearing the families, and
 * writing the history and Rogers rows before the cross numbers are released.
 */
#include "Tallis_OneBreedingCycle.h"

#include <string>

#include "BulkFiles.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Families.h"
#include "GenerationFrame.h"
#include "GESystem.h"
#include "ResultFields.h"
#include "RogersOutput.h"
#include "TallisFiles.h"
#include "Tallis_CrossingAndSelection.h"
#include "Tallis_FindNumCrosses.h"
#include "Tallis_PropagationAndSelection.h"
#include "Tallis_PropagationAndSelectionCB.h"
#include "Tallis_PropagationAndSelectionSS0.h"
#include "Tallis_PropagationAndSelectionSS1.h"
#include "runtime/Clock.h"
#include "runtime/Console.h"
#include "runtime/Format.h"
#include "runtime/Uniform.h"

namespace tallis {
namespace {

// The data of one cycle, rebuilt by the generation operations and emptied at the cycle's end;
// the families keep their storage from cycle to cycle.
struct CycleData {
  Families families;
  CrossNumberArray cross_numbers;
  PedigreeArray pedigrees;
};

// A single static instance, so the families' storage outlives each cycle until
// release_cycle_storage gives it back.
CycleData& cycle_data() {
  static CycleData data;
  return data;
}

long long total_plants(const Families& families) { return (long long)families.total_plants(); }

std::string round_label(const SelectionRound& round) { return rt::format_A(12, brlib::trim_right(round.RoundName)); }

void console_before(const SelectionRound& round, long long families, long long plants) {
  rt::console_partial(round_label(round) + rt::format_I(12, families) + rt::format_I(12, plants));
}

void console_after(const Families& families) {
  rt::console_line(rt::format_I(12, families.count()) + rt::format_I(12, total_plants(families)));
}

// Writes a pair without ending the line; the row is ended only by the EndOfCycle line.
void res_pair(long long a, long long b) {
  result_file(ResultFile::Resources).write_partial(rt::format_I(16, a) + rt::format_I(16, b));
}

// After each operation: the families and plants after the round on ".res", the crosses still
// represented on ".cro".
void after_round(const CycleData& d) {
  console_after(d.families);
  res_pair(d.families.count(), total_plants(d.families));
  const auto& numbers = d.cross_numbers;
  result_file(ResultFile::Crosses)
      .write_partial(rt::format_I(16, TALLIS_FINDNUMCROSSES({numbers.data(), numbers.size()})));
}

// cross_family_size is always the plants per family of generation 1, round 1, and every later
// operation is given it whatever its own round size is.
void run_generations(int model, int strategy_number, int run, int cycle, brlib::Population& crossing_block,
                     const CrossParentsTable& cross_parents, Strategy& strategy, CycleData& d) {
  const std::int32_t crosses = common_settings().NumCrosses;
  const int cross_family_size = plants_per_family(strategy.Generations(1).Rounds(1));
  for (int g = 1; g <= strategy.NumGenerations; ++g) {
    Generation& generation = strategy.Generations(g);
    SelectionRound& first = generation.Rounds(1);
    // Generation 1 starts from NumCrosses families before any exist. With 100 crosses and 20
    // plants per family, the planned figures are 100 families and 2000 plants.
    const long long before_families = g == 1 ? crosses : d.families.count();
    const long long before_plants = (g == 1 ? crosses : before_families) * (long long)plants_per_family(first);
    console_before(first, before_families, before_plants);
    res_pair(before_families, before_plants);
    if (g == 1) {
      // The crossing operation also needs round 1 of generation 0, the crossing-block round,
      // alongside the generation's own first round.
      TALLIS_CROSSINGANDSELECTION(crossing_block, crosses, cross_parents, d.families, d.cross_numbers, d.pedigrees,
                                  strategy.Generations(0).Rounds(1), first);
    } else {
      TALLIS_PROPAGATIONANDSELECTION(crossing_block, crosses, cross_parents, d.families, d.cross_numbers,
                                     d.pedigrees, first, cross_family_size);
    }
    after_round(d);

    // Later rounds run only for seed source 0 or 1; for any other seed source they are skipped,
    // and only the first round counts.
    if (generation.NumRounds >= 2 && (generation.SeedSource == 0 || generation.SeedSource == 1)) {
      for (int r = 2; r <= generation.NumRounds; ++r) {
        SelectionRound& round = generation.Rounds(r);
        // For seed source 1, the families are saved to the "before" bulk file once, ahead of round
        // 2.
        if (generation.SeedSource == 1 && r == 2) write_bulk_file(bulk_file_name(BulkFile::Before), d.families);
        // The console shows the plants on hand, while ".res" shows the families times this round's
        // plants per family, so the two can differ.
        console_before(round, d.families.count(), total_plants(d.families));
        res_pair(d.families.count(), (long long)d.families.count() * plants_per_family(round));
        if (generation.SeedSource == 0) {
          TALLIS_PROPAGATIONANDSELECTIONSS0(crossing_block, crosses, cross_parents, d.families, d.cross_numbers,
                                            d.pedigrees, round, cross_family_size);
        } else {
          TALLIS_PROPAGATIONANDSELECTIONSS1(crossing_block, crosses, cross_parents, d.families, d.cross_numbers,
                                            d.pedigrees, round, cross_family_size);
        }
        after_round(d);
      }
    }
    if (common_settings().RogersOutput == 1)
      write_family_count_row({model, strategy_number, run, cycle}, first, d.cross_numbers);
  }
}

// One plant of every non-empty family, picked by the run-time uniform generator; `line_family`
// gets the family each line came from.
void take_selected_lines(Families& families, brlib::Population& lines, brlib::Array1<std::int32_t>& line_family) {
  int m = 0;
  for (int f = 1; f <= families.count(); ++f)
    if (families.PopSize(f) > 0) ++m;
  lines.PopSize = m;
  // Sized to the count of non-empty families, so lines and line_family share the index j.
  line_family.make(1, m, 0);
  if (m > 0) {
    brlib::BRLIB_INITIALISE(static_cast<int>(brlib::RecordPart::Genotypes), lines);
    const int genes = families.num_genes();
    int j = 0;
    for (int f = 1; f <= families.count(); ++f) {
      const int n = families.PopSize(f);
      if (n <= 0) continue;
      ++j;
      const float u = rt::random_number();
      // Maps u onto a plant index from 1 to n. For example, with n = 5 and u = 0.6, 1 + 2.4 = 3.4
      // rounds to plant 3.
      const int k = rt::nint(1.0f + u * float(n - 1));
      const auto plant = families.plant(f, k);
      // A plant's values hold homologue 1 in their first `genes` entries and homologue 2 in the
      // rest.
      std::copy(plant.begin(), plant.begin() + genes, lines.Genotype.homologue(j, 1).data());
      std::copy(plant.begin() + genes, plant.end(), lines.Genotype.homologue(j, 2).data());
      lines.Parents(j, 1) = families.Parents(f, k, 1);
      lines.Parents(j, 2) = families.Parents(f, k, 2);
      line_family(j) = f;
    }
  }
}

// Needs the cross numbers and pedigrees still in place, since it reads them by each line's family.
void write_history_rows(int model, int strategy_number, int run, int cycle, const CrossParentsTable& cross_parents,
                        bool crossing_block_generation, const CycleData& d,
                        const brlib::Array1<std::int32_t>& line_family) {
  for (int j = 1; j <= int(line_family.size()); ++j) {
    const int f = line_family(j);
    const int c = d.cross_numbers(f);
    std::string row = row_start(model, strategy_number, run, cycle) + integer_field(j);
    if (c > 0) {
      // A family of the crossing-block generation was made from crossing-block individual c alone.
      const int female = crossing_block_generation ? c : cross_parent(cross_parents, c, CrossParent::FemaleParent);
      const int male = crossing_block_generation ? c : cross_parent(cross_parents, c, CrossParent::MaleParent);
      row += integer_field(female) + integer_field(male);
    } else {
      row += text_field("unknown") + text_field("unknown");
    }
    row += " ";
    row += brlib::trim_right(d.pedigrees(f).view());
    result_file(ResultFile::History).write_line(row);
  }
}

}  // namespace

void release_cycle_storage() {
  CycleData& d = cycle_data();
  d.families.release();
  d.cross_numbers.release();
  d.pedigrees.release();
}

void TALLIS_ONEBREEDINGCYCLE(int model, int strategy_number, int run, int cycle, brlib::Population& crossing_block,
                             const CrossParentsTable& cross_parents, Strategy& strategy,
                             brlib::Population& selected_lines) {
  const CommonSettings& settings = common_settings();
  const bool rogers = settings.RogersOutput == 1;
  CycleData& d = cycle_data();
  const RogersRowStart start{model, strategy_number, run, cycle};

  result_file(ResultFile::Crosses).write_partial(rt::format_I(16, settings.NumCrosses));
  if (rogers) write_cross_parent_rows(start, crossing_block, cross_parents);

  // Without generations, the crossing-block round writes no before and after pair to ".res"; only
  // the EndOfCycle pair follows.
  if (strategy.NumGenerations >= 1) {
    run_generations(model, strategy_number, run, cycle, crossing_block, cross_parents, strategy, d);
  } else {
    SelectionRound& round = strategy.Generations(0).Rounds(1);
    console_before(round, settings.NumCrosses, (long long)settings.NumCrosses * plants_per_family(round));
    TALLIS_PROPAGATIONANDSELECTIONCB(crossing_block, d.families, d.cross_numbers, d.pedigrees, round);
    console_after(d.families);
  }

  rt::console_line(rt::format_A(12, "EndOfCycle") + rt::format_I(12, d.families.count()));
  result_file(ResultFile::Resources)
      .write_line(rt::format_I(16, d.families.count()) + rt::format_I(16, total_plants(d.families)));

  brlib::Array1<std::int32_t> line_family;
  // Must come before clear, which empties the families that the lines and line_family are read
  // from.
  take_selected_lines(d.families, selected_lines, line_family);
  d.families.clear(d.families.num_genes());
  result_file(ResultFile::Crosses).write_line();

  // The pedigrees are only needed for the history rows, so they are released here once written.
  if (settings.SelectionHistoryOutput == 1) {
    write_history_rows(model, strategy_number, run, cycle, cross_parents, strategy.NumGenerations == 0, d,
                       line_family);
    d.pedigrees.release();
  }
  // Transgression rows map each line to its family's cross number, so they must run before the
  // cross numbers are released below.
  if (selected_lines.PopSize > 0 && rogers && strategy.NumGenerations >= 1) {
    brlib::Array1<std::int32_t> line_cross;
    line_cross.make(1, selected_lines.PopSize, 0);
    for (int j = 1; j <= selected_lines.PopSize; ++j) line_cross(j) = d.cross_numbers(line_family(j));
    write_transgression_rows(start, crossing_block, cross_parents, selected_lines, line_cross);
  }
  d.cross_numbers.release();
}

}  // namespace tallis
