#pragma once
// File management of an application module: reads its settings file, opens its input and
// output files and sets the module random seed.

#include <cstdint>
#include <optional>
#include <string>

#include "FileTables.h"

namespace brlib {

// Reads the settings file `name`; with `flag` present (whatever its value) no output file is
// opened.
void BRLIB_FILEMANAGEMENT(const std::string& name, std::optional<std::int32_t> flag = std::nullopt);

}  // namespace brlib
