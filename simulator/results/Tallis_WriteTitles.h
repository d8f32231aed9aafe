#pragma once

namespace tallis {

// Writes the title lines of the result files at start-up, from the G-E system's names and
// counts and the strategy set; files whose output indicator is not 1 get none.
void TALLIS_WRITETITLES();

}  // namespace tallis
