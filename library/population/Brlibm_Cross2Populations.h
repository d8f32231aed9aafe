#pragma once
// Two-parent cross whose first parents come from one population and second parents from another.

namespace brlib {

struct Population;

// As BRLIB_CROSS mode 1: Parents(i, 1) numbers an individual of first, Parents(i, 2) one of second.
void BRLIB_CROSS2POPULATIONS(const Population& first, const Population& second, Population& progeny);

}  // namespace brlib
