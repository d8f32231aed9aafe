#pragma once
// Target genotypes: the best and worst allele pairs and genotype values of every trait per
// environment type and in the TPE, and the alleles of interest derived from them.

namespace brlib {

// Recomputes BestValue and WorstValue in full and writes TargetGenotype and WorstGenotype for
// the genes that a marker, an additive slot or a network group handles.
void BRLIB_TARGETGENOTYPES();

}  // namespace brlib
