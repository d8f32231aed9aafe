#include "runtime/Uniform.h"

#include <cmath>
#include <random>

namespace rt {

float random_number() {
  static std::mt19937 generator;  // default seed, never reseeded
  const std::uint32_t x = generator();
  const float u = float((double(x >> 8) + 0.5) / 16777216.0);
  // The top value rounds to 1 as a float; keep the deviate below 1.
  return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

}  // namespace rt
