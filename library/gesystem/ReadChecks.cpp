/*
 * Reports a number that breaks its bounds through the unit's read_error at the given line, and
 * counts the records still unread so that a reader can test a table's size before making it.
 */
#include "ReadChecks.h"

namespace brlib {

void expect_range(const rt::Unit& unit, int line, std::int64_t value, std::int64_t lo, std::int64_t hi,
                  const std::string& what) {
  // Both ends count as inside: value 5 with lo 1 and hi 5 passes.
  if (value >= lo && value <= hi) return;
  unit.read_error(line, what + " " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                            std::to_string(hi));
}

void expect_count(const rt::Unit& unit, int line, std::int64_t count, std::int64_t most, const std::string& what) {
  if (count <= most) return;
  unit.read_error(line, what + " " + std::to_string(count) + " is more than the " + std::to_string(most) +
                            " the file and the G-E system can hold");
}

std::int64_t records_left(const rt::Unit& unit) {
  return std::int64_t(unit.record_count()) - std::int64_t(unit.line());
}

}  // namespace brlib
