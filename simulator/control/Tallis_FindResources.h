#pragma once
// The resources plan: families and plants of every selection round of every strategy.

#include "runtime/Stop.h"

namespace tallis {

// The plan's stop: a strategy whose selection leaves no family or no plant per family. The
// message is the run-log line; the main routine closes down before the program ends with it.
class ResourcesStop : public rt::Fatal {
public:
  using rt::Fatal::Fatal;
};

// Writes the plan at the head of ".res" and throws ResourcesStop, after writing its reason to
// the run log, when a strategy's selection is too strong. With a threshold selection mode in any
// planned round the plan cannot be made: one line says so, and nothing is checked.
void TALLIS_FINDRESOURCES();

}  // namespace tallis
