#pragma once
// Meiosis with recombination: progeny genotypes from one parent population.

namespace brlib {

struct Population;

// The codes of BRLIB_CROSS's mode argument.
enum class CrossMode : int {
  TwoParent = 1,       // a gamete of Parents(i, 1) and one of Parents(i, 2)
  DoubledHaploid = 2,  // one gamete of Parents(i, 1) on both homologues
};

// Fills the progeny's Genotype from the parents named in its Parents rows. Any mode other than
// 1 or 2 changes nothing and draws nothing.
void BRLIB_CROSS(const Population& parents, Population& progeny, int mode);

// The two-parent cross shared with BRLIB_CROSS2POPULATIONS: homologue 1 of progeny i is a gamete
// of first's individual Parents(i, 1), homologue 2 one of second's individual Parents(i, 2).
// `routine` names the caller in the messages of a broken caller's duty.
void cross_two_parents(const Population& first, const Population& second, Population& progeny,
                       const char* routine);

}  // namespace brlib
