#pragma once
// The simulator's files: the entries of its output file table, the fixed units of its inputs,
// and the run log that its subsystems write to.

#include <cstdint>
#include <string>

#include "FileTables.h"
#include "runtime/Units.h"

namespace tallis {

// Entries of the output file table; each result file is the output base name plus its extension,
// open on unit 30 + entry.
enum class ResultFile : std::int32_t {
  Debug = 0,  // ".deb", opened by each debug report
  Fitness = 1,
  Frequencies = 2,
  Fixation = 3,
  Hamming = 4,
  Variances = 5,
  Resources = 6,
  Crosses = 7,
  History = 8,
  Rogers = 9,
  RunLog = 10,
  Correlations = 11,
  PopulationValues = 12,
  MatingDesign1 = 13,
  MatingDesign2 = 14,
  MatingDesign3 = 15,
  TestLocations = 16,
  Parents = 17,
};

inline constexpr std::int32_t kNumResultFiles = 17;

// Fixed units of the inputs.
inline constexpr int kSettingsFileUnit = 20;
inline constexpr int kStrategyFileUnit = 23;
inline constexpr int kParentsFileUnit = 911;

inline constexpr char kSettingsFileName[] = "Tallis.mio";

inline int result_unit(ResultFile file) {
  return brlib::file_tables().OutputUnits(static_cast<std::int32_t>(file));
}
inline rt::Unit& result_file(ResultFile file) { return rt::unit(result_unit(file)); }
inline rt::Unit& run_log() { return result_file(ResultFile::RunLog); }

// Pushes the rows written so far to every open result file, so that they are kept however the
// run ends.
inline void flush_result_files() {
  for (std::int32_t e = 0; e <= kNumResultFiles; ++e)
    if (rt::is_open(result_unit(ResultFile(e)))) result_file(ResultFile(e)).flush();
}

// The name of a result file: the output base name and the extension, trailing blanks removed.
inline std::string result_file_name(ResultFile file) {
  const brlib::FileTables& t = brlib::file_tables();
  return brlib::trim_name(t.OutputBaseName) +
         brlib::trim_name(t.OutputExtensions(static_cast<std::int32_t>(file)));
}

}  // namespace tallis
