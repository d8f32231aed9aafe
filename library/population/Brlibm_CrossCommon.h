#pragma once
// Mating designs: fill the progeny's Parents, then cross them by BRLIB_CROSS mode 1.

#include <optional>

namespace brlib {

struct Population;

// The codes of BRLIB_CROSSCOMMON's design argument.
enum class MatingDesign : int {
  RandomMating = 1,
  Selfing = 2,
  RandomMatingNoSelfing = 3,
};

// n is the number of progeny per parent of the selfing design; absent, each progeny selfs a
// randomly drawn parent. Any other design returns at once: no draws, progeny untouched.
void BRLIB_CROSSCOMMON(const Population& parents, Population& progeny, int design,
                       std::optional<int> n = std::nullopt);

}  // namespace brlib
