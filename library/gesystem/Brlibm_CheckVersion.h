#pragma once
// The version check of the first record of G-E system and population files.

namespace brlib {

// Reads one record of the unit (positioned at its first record). The file is accepted when
// characters 13 to 15 of the record are "2.2"; otherwise kind 1 (G-E system file) and kind 2
// (population file) end the program with their message, and any other kind returns.
void BRLIB_CHECKVERSION(int unit, int kind);

}  // namespace brlib
