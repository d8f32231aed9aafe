#include <gtest/gtest.h>

#include <random>

#include "numerics/RuntimeUniform.h"
#include "runtime/Uniform.h"

namespace {

TEST(RuntimeUniformTest, OneStreamFromTheSameStateEveryRunAndStaysInside) {
  // The only test of this program that draws from the run-time generator; both names draw from
  // the one instance.
  std::mt19937 reference;
  for (int i = 0; i < 20000; ++i) {
    const float u = i % 3 == 0 ? rt::random_number() : num::runtime_uniform();
    const float expected = float((double(reference() >> 8) + 0.5) / 16777216.0);
    ASSERT_EQ(u, expected < 1.0f ? expected : 0x1.fffffep-1f) << i;
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
}

}  // namespace
