#pragma once
// What the machine can hold: the bound that tables sized by counts from input files are held to
// before they are allocated.

#include <cstdint>

namespace rt {

// Bytes of memory the process can use: the machine's physical memory, lowered to the process's
// address-space and data-size limits and to its control group's limit where those are set.
std::uint64_t usable_memory();

// a x b, or the largest 64-bit value when the product does not fit.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);

// The bytes as a whole number of MiB, rounded up, for messages.
std::uint64_t mebibytes(std::uint64_t bytes);

}  // namespace rt
