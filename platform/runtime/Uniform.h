#pragma once
// The run-time's own uniform generator: one stream for the whole process, never reseeded, so its
// draws repeat from one program start to the next. Separate from the numerics layer's stream.

namespace rt {

// The next uniform deviate ((k + 0.5) / 2^24 as a float, k 24 random bits), always in (0, 1).
float random_number();

}  // namespace rt
