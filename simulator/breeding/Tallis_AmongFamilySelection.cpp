#include "Tallis_AmongFamilySelection.h"

#include "Tallis_SelectionProcedure.h"

namespace tallis {

// Passes the same arguments straight to selection_procedure, which sets the kept and dropped
// flags.
void TALLIS_AMONGFAMILYSELECTION(int n, int first_value_column, const ValueTable& values,
                                 std::span<std::int32_t> flags, const SelectionSpecification& specification) {
  selection_procedure(n, first_value_column, values, flags, specification);
}

}  // namespace tallis
