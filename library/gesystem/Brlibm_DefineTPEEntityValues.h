#pragma once
// TPE entity lists of the traits (additive genes and TPE network sets with their TPE value
// tables) and the background alleles derived from them.

namespace brlib {

// Code 1 (after reading a G-E system) does nothing when random models are on; any other
// combination builds the lists (part 1) and then the background alleles (part 2).
void BRLIB_DEFINETPEENTITYVALUES(int code);
void BRLIB_DEFINETPEENTITYVALUES1();
void BRLIB_DEFINETPEENTITYVALUES2();

}  // namespace brlib
