#pragma once
// The population file (*.pop): one population as the library's reader takes it back, either
// every individual's alleles (type 1), the allele frequencies it is drawn from under its own
// seed (type 2) or named individuals (type 3).

#include <cstdint>
#include <string>

#include "OutputText.h"
#include "Population.h"

namespace engine {

// The population types of the file.
enum class PopFileType : std::int32_t { Alleles = 1, Frequencies = 2, Specified = 3 };

// The type a population is written as: the type it was created as (above 3 read as specified
// individuals, below 1 created from frequencies like type 1).
PopFileType written_type(std::int32_t pop_type);

// Appends the whole file of `pop` as `type` to `out`. For types 1 and 3 an allele outside its
// gene's alleles (which no reader takes back) ends the write with a message naming it.
void write_population_text(OutputText& out, const brlib::Population& pop, PopFileType type);

// Writes the file `path`; a file that cannot be made or written ends the job with a message
// naming the file.
void write_population_file(const std::string& path, const brlib::Population& pop, PopFileType type);

}  // namespace engine
