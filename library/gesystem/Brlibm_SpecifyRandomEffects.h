#pragma once
// Random gene effects and network values of one model, drawn from the random-effects stream.

#include <span>

namespace brlib {

// Draws the next model's block of the random-effects stream; the run stream is left exactly
// where it stood.
void BRLIB_SPECIFYRANDOMEFFECTS();

// v cut to three decimals: trunc(v x 1000) / 1000, the product formed in double from the float.
float cut_to_three_decimals(float v);

// Turns one gene slot's drawn class values (class order) into its genotype values: the
// dominance rule of the effect type for a two-allele gene, then the cut to three decimals.
void random_gene_values(int effect_type, int num_alleles, std::span<float> values);

}  // namespace brlib
