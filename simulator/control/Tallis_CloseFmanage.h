#pragma once

namespace tallis {

// Releases the library's lists of input file names.
void TALLIS_CLOSEFMANAGE();

}  // namespace tallis
