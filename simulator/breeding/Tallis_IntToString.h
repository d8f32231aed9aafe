#pragma once
// The 4-character text of a small count (gene numbers in titles, numbers in pedigree strings).

#include <cstdint>
#include <string>

namespace tallis {

// n right-justified in 4 characters, blank-padded; only the last four digits of a larger n
// appear (12345 gives "2345"); a negative n gives four blanks.
std::string TALLIS_INTTOSTRING(std::int32_t n);

}  // namespace tallis
