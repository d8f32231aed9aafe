#pragma once
// Job step 17: writes the G-E system file.

#include <string>

#include "Engine_Jobs.h"

namespace engine {

// Fails the job before writing when two of its populations would write the same file.
void ENGINE_WRITEGESYSTEM();

// The file names of an output prefix (its trailing blanks removed).
std::string ges_file_name(const std::string& prefix);
std::string population_file_name(const std::string& prefix);

}  // namespace engine
