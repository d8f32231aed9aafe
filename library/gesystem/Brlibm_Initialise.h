#pragma once
// Making the arrays of a population record, part by part (the codes of RecordPart).

#include "Population.h"

namespace brlib {

// Makes the part `code` of the population (1 to 6) or of the score record (8); every array made
// is filled at once. Any other code does nothing. The score record is used by code 8 only.
void BRLIB_INITIALISE(int code, Population& population, ScoreRecord* score = nullptr);

// The routines behind the codes: code 5 runs BRLIB_INITIALISE6, code 6 BRLIB_INITIALISE5,
// code 8 BRLIB_INITIALISE7.
void BRLIB_INITIALISE1(Population& population);
void BRLIB_INITIALISE2(Population& population);
void BRLIB_INITIALISE3(Population& population);
void BRLIB_INITIALISE4(Population& population);
void BRLIB_INITIALISE5(Population& population);
void BRLIB_INITIALISE6(Population& population);
void BRLIB_INITIALISE7(ScoreRecord& score);

}  // namespace brlib
