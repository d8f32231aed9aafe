#pragma once
// The module random seed: seeds the process random stream for an application module.

#include <cstdint>
#include <optional>

namespace brlib {

// With a seed: RunSeed := seed and the stream starts from it. Without: a seed already set in the
// process stays in force; otherwise the seed comes from "brindle.rsd" in the current folder, or
// from the clock when there is no such file.
void BRLIB_SETAMRANDOMSEED(std::optional<std::int32_t> seed = std::nullopt);

}  // namespace brlib
