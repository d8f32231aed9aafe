#pragma once
// Releasing the parts of a population record (the codes of RecordPart) and, with code 9, the
// whole G-E system. A release of an array that is not made is passed over; nothing here fails.

#include "Population.h"

namespace brlib {

// Releases the part `code`: 1 to 6 of the population, 7 all of the population but the score
// record, 8 the score record's arrays, 9 the G-E system (population and score record unused).
// A code whose record is absent, and any other code, does nothing.
void BRLIB_CLOSEDOWN(int code, Population* population = nullptr, ScoreRecord* score = nullptr);
inline void BRLIB_CLOSEDOWN(int code, Population& population, ScoreRecord* score = nullptr) {
  BRLIB_CLOSEDOWN(code, &population, score);
}

// The routines behind the codes: code 5 runs BRLIB_CLOSEDOWN6, code 6 BRLIB_CLOSEDOWN5.
// BRLIB_CLOSEDOWN7 runs the releases of code 7 (the dispatcher calls the codes in turn).
void BRLIB_CLOSEDOWN1(Population& population);
void BRLIB_CLOSEDOWN2(Population& population);
void BRLIB_CLOSEDOWN3(Population& population);
void BRLIB_CLOSEDOWN4(Population& population);
void BRLIB_CLOSEDOWN5(Population& population);
void BRLIB_CLOSEDOWN6(Population& population);
void BRLIB_CLOSEDOWN7(Population& population);
void BRLIB_CLOSEDOWN8(ScoreRecord& score);
void BRLIB_CLOSEDOWN9();

}  // namespace brlib
