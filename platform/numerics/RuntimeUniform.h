#pragma once
// The run-time's own uniform generator, under the numerics layer's name: a second stream, apart
// from the process random stream, that starts from the same state at every program start and is
// never reseeded. There is one instance; it lives in the run-time layer.

#include "runtime/Uniform.h"

namespace num {

// One uniform value on (0, 1) from the process's one run-time generator.
inline float runtime_uniform() { return rt::random_number(); }

}  // namespace num
