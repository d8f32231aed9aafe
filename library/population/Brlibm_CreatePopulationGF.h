#pragma once
// Population from gene frequencies: the genotypes of a population drawn or counted from the
// creation settings and allele frequencies of its genes.

namespace brlib {

struct Population;

// Makes the genotypes of the population from its GeneFreq records (parts 0 to 3 in order).
void BRLIB_CREATEPOPULATIONGF(Population& population);

// Checks: GeneFreq made and every gene's frequencies summing to 0.999..1.001.
void BRLIB_CREATEPOPULATIONGF0(Population& population);
// Alleles of each gene from its frequencies (exact or sampled); the only part that draws.
void BRLIB_CREATEPOPULATIONGF1(Population& population);
// Copied genotype combinations (CopyGene).
void BRLIB_CREATEPOPULATIONGF2(Population& population);
// Linkage phase of each gene against the one before it (LDType).
void BRLIB_CREATEPOPULATIONGF3(Population& population);

}  // namespace brlib
