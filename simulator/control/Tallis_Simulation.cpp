/*
 * Simulates one model. The crossing block is read from the first population file, and the first
 * cross parents are drawn once. Then every strategy is run for every run, and each run goes
 * through cycle 0 and the breeding cycles. Results go to the shared result files: parents rows
 * once per model, headings once per strategy, and a row start plus cycle results for each cycle,
 * flushed as each record ends. One SimulationPopulations serves every run, and its crossing
 * block's genotypes are released after each run.
 */
#include "Tallis_Simulation.h"

#include <string>

#include "Brlibm_Closedown.h"
#include "Brlibm_Debug.h"
#include "Brlibm_ReadPopulation.h"
#include "CrossingBlock.h"
#include "FileTables.h"
#include "GESystem.h"
#include "ResultFields.h"
#include "RunSignals.h"
#include "StrategySet.h"
#include "TallisFiles.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_OneBreedingCycle.h"
#include "Tallis_RecordResults.h"
#include "runtime/Console.h"
#include "runtime/Format.h"
#include "runtime/Units.h"

namespace tallis {
namespace {

// The record part passed to BRLIB_CLOSEDOWN at each release.
constexpr int kGenotypes = static_cast<int>(brlib::RecordPart::Genotypes);

// Calls f(generation, round) for every selection round of generations 1.. of the strategy.
template <class F>
void for_each_round(const Strategy& strategy, F&& f) {
  // Generation 0 is left out, so its rounds get no result columns.
  for (int g = 1; g <= strategy.NumGenerations; ++g)
    for (int r = 1; r <= strategy.Generations(g).NumRounds; ++r) f(strategy.Generations(g).Rounds(r));
}

void write_debug_heading(int model) {
  if (common_settings().GESystemOutput != 1) return;
  const int unit = result_unit(ResultFile::Debug);
  const std::string name = result_file_name(ResultFile::Debug);
  // Model 1 starts the debug file afresh and later models append, so one file holds every model's
  // output in model order.
  if (model == 1) {
    rt::open(unit, name, rt::Status::Replace);
  } else {
    rt::open(unit, name, rt::Status::Unknown, rt::Access::Append);
  }
  rt::unit(unit).write_line(
      rt::Line().A(6, "Model=").I(3, model).A(3, " of").I(4, brlib::ge_system().NumModels));
  rt::close(unit);
  brlib::BRLIB_DEBUG(2, nullptr, 1);
}

void write_pox_rows(int model, const CrossParentsTable& table) {
  // Each cross gives one Parents row: the model, the cross number counting from 1, then the
  // table's kCrossParentColumns entries for that cross.
  int cross_id = 1;
  for (int i = 1; i <= common_settings().NumCrosses; ++i) {
    std::string row = integer_field(model) + integer_field(cross_id);
    for (int k = 1; k <= kCrossParentColumns; ++k) row += integer_field(table(i, k));
    result_file(ResultFile::Parents).write_line(row);
    ++cross_id;
  }
}

void write_strategy_headings(const Strategy& strategy) {
  // res1 carries the round names above res2's counts: each round adds its title four times to
  // res1, four count names to res2 and one title to the crosses heading. Example: 3 rounds give 4
  // + 12 + 2 = 18 fields in each resources heading and 5 + 3 = 8 in the crosses heading.
  std::string res1 = text_field("Model") + text_field("Strategy") + text_field("Run") + text_field("Cycle");
  std::string res2 = res1;
  std::string cro = res1 + text_field("NumCrosses");
  for_each_round(strategy, [&](const SelectionRound& round) {
    const std::string title = name_title(round.RoundName);
    res1 += title + title + title + title;
    res2 += text_field("FamiliesBefore") + text_field("PlantsBefore") + text_field("FamiliesAfter") +
            text_field("PlantsAfter");
    cro += title;
  });
  res1 += text_field("FamiliesEnd") + text_field("PlantsEnd");
  res2 += text_field("FamiliesEnd") + text_field("PlantsEnd");
  result_file(ResultFile::Resources).write_line(res1);
  result_file(ResultFile::Resources).write_line(res2);
  result_file(ResultFile::Crosses).write_line(cro);
}

void write_cycle_progress(int model, int s, int run, int cycle, int parents) {
  const CommonSettings& settings = common_settings();
  rt::console_line(rt::Line()
                       .A(6, "Model").I(3, model).A(3, "of").I(3, brlib::ge_system().NumModels)
                       .A(9, "Strategy").I(3, s).A(3, "of").I(3, pellam().NumStrategies)
                       .A(4, "Run").I(4, run).A(3, "of").I(4, settings.NumRuns)
                       .A(6, "Cycle").I(3, cycle).A(3, "of").I(3, settings.NumCycles)
                       .A(8, "Parents").I(4, parents));
  rt::console_line(rt::Line().A(12, "Generation").A(12, "FamilyBef").A(12, "PlantBef").A(12, "FamilyAft").A(12, "PlantAft"));
}

void write_too_few_parents(int model, int s, int run, int cycle, int parents) {
  run_log().write_line(rt::Line()
                           .A("  Model=").I(4, model).A("  Strategy=").I(4, s).A("  Run=").I(4, run)
                           .A("  Cycle=").I(4, cycle).A("  Number of parents for crossing is").I(4, parents));
}

// A record's rows reach the result files when it ends; a stop signal ends the run there.
void record_and_release(SimulationPopulations& p, int model, int s, int run, int cycle) {
  TALLIS_RECORDRESULTS(p.RandomMated, model, s, run, cycle);
  brlib::BRLIB_CLOSEDOWN(kGenotypes, p.RandomMated);
  flush_result_files();
  end_run_when_signalled(model, s, run, cycle);
}

// One run of strategy s: the record of cycle 0, then the cycles until the last or until one
// ends the run early.
void simulate_run(SimulationPopulations& p, const CrossParentsTable& first_table, int model, int s, int run) {
  const CommonSettings& settings = common_settings();
  Strategy& strategy = pellam().Strategies(s);
  start_run(p);
  // Cycle 0 is recorded before any cross is made.
  record_and_release(p, model, s, run, 0);

  for (int cycle = 1; cycle <= settings.NumCycles; ++cycle) {
    write_cycle_progress(model, s, run, cycle, p.CrossingBlock.PopSize);
    // A crossing block of one parent or none cannot cross, so the cycle is logged and skipped with
    // nothing written to the result files.
    if (p.CrossingBlock.PopSize <= 1) {
      write_too_few_parents(model, s, run, cycle, p.CrossingBlock.PopSize);
      continue;
    }
    const std::string start = row_start(model, s, run, cycle);
    result_file(ResultFile::Resources).write_partial(start);
    result_file(ResultFile::Crosses).write_partial(start);
    result_file(ResultFile::TestLocations).write_partial(start);

    CrossParentsTable fresh;
    const CrossParentsTable* table = &first_table;
    // Cycle 1 reuses the model's first table, so every strategy and run starts from the same
    // crosses; later cycles draw fresh parents from the current crossing block.
    if (cycle >= 2) {
      make_cross_parents_table(fresh, settings.NumCrosses);
      std::int32_t found = 0;
      TALLIS_FINDCROSSPARENTS(p.CrossingBlock, fresh, found);
      // Finding no parents ends the whole run: the open resources row gets four zero counts, the
      // other two rows are ended empty, and no later cycle runs.
      if (found == 0) {
        fresh.release();
        result_file(ResultFile::Resources).write_line(rt::Line().I(10, 0).I(10, 0).I(10, 0).I(10, 0));
        result_file(ResultFile::Crosses).write_line();
        result_file(ResultFile::TestLocations).write_line();
        return;
      }
      table = &fresh;
    }
    TALLIS_ONEBREEDINGCYCLE(model, s, run, cycle, p.CrossingBlock, *table, strategy, p.SelectedLines);
    fresh.release();
    result_file(ResultFile::TestLocations).write_line();

    update_crossing_block(p);
    // A crossing block emptied by the update ends the run before random mating; otherwise the
    // random-mated population is recorded under this cycle.
    if (p.CrossingBlock.PopSize == 0) return;
    random_mating(p);
    record_and_release(p, model, s, run, cycle);
  }
}

}  // namespace

// Returns false, after logging why, when the first cross parents cannot be found, and the model's
// strategies are then not simulated. parents_unit is passed only to this first draw.
bool TALLIS_SIMULATION(int model, int parents_unit) {
  const CommonSettings& settings = common_settings();
  CrossParentsTable first_table;
  make_cross_parents_table(first_table, settings.NumCrosses);
  SimulationPopulations p;

  write_debug_heading(model);

  // The model's first draw: cycle 1 of every strategy and run uses this table.
  const brlib::FileTables& files = brlib::file_tables();
  brlib::BRLIB_READPOPULATION(p.CrossingBlock, brlib::trim_name(files.PopulationFileNames(1)));
  std::int32_t found = 0;
  TALLIS_FINDCROSSPARENTS(p.CrossingBlock, first_table, found, parents_unit);
  // The crossing block's genotypes are released once the first table is drawn.
  brlib::BRLIB_CLOSEDOWN(kGenotypes, p.CrossingBlock);
  if (found == 0) {
    run_log().write_line(rt::list_line("-- Model", model, " skipped: its first cross parents could not be found",
                                       random_parents() ? " (a master list of the crossing block is empty)"
                                                        : " (the parents file has an entry out of range)"));
    return false;
  }
  write_pox_rows(model, first_table);

  for (int s = 1; s <= pellam().NumStrategies; ++s) {
    write_strategy_headings(pellam().Strategies(s));
    for (int run = 1; run <= settings.NumRuns; ++run) {
      simulate_run(p, first_table, model, s, run);
      brlib::BRLIB_CLOSEDOWN(kGenotypes, p.CrossingBlock);
    }
    // An empty line closes each strategy's block in the resources and crosses files.
    result_file(ResultFile::Resources).write_line();
    result_file(ResultFile::Crosses).write_line();
  }
  return true;
}

}  // namespace tallis
