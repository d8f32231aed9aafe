#pragma once
// The debug file and its two reports: the population report and the G-E system report. Each
// call of BRLIB_DEBUG opens the debug file (output entry 0 of the file tables), writes one report
// and closes the file again, so the file is never left open between calls.

#include <cstdint>
#include <optional>

namespace brlib {

struct Population;

// The report codes of BRLIB_DEBUG; any other code writes nothing.
enum class DebugReport : std::int32_t {
  PopulationReport = 1,
  GESystemReport = 2,
};

// How the debug file is opened: the index into AccessWords.
enum class DebugAccess : std::int32_t {
  Sequential = 0,  // writing starts at the beginning; the file ends after the last line written
  Append = 1,      // writing continues at the end of the file
};

// What BRLIB_DEBUG0 does with the debug file; any other action does nothing.
enum class DebugAction : std::int32_t {
  Open = 1,
  Close = 2,
};

// Opens the debug file with `access` (0 or 1; absent = 1), writes the report of `code` (1 the
// population report of `pop`, only when `pop` is given; 2 the G-E system report) and closes it.
void BRLIB_DEBUG(std::int32_t code, const Population* pop = nullptr,
                 std::optional<std::int32_t> access = std::nullopt);
inline void BRLIB_DEBUG(std::int32_t code, const Population& pop,
                        std::optional<std::int32_t> access = std::nullopt) {
  BRLIB_DEBUG(code, &pop, access);
}

// Action 1: unit := OutputUnits(0) and open the debug file on it; action 2: close `unit`,
// keeping the file.
void BRLIB_DEBUG0(std::int32_t access, std::int32_t action, std::int32_t& unit);

// Writes the population report of `pop` on `unit`. `pop` belongs to the current G-E system and
// has Genotype and Parents made; its value part is optional. `pop` is not changed.
void BRLIB_DEBUG1(const Population& pop, std::int32_t unit);

// Writes the G-E system report on `unit`; changes nothing.
void BRLIB_DEBUG2(std::int32_t unit);

// The module data, for inspection: the unit of the last opening, and the work copy of the
// population report (no arrays made between reports).
std::int32_t DebugUnit();
const Population& DebugPopulation();

}  // namespace brlib
