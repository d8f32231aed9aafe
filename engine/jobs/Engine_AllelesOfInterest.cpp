#include "Engine_AllelesOfInterest.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_ALLELESOFINTEREST() {}

}  // namespace engine
