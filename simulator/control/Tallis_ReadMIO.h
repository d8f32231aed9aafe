#pragma once
// Start-up of the simulator's files from its settings file.

#include <string>

namespace tallis {

// Sets the simulator's input kinds and its 17 result files in the library's file tables, lets
// the library read the settings file `name`, open the strategy file and the result files, and
// starts the run random stream from the seed 9999.
void TALLIS_READMIO(const std::string& name);

}  // namespace tallis
