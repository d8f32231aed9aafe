// One strategy file through the simulator's start-up and a short simulation: the settings file,
// the G-E system and the crossing block are fixtures, the input is the strategy file. After the
// reader and the resources plan accept it, one run of one cycle of every strategy is simulated on
// every model, the means are written and the run closes down. The program's error exits (a
// refused strategy file, the resources stop, a fatal error) are proper ends; a crash, an index
// fault, an exception of another kind, a sanitizer report or an allocation over the limit is a
// finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "BulkFiles.h"
#include "FileTables.h"
#include "FuzzSupport.h"
#include "GESystem.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_InitialiseResults.h"
#include "Tallis_Main.h"
#include "Tallis_ReadMIO.h"
#include "Tallis_ReadZMP.h"
#include "Tallis_WriteMeans.h"
#include "Tallis_WriteTitles.h"
#include "TallisFiles.h"
#include "runtime/Console.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;

constexpr char kStrategyName[] = "input.zmp";
constexpr char kOutputBase[] = "run1";
// The G-E system (two models, markers) and its crossing block of 24, and a parents file that an
// input may name: four crosses of each model, every parent within the crossing block.
constexpr const char* kFixtures[] = {"markers.ges", "cb.pop"};
constexpr char kParentsName[] = "parents.pox";

// BRLIB_CLOSEDOWN codes.
constexpr int kReleasePopulation = 7;
constexpr int kReleaseGESystem = 9;

std::set<std::string> g_kept;  // the work folder's files that outlive an input
std::ostringstream g_console;  // emptied after every input
std::istringstream g_no_input;  // a pause ends at once

void finding(const std::string& what) {
  std::fprintf(stderr, "fuzz_strategy: %s\n", what.c_str());
  std::abort();
}

void write_text(const std::string& name, const std::string& text) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) finding("cannot write " + name);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Once per process: the fixtures, the settings file naming them and a parents file in the work
// folder, and a console that neither prints nor waits.
void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  fuzzsupport::enter_work_folder();
  for (const char* name : kFixtures) {
    fs::copy_file(fs::path(BRINDLE_FIXTURES_DIR) / "simulator" / name, name, fs::copy_options::overwrite_existing);
    g_kept.insert(name);
  }
  write_text(tallis::kSettingsFileName, std::string("! Settings\nmarkers.ges\ncb.pop\n") + kStrategyName +
                                            "\n\n! Output base name\n" + kOutputBase + "\n");
  std::string parents = "Model Cross Female Male Backcross Topcross DblcrossFemale DblcrossMale\n";
  for (int m = 1; m <= 2; ++m)
    for (int c = 1; c <= 4; ++c)
      parents += std::to_string(m) + " " + std::to_string(c) + " " + std::to_string(c) + " " + std::to_string(c + 4) +
                 " " + std::to_string(c + 8) + " " + std::to_string(c + 12) + " " + std::to_string(c + 16) + " " +
                 std::to_string(c + 20) + "\n";
  write_text(kParentsName, parents);
  g_kept.insert(tallis::kSettingsFileName);
  g_kept.insert(kParentsName);
  g_kept.insert(kStrategyName);
  rt::set_console(&g_console, &g_no_input);
}

// Every module's state back to program start, and the folder back to its fixtures.
void reset() {
  tallis::release_strategy_set();
  brlib::BRLIB_CLOSEDOWN(kReleaseGESystem);
  rt::close_all();
  brlib::reset_file_tables();
  g_console.str("");
  g_no_input.clear();
  for (const auto& entry : fs::directory_iterator("."))
    if (!g_kept.count(entry.path().filename().string())) fs::remove_all(entry.path());
}

// A parents file that is no plain file of the folder, or one of the run's own outputs, is passed
// over: the program refuses outputs as inputs, and a device or a file elsewhere is not the input.
bool parents_file_out_of_reach(const tallis::CommonSettings& settings) {
  if (tallis::text_is(settings.ParentsFile, "random")) return false;
  const std::string name = brlib::trim_name(settings.ParentsFile);
  if (name.find_first_of("/\\") != std::string::npos) return true;
  if (name.compare(0, std::string_view(kOutputBase).size(), kOutputBase) == 0) return true;
  for (tallis::BulkFile bulk : {tallis::BulkFile::Before, tallis::BulkFile::After})
    if (name == tallis::bulk_file_name(bulk)) return true;
  std::error_code ec;
  return fs::exists(name, ec) && !fs::is_regular_file(name, ec);
}

using Count = std::int64_t;
constexpr Count kHuge = std::numeric_limits<Count>::max() / 4;

Count bounded(Count a) { return std::clamp<Count>(a, 0, kHuge); }
Count times(Count a, Count b) {
  Count p;
  return __builtin_mul_overflow(bounded(a), bounded(b), &p) ? kHuge : bounded(p);
}

// The count a selection keeps of `count` candidates: never more than there are.
Count kept(Count count, const tallis::SelectionSpecification& selection) {
  for (const tallis::SelectionEntry& e : selection.SelectedTraits) {
    const std::string_view mode = brlib::trim_right(e.SelectionMode);
    const double v = e.SelectionValue;
    if (!(v == v)) continue;
    if (mode == "T" || mode == "B" || mode == "M" || mode == "R")
      count = std::min<Count>(count, Count(std::clamp(double(count) * v + 0.5, 0.0, double(kHuge))));
    else if (mode == "TN" || mode == "BN" || mode == "RN")
      count = std::min<Count>(count, Count(std::clamp(v + 0.5, 0.0, double(kHuge))));
  }
  return count;
}

Count planted(const tallis::SelectionRound& round) {
  return times(times(round.PlotsPerLocation, round.PlantsPerPlot), round.NumTestLocations);
}

// The work of one record, in plants grown in a breeding round: the random matings that make the
// recorded population and its statistics, at about a quarter of a grown plant each; with the
// variance output also the mating designs (the recorded plants and two designs of 200 parents, each
// parent with a half-sib and a full-sib family of 10 valued in every environment type) and the
// design II of every trait (10 replicates of up to 25 x 25 progeny valued in every environment
// type), at about two fifths of a grown plant each.
Count record_work(Count crossing_block) {
  const tallis::CommonSettings& settings = tallis::common_settings();
  const brlib::GESystem& ges = brlib::ge_system();
  const Count recorded = settings.NumRandomMating >= 1 ? bounded(settings.RandomMatedPopSize) : crossing_block;
  Count work = bounded(times(settings.NumRandomMating, settings.RandomMatedPopSize) + recorded) / 4;
  if (settings.VarianceOutput == 1) {
    constexpr Count kDesignParents = 2 * 200, kFamilyPlants = 2 * 10 + 1, kReplicates = 10, kMostNCIIParents = 25;
    const Count ets = std::max(ges.NumETs, 1);
    const Count designs = times(times(recorded + kDesignParents, kFamilyPlants), ets);
    const Count parents = std::min(recorded, kMostNCIIParents);
    const Count design_two = times(times(ges.NumTraits, kReplicates * parents * parents), ets);
    work = bounded(work + bounded(designs + design_two) * 2 / 5);
  }
  return work;
}

// Runs whose legitimate work outlasts a run's time limit in the instrumented build (a hundred
// thousand plants to grow, mate, value or record take about four seconds) are slow, not wrong: they
// are passed over once the plan has accepted them. The bound follows the plan, keeping all where it
// cannot know. Every count the reader lets through, up to 2147483647, enters it as a Count and
// saturates there.
bool too_slow_to_fuzz(Count crossing_block) {
  const tallis::CommonSettings& settings = tallis::common_settings();
  const tallis::StrategySet& set = tallis::pellam();
  Count plants = times(settings.NumCrosses, 8);
  for (int s = 1; s <= set.NumStrategies; ++s) {
    const tallis::Strategy& strategy = set.Strategies(s);
    plants = bounded(plants + times(crossing_block, planted(strategy.Generations(0).Rounds(1))));
    Count families = bounded(settings.NumCrosses);
    for (int g = 1; g <= strategy.NumGenerations; ++g) {
      const tallis::Generation& generation = strategy.Generations(g);
      for (int r = 1; r <= generation.NumRounds; ++r) {
        const tallis::SelectionRound& round = generation.Rounds(r);
        const Count per_family = planted(round);
        plants = bounded(plants + times(families, per_family));
        const Count kept_families = kept(families, round.AmongFamilySelection);
        if (r == 1 && tallis::text_is(round.GenerationAdvance, "pedigree"))
          families = times(kept_families, kept(per_family, round.WithinFamilySelection));
        else if (r == 1 && tallis::text_is(round.GenerationAdvance, "superbulk"))
          families = 1;
        else
          families = kept_families;
      }
    }
  }
  // A record of every strategy at the start and after each cycle of the one run.
  const Count records = times(set.NumStrategies, Count(settings.NumCycles) + 1);
  plants = bounded(plants + times(records, record_work(crossing_block)));
  constexpr Count kBudget = 100'000;
  const Count work = times(plants, std::max(brlib::ge_system().NumModels, 1));
  return work > kBudget;
}

// The run after the result files are open, as the main routine drives it but for the runs and
// cycles, which are cut to one each: the reader, the plan and the breeding operations see every
// other setting as the file gives it.
void start_and_simulate() {
  brlib::BRLIB_READGESYSTEM();
  brlib::Population crossing_block;
  brlib::BRLIB_READPOPULATION(crossing_block);
  const Count crossing_block_size = crossing_block.PopSize;
  brlib::BRLIB_CLOSEDOWN(kReleasePopulation, crossing_block);

  std::int32_t error = 0;
  tallis::TALLIS_READZMP(error);
  if (error == 1) return;
  if (!tallis::random_parents() && !tallis::parents_in_range(std::int32_t(crossing_block_size))) return;

  tallis::CommonSettings& settings = tallis::common_settings();
  settings.NumRuns = 1;
  settings.NumCycles = std::min(settings.NumCycles, 1);
  tallis::TALLIS_INITIALISERESULTS();
  tallis::TALLIS_WRITETITLES();
  if (too_slow_to_fuzz(crossing_block_size)) return;

  tallis::simulate_models();
  tallis::TALLIS_WRITEMEANS();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  fuzzsupport::write_input(kStrategyName, data, size);
  try {
    tallis::TALLIS_READMIO(tallis::kSettingsFileName);
  } catch (const rt::Fatal& e) {
    finding(std::string("the fixture settings are refused: ") + e.what());
  }
  const std::optional<tallis::CommonSettings> peeked = tallis::peek_common_settings();
  if (peeked && parents_file_out_of_reach(*peeked)) {
    tallis::close_down_run();
    reset();
    return 0;
  }
  try {
    start_and_simulate();
  } catch (const rt::Fatal&) {
    // The program's error exit, the resources stop among them.
  }
  try {
    tallis::close_down_run();
  } catch (const rt::Fatal&) {
  }
  reset();
  return 0;
}
