#include "Tallis_Main.h"

#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "Brlibm_UpdateGESystem.h"
#include "BulkFiles.h"
#include "FileTables.h"
#include "GESystem.h"
#include "Population.h"
#include "StrategySet.h"
#include "Tallis_CloseFiles.h"
#include "Tallis_CloseFmanage.h"
#include "Tallis_ClosePellam.h"
#include "Tallis_FindCrossParents.h"
#include "Tallis_FindResources.h"
#include "Tallis_InitialiseResults.h"
#include "Tallis_ReadMIO.h"
#include "Tallis_ReadZMP.h"
#include "Tallis_Simulation.h"
#include "Tallis_WriteMeans.h"
#include "Tallis_WriteTitles.h"
#include "TallisFiles.h"
#include "runtime/Clock.h"
#include "runtime/Console.h"
#include "runtime/Format.h"
#include "runtime/IndexFault.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace tallis {

namespace {

constexpr int kErrorExit = 1;
constexpr int kCompleted = 0;

// BRLIB_CLOSEDOWN codes used here.
constexpr int kReleasePopulation = 7;
constexpr int kReleaseGESystem = 9;

// "hh:mm:ss on yyyy/mm/dd (yyyy/mm/dd)" from the run time's date and time texts.
std::string moment(const std::string& date, const std::string& time) {
  return time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2) + " on " +
         date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2) + " (yyyy/mm/dd)";
}

void log_line(const std::string& text) { run_log().write_line(text); }

// A confirmation, in the run log and then on the console.
void confirm_read(const std::string& file_name) {
  const std::string line = rt::list_line(file_name, " file read successfully!");
  log_line(line);
  rt::console_line(line);
}

// The close-down of every way out of a run once its result files are open, done once: every
// unit closed and the switched-off result files and the bulk files deleted, whatever fails.
class CloseDown {
public:
  void operator()() {
    if (done_) return;
    done_ = true;
    close_down_run();
  }

private:
  bool done_ = false;
};

// The end of a run that a fatal error stops: the close-down, then the message (with any failure
// of the close-down itself) added to the run log unless it is there already, and on the console.
int error_exit(CloseDown& close_down, const std::string& message, bool logged) {
  const std::string log_name = result_file_name(ResultFile::RunLog);
  std::vector<std::string> messages{message};
  try {
    close_down();
  } catch (const rt::Fatal& e) {
    messages.emplace_back(e.what());
  }
  try {
    const int unit = result_unit(ResultFile::RunLog);
    rt::Unit& log = rt::open(unit, log_name, rt::Status::Unknown, rt::Access::Append);
    for (std::size_t i = logged ? 1 : 0; i < messages.size(); ++i) log.write_line(messages[i]);
    rt::close(unit);
  } catch (const rt::Fatal& e) {
    messages.emplace_back(e.what());  // the run log itself cannot take it: the console still can
  }
  for (const std::string& line : messages) rt::console_line(line);
  return kErrorExit;
}

bool same_file(const std::string& input, const std::string& result) {
  std::error_code ec;
  return std::filesystem::exists(result, ec) && std::filesystem::equivalent(input, result, ec);
}

// Whether the name is one of the population files of the records: the base name and four
// numbers of at least three digits each, in the folder of the base name.
bool record_population_file(const std::string& input, const std::string& base_name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path in = fs::weakly_canonical(fs::absolute(input, ec), ec);
  const fs::path base = fs::weakly_canonical(fs::absolute(base_name, ec), ec);
  if (in.parent_path() != base.parent_path()) return false;
  const std::string name = in.filename().string(), stem = base.filename().string();
  if (name.compare(0, stem.size(), stem) != 0) return false;
  std::string_view rest = std::string_view(name).substr(stem.size());
  for (int k = 0; k < 4; ++k) {
    if (rest.empty() || rest.front() != '_') return false;
    rest.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits < 3) return false;
    rest.remove_prefix(digits);
  }
  return rest == ".pop";
}

// The kind of the first input that the run would write over, or nothing.
std::optional<std::string> input_among_results(const std::vector<std::pair<std::string, std::string>>& inputs,
                                               bool population_output) {
  std::vector<std::string> results;
  for (int e = 0; e <= kNumResultFiles; ++e) results.push_back(result_file_name(ResultFile(e)));
  for (BulkFile bulk : {BulkFile::Before, BulkFile::After}) results.push_back(bulk_file_name(bulk));
  const std::string base = brlib::trim_name(brlib::file_tables().OutputBaseName);
  for (const auto& [kind, name] : inputs) {
    for (const std::string& result : results)
      if (same_file(name, result)) return kind + " " + name;
    if (population_output && record_population_file(name, base)) return kind + " " + name;
  }
  return std::nullopt;
}

// The first name of an input kind, trailing blanks removed.
std::string first_name(const brlib::Array1<std::string>& names) {
  return names.made() && names.size() >= 1 ? brlib::trim_name(names(1)) : std::string();
}

// The run once the result files are open: its checks, the simulation and the normal end.
int start_and_simulate(CloseDown& close_down) {
  const brlib::FileTables& tables = brlib::file_tables();
  const std::string ges_file = first_name(tables.GESystemFileNames);
  const std::string population_file = first_name(tables.PopulationFileNames);
  const std::string strategy_file = first_name(tables.ModuleInputFileNames);
  const struct {
    const std::string& name;
    const char* message;
  } inputs[] = {{ges_file, "GES file does not exist, and the program stops!"},
                {population_file, "PopCB file does not exist, and the program stops!"},
                {strategy_file, "ZMP file does not exist, and the program stops!"}};
  for (const auto& input : inputs) {
    if (!rt::file_exists(input.name)) {
      rt::pause(input.message);
      return kErrorExit;
    }
  }

  // An input that is also a result file would be written over: refused before anything is written.
  const std::optional<CommonSettings> settings = peek_common_settings();
  std::vector<std::pair<std::string, std::string>> named_inputs = {
      {"G-E system file", ges_file}, {"crossing-block file", population_file}, {"strategy file", strategy_file}};
  if (settings && !text_is(settings->ParentsFile, "random"))
    named_inputs.emplace_back("parents file", brlib::trim_name(settings->ParentsFile));
  if (const auto clash = input_among_results(named_inputs, settings && settings->PopulationOutput == 1)) {
    rt::pause("--The " + *clash + " is also a result file of this run, and the program stops!");
    return kErrorExit;
  }

  const float TimeBegin = rt::cpu_time();
  const std::string start_date = rt::date_yyyymmdd();
  const std::string start_time = rt::time_hhmmss();
  log_line(rt::list_line("***Tallis 1.4 is based on Brindle library 2.2.04 released in June 2003***"));
  log_line("");
  log_line(rt::list_line("Tallis starts at ", moment(start_date, start_time)));
  log_line("");
  log_line(rt::list_line("Tallis.mio file read successfully!"));
  rt::console_line(rt::list_line("Tallis.mio file read successfully!"));
  rt::console_line();

  brlib::BRLIB_READGESYSTEM();
  confirm_read(ges_file);

  // The crossing block is read once here only to check it; every run reads it again.
  brlib::Population crossing_block;
  brlib::BRLIB_READPOPULATION(crossing_block);
  confirm_read(population_file);
  const char* refusal = nullptr;
  if (crossing_block.PopType < 1 || crossing_block.PopType > 3)
    refusal = "--Population type in the POP file out of range!";
  else if (crossing_block.PopSize <= 1)
    refusal = "--Population size in the POP file too small!";
  if (refusal) {
    log_line(rt::list_line(refusal));
    rt::pause(refusal);
    brlib::BRLIB_CLOSEDOWN(kReleasePopulation, crossing_block);
    return kErrorExit;
  }
  brlib::BRLIB_CLOSEDOWN(kReleasePopulation, crossing_block);

  std::int32_t ErrorFlag = 0;
  TALLIS_READZMP(ErrorFlag);
  if (ErrorFlag == 1) {
    close_down();
    rt::pause("Errors detected in ZMP file. Check the error message file!");
    return kErrorExit;
  }
  confirm_read(strategy_file);
  rt::console_line();
  // Every run reads the crossing block afresh, so its size now is the size the parents must fit.
  if (!random_parents() && !parents_in_range(crossing_block.PopSize)) {
    close_down();
    rt::pause(kParentsOutOfRange);
    return kErrorExit;
  }

  TALLIS_INITIALISERESULTS();
  TALLIS_WRITETITLES();

  const int simulated = simulate_models();
  if (simulated == 0) {
    const char* message = "--Every model was skipped: no simulation was run!";
    log_line(rt::list_line(message));
    rt::console_line(rt::list_line(message));
    close_down();
    return kErrorExit;
  }
  log_line(rt::list_line("Simulation completed successfully!"));

  TALLIS_WRITEMEANS();

  const float TimeEnd = rt::cpu_time();
  const std::string end_date = rt::date_yyyymmdd();
  const std::string end_time = rt::time_hhmmss();
  const float span = TimeEnd - TimeBegin;
  log_line("");
  log_line(rt::list_line("Tallis ends at ", moment(end_date, end_time)));
  log_line("");
  log_line(rt::list_line("CPU_TIME taken: ", "TimeBegin=", TimeBegin, " TimeEnd=", TimeEnd));
  log_line(rt::list_line(span / 3600.0f, "hours; ", span / 60.0f, "minutes; ", span, "seconds; "));

  close_down();
  return kCompleted;
}

}  // namespace

void close_down_run() {
  rt::FirstFailure failure;
  failure.run(TALLIS_CLOSEFILES);
  remove_bulk_files();
  TALLIS_CLOSEFMANAGE();
  TALLIS_CLOSEPELLAM();
  brlib::BRLIB_CLOSEDOWN(kReleaseGESystem);
  failure.raise();
}

int simulate_models() {
  const bool parents_from_file = !random_parents();
  if (parents_from_file) {
    rt::Unit& parents =
        rt::open(kParentsFileUnit, brlib::trim_name(common_settings().ParentsFile), rt::Status::Old);
    parents.read_record();  // the header line
  }
  const std::int32_t models = brlib::ge_system().NumModels;
  int simulated = 0;
  for (int model = 1; model <= models; ++model) {
    brlib::BRLIB_UPDATEGESYSTEM();
    if (TALLIS_SIMULATION(model, kParentsFileUnit)) ++simulated;
  }
  if (parents_from_file) rt::close(kParentsFileUnit);
  return simulated;
}

int TALLIS_MAIN() {
  if (!rt::file_exists(kSettingsFileName)) {
    rt::pause("--Tallis.mio doesn't exist, and the program stops!");
    return kErrorExit;
  }
  TALLIS_READMIO(kSettingsFileName);

  CloseDown close_down;
  try {
    return start_and_simulate(close_down);
  } catch (const ResourcesStop& e) {
    return error_exit(close_down, e.what(), true);  // its reason is in the run log already
  } catch (const rt::Fatal& e) {
    return error_exit(close_down, e.what(), false);
  } catch (const std::bad_alloc&) {
    return error_exit(close_down, rt::kOutOfMemory, false);
  } catch (const rt::IndexFault& e) {
    // A fault of the program, not of the inputs: the run ends as after a fatal error all the same.
    return error_exit(close_down, std::string("--") + rt::kInternalFault + e.what() + ", and the program stops!", false);
  }
}

}  // namespace tallis
