#pragma once
// The rules every number of the G-E system that indexes one of its tables obeys. The file reader
// enforces them line by line as it reads; a caller that builds a system by hand (the engine,
// tests) is held to the same rules here, once, by the routines that index the whole system.

#include <string_view>

namespace brlib {

// Ends the program through `routine` with the first rule the G-E system breaks.
void check_ge_system(std::string_view routine);

}  // namespace brlib
