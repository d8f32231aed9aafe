#include "Engine_WriteDiagnostics.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_WRITEDIAGNOSTICS() {}

}  // namespace engine
