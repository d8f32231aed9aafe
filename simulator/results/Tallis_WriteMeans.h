#pragma once

namespace tallis {

// Writes the means and standard errors of the accumulated records at the end of the run.
void TALLIS_WRITEMEANS();

}  // namespace tallis
