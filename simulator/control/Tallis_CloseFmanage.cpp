/*
 * Frees the input file-name lists through the library's release routine.
 */
#include "Tallis_CloseFmanage.h"

#include "FileTables.h"

namespace tallis {

void TALLIS_CLOSEFMANAGE() { brlib::release_file_names(); }

}  // namespace tallis
