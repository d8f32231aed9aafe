#pragma once
// The line reader: passes over comment lines so that the next read of the unit reads a data line.

#include <string_view>

namespace brlib {

// Comment lines are records whose first 128 characters are all blanks (an empty record
// included) or whose first character is "!". Leaves the unit on the next data line; at end of
// file the unit stays at its end, so the caller's next read meets end of file.
void BRLIB_NEXTINPUT(int unit);

// Whether BRLIB_NEXTINPUT passes over the record as a comment line.
bool is_comment_line(std::string_view record);

}  // namespace brlib
