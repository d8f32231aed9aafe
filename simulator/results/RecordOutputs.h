#pragma once
// The optional steps of the record of one cycle: the ".var" rows, the ".coe" rows, the ".pou"
// rows with the record population file, and the three mating designs. Each works on the record's
// work data (Tallis_RecordResults.h) as the record has set it up.

#include <string>

#include "Tallis_RecordResults.h"

namespace tallis {

struct RecordIndex {
  int model, strategy, run, cycle;
};

// Genetic variances, heritabilities and design II estimates of every trait (".var").
void write_variance_rows(RecordWork& work, const RecordIndex& record);
// Analysis of variance and correlations of traits and composites (".coe").
void write_correlation_rows(const RecordWork& work, const RecordIndex& record);
// Values of every individual (".pou") and the record population file.
void write_population_output(RecordWork& work, const RecordIndex& record);
// The three mating designs (".13", ".14", ".15").
void write_mating_designs(const RecordWork& work, const RecordIndex& record);

// The record population file's name: the whole base name without trailing blanks, then model,
// strategy, run and cycle, each in three digits with leading zeros (wider when a number passes
// 999, so that no two records share a file), and ".pop".
std::string record_population_file_name(const std::string& base_name, const RecordIndex& record);

}  // namespace tallis
