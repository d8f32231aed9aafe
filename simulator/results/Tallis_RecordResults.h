#pragma once
// The record of one (model, strategy, run, cycle): the random-mated population of that moment
// described in the result files and added into the result accumulators.

#include "Bounded.h"
#include "Population.h"

namespace tallis {

// The work data of one record, process-wide (one record runs at a time) and fresh at every
// record: the record copy carries the marker scores and statistics, the value copy serves the
// population output, and the composite values are made from the genotypic values.
struct RecordWork {
  brlib::Population RecordCopy;
  brlib::Population ValueCopy;
  brlib::Array3<float> CompositeG;     // (individual, composite k, e = 0..NumETs), 0 the TPE
  brlib::Array2<float> CompositeMean;  // (composite k, e = 0..NumETs)
  // The genotypic values of the record, (individual, trait, environment type), kept for the
  // correlations whatever the variance output does to the record copy's statistics.
  brlib::Array3<float> IndividualETValue;
};

RecordWork& record_work();

// Writes the rows of ".fit", ".fre", ".fix" and ".ham" (and the optional outputs the common
// settings switch on) for the population and adds them into the accumulators of (strategy,
// cycle). The population is only read.
void TALLIS_RECORDRESULTS(const brlib::Population& population, int model, int strategy, int run, int cycle);

}  // namespace tallis
