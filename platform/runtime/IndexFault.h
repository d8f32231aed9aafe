#pragma once
// An index outside its table is a fault of the program, never of its input: it has an exception
// type of its own, so that the programs report it as an internal fault and not as a bad input,
// and a count, so that the tests and the fuzz targets see every one even where it is caught.

#include <stdexcept>
#include <string>

namespace rt {

class IndexFault : public std::out_of_range {
public:
  explicit IndexFault(const std::string& message) : std::out_of_range(message) {}
};

// Raises the fault of `index` outside lo..hi: counts it, then aborts the process where that was
// asked for (fuzz targets, programs run by the tests) and throws IndexFault otherwise. Kept out of
// line so that the checks in the hot loops stay small.
[[noreturn]] void index_fault(long index, long lo, long hi);

// The index faults raised so far in this process.
long index_faults();

// Whether a fault aborts the process (with its message on standard error) instead of throwing.
// The environment variable BRINDLE_INDEX_FAULT=abort sets it for a whole program run.
void set_index_fault_aborts(bool aborts);

}  // namespace rt
