#pragma once
// What the engine keeps of one job besides the model library's GESystem: the output prefix,
// the population table with the population file prefixes and the diagnostic levels. Filled by
// the readers, used by the build and write steps, released by the job's close-down.

#include <cstdint>
#include <string>
#include <vector>

#include "Bounded.h"
#include "Population.h"
#include "Text.h"

namespace engine {

inline constexpr int kPrefixLength = 30;  // G-E output prefix and population file prefixes

struct EngineJobData {
  // With ".ges" it names the G-E system file, with ".dgn" the diagnostics file.
  std::string GEOutputPrefix = brlib::blanks(kPrefixLength);

  std::int32_t NumPopulations = 0;   // 0 = the job creates no population
  std::int32_t ErrorPopulation = 0;  // its genetic variance turns heritabilities into variances
  brlib::Array1<brlib::Population> Populations;   // (1:NumPopulations), the population table
  brlib::Array1<std::string> PopulationPrefixes;  // (1:NumPopulations), ".pop" appended names the file

  // 0 none, 1 summary, 2 detailed.
  std::int32_t GEDiagnosticLevel = 0;
  std::int32_t PopDiagnosticLevel = 0;

  // The files the job has begun to write: a job that fails removes them all.
  std::vector<std::string> Outputs;
};

// The engine's one instance (module data).
EngineJobData& engine_job_data();

// Notes the file as one of the job's outputs before it is written; returns its name.
std::string job_output(const std::string& path);

}  // namespace engine
