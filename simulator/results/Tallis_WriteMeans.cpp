#include "Tallis_WriteMeans.h"

namespace tallis {

// STUB: nothing is accumulated yet, so there are no means to write.
void TALLIS_WRITEMEANS() {}

}  // namespace tallis
