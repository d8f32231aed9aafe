#pragma once

namespace tallis {

// Closes every unit the simulator may hold open (parents file, inputs, result files), keeping
// the files, then deletes the result files whose output indicator is 0.
void TALLIS_CLOSEFILES();

}  // namespace tallis
