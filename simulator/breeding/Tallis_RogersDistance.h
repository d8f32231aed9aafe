#pragma once
// Rogers' distance between two individuals of a population over every gene of the G-E system.

namespace brlib {
struct Population;
}

namespace tallis {

// Mean over genes of sqrt(0.5 x sum over the gene's alleles of the squared difference of the two
// individuals' allele dosages (1, 0.5 or 0)): 0 for equal genotypes, 1 when no gene shares an
// allele. 0 when the system has no genes. Individuals are numbered 1..PopSize.
float TALLIS_ROGERSDISTANCE(const brlib::Population& population, int i, int j);

}  // namespace tallis
