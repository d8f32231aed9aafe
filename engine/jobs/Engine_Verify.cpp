#include "Engine_Verify.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_VERIFY(JobStatus& /*status*/) {}

}  // namespace engine
