#pragma once
// North Carolina design II variance components of one trait: n male and n female doubled-haploid
// parents drawn from a population are crossed in all n x n combinations, the crosses' genotypic
// values in the environment types are analysed as a balanced male x female x environment
// replicate layout, and four components are estimated from the mean squares. The mating and the
// analysis are repeated; the mean and standard deviation of each component over the replicates
// are returned. Components, in order: 1 male + female (additive with inbred parents), 2 male x
// female (dominance), 3 male x environment + female x environment, 4 residual.

#include <cstdint>

#include "Bounded.h"

namespace brlib {

struct Population;

// The four components, 1..4.
using NCIIVector = FixedArray1<float, 1, 4>;

// Degrees of freedom (column 1) and sums of squares (column 2) of the seven effects of the
// analysis, rows 1 male, 2 female, 3 environment replicate, 4 male x female, 5 male x environment,
// 6 female x environment, 7 male x female x environment. Columns 3 (F) and 4 (probability) are
// not computed and stay 0.
using NCIIEffectsTable = Array2<float>;

// Given to mean and sd, all four of each, when the design gives no answer: fewer than 2 parents,
// fewer than 1 replicate, an empty source population, no environment type, or environment-type
// frequencies whose copy counts do not fill the environment replicates. Nothing is drawn then.
// Zero, not a negative mark: a component may itself be negative.
inline constexpr float kNCIINoValue = 0.0f;

// Estimates the components of `trait` from `population` (read only) with numParents males and as
// many females and numReplicates replicates; mean and sd receive the mean and the standard
// deviation (divisor R - 1; 0 with one replicate) of each component.
void BRLIB_VARIANCECOMPONENTSNCII(const Population& population, int numParents, int numReplicates,
                                  int trait, NCIIVector& mean, NCIIVector& sd);

// Step 0: makes the parent population (2n) and the progeny population (n x n, one value column,
// one slot per environment type) and sets the number of environment replicates (2, 10 or 100).
void BRLIB_VARIANCECOMPONENTSNCII0(Population& parents, Population& progeny, int n, int trait,
                                   std::int32_t& envReps);

// Step 1: draws the 2n parents from the source, makes them doubled haploids, crosses every male
// i = 1..n with every female n+1..2n and evaluates the crosses in every environment type.
void BRLIB_VARIANCECOMPONENTSNCII1(const Population& source, Population& parents,
                                   Population& progeny, int n);

// Step 2: the analysis of variance of the crosses' genotypic values into `effects` (made 7 x 4
// here when it is not made yet).
void BRLIB_VARIANCECOMPONENTSNCII2(const Population& progeny, int n, int envReps,
                                   NCIIEffectsTable& effects);

// Step 3: the components of one replicate from the mean squares, added into the sums and the
// sums of squares.
void BRLIB_VARIANCECOMPONENTSNCII3(const NCIIEffectsTable& effects, NCIIVector& sums,
                                   NCIIVector& sumsOfSquares, int n, int envReps);

// Step 4: sums into means, sums of squares into standard deviations over the replicates.
void BRLIB_VARIANCECOMPONENTSNCII4(NCIIVector& sums, NCIIVector& sumsOfSquares, int numReplicates);

// Step 5: releases the two work populations.
void BRLIB_VARIANCECOMPONENTSNCII5(Population& parents, Population& progeny);

// Copies of each environment type among the envReps replicates of a cross, c(1..NumETs): the
// nearest integer of envReps x ETFreq(e) for all but the last, which takes the rest (2 copies
// of a single environment type). Not made when the counts cannot fill envReps exactly.
Array1<std::int32_t> ncii_env_copies(int envReps);

}  // namespace brlib
