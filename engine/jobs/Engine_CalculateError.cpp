#include "Engine_CalculateError.h"

namespace engine {

// Not built yet: the step logs nothing and changes nothing.
void ENGINE_CALCULATEERROR(JobStatus& /*status*/) {}

}  // namespace engine
