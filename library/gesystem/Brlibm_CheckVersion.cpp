#include "Brlibm_CheckVersion.h"

#include <string>

#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

namespace {

enum class VersionKind { GESystem = 1, Population = 2 };

// The record is taken as a text of 50 characters: longer ones are cut, shorter ones padded.
constexpr std::size_t kVersionWidth = 50;

bool accepted(const std::optional<std::string>& record) {
  if (!record) return false;
  std::string field = *record;
  field.resize(kVersionWidth, ' ');
  return field.compare(12, 3, "2.2") == 0;
}

}  // namespace

void BRLIB_CHECKVERSION(int unit, int kind) {
  if (accepted(rt::unit(unit).read_record())) return;
  switch (static_cast<VersionKind>(kind)) {
    case VersionKind::GESystem:
      rt::stop("*** Error: BRINDLE engine template is incompatible with this module ***");
    case VersionKind::Population:
      rt::stop("*** Error: Population template is incompatible with this module ***");
  }
}

}  // namespace brlib
