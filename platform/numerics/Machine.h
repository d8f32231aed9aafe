#pragma once
// Machine constants of the 32-bit real.

namespace num {

// 1: smallest positive normalised number; 2: largest number; 3: smallest relative spacing
// (2^-24); 4: largest relative spacing (2^-23); 5: log10(2). Any other i is an error and gives 0.
float AMACH(int i);

}  // namespace num
