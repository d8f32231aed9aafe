#pragma once
// Checks that the readers make where they read a number: every number that later indexes a table
// or sizes one is tested against what the file and the G-E system can hold, so that a malformed
// file ends the program with a message naming the file and the line, never with a read or write
// outside a table or an allocation of gigabytes.

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/Units.h"

namespace brlib {

// Ends the read at `line` of the unit's file unless lo <= value <= hi; `what` names the number.
void expect_range(const rt::Unit& unit, int line, std::int64_t value, std::int64_t lo, std::int64_t hi,
                  const std::string& what);

// A count that sizes a table: at most `most` (a count below 1 gives an empty table).
void expect_count(const rt::Unit& unit, int line, std::int64_t count, std::int64_t most, const std::string& what);

// Records of the unit after the current one: each element of a table that takes its own records
// needs at least one of them.
std::int64_t records_left(const rt::Unit& unit);

// Runs `body`, which allocates tables sized by counts already checked; an allocation that still
// cannot be met ends the read with a message naming the file and the line instead of escaping.
template <class Body>
void allocating(const rt::Unit& unit, Body&& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    unit.read_error(unit.line(), "not enough memory for the tables its counts ask for");
  } catch (const std::length_error&) {
    unit.read_error(unit.line(), "not enough memory for the tables its counts ask for");
  }
}

}  // namespace brlib
