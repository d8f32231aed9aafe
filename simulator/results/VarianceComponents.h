#pragma once

#include "Population.h"

namespace tallis {

// Simulates a mating design on the population and writes, per environment type, one line of
// statistics of the genotypic values and one of the phenotypic values to `unit`: per trait the
// variances of half-sib and full-sib progeny, of the breeding values, three offspring-parent
// covariances and the half-sib and full-sib covariances. MatingTimes -1 takes individuals
// 1..NumFamilies as parents; any other value draws NumFamilies parents and mates them at random
// MatingTimes times first.
void VARIANCECOMPONENTS(const brlib::Population& population, int MatingTimes, int NumFamilies, int FamilySize,
                        int model, int strategy, int run, int cycle, int unit);

}  // namespace tallis
