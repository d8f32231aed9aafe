#pragma once
// Population file reader: a population file of type 1 (alleles), 2 (allele frequencies, drawn
// under the population's own seed) or 3 (named individuals) into a caller's population.

#include <cstdint>
#include <optional>
#include <string>

namespace brlib {

struct Population;

// The most individuals a population file may ask to draw from frequencies for a G-E system of
// `genes` genes: their genotype and parent tables are held to a budget (1 GiB).
std::int64_t largest_drawn_population(int genes);

// Reads the population file `name` (first 30 characters, trailing blanks removed), or the first
// population file name of the file tables when no name is given. With nocreate present (its
// value is never read) a type-2 population is not drawn.
void BRLIB_READPOPULATION(Population& population, const std::optional<std::string>& name = std::nullopt,
                          std::optional<int> nocreate = std::nullopt);

// The header (population type to population size).
void BRLIB_READPOPULATION0(Population& population, int unit);
// The body of type 1: two allele rows per individual.
void BRLIB_READPOPULATION1(Population& population, int unit);
// The body of type 2: creation settings and allele frequencies per gene.
void BRLIB_READPOPULATION2(Population& population, int unit);
// The body of type 3: a name and two allele rows per individual.
void BRLIB_READPOPULATION3(Population& population, int unit);

}  // namespace brlib
