#pragma once
// Genotypic values of every individual of a population for each evaluated trait in each of its
// environment slots: additive genes, then epistatic networks, then plug-in models.

namespace brlib {

struct Population;
struct PopulationValues;

// Fills GValue of the value record (overwritten as a whole).
void BRLIB_GENOTYPEVALUES(const Population& population, PopulationValues& values);
// Adds the additive genes of the trait into value column `column`.
void BRLIB_GENOTYPEVALUES1(const Population& population, PopulationValues& values, int trait, int column);
// Adds the epistatic networks of the trait into the column.
void BRLIB_GENOTYPEVALUES2(const Population& population, PopulationValues& values, int trait, int column);
// Adds the plug-in models of the trait into the column.
void BRLIB_GENOTYPEVALUES3(const Population& population, PopulationValues& values, int trait, int column);

}  // namespace brlib
