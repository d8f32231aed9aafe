#pragma once

namespace tallis {

// Closes every unit the simulator may hold open (parents file, inputs, result files), keeping
// the files, then deletes the result files whose output indicator is 0; a file whose last lines
// cannot be written ends the program after that, with a message naming it.
void TALLIS_CLOSEFILES();

}  // namespace tallis
