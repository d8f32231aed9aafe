/*
 * Crosses first's and second's individuals, named in the progeny's Parents rows, through
 * cross_two_parents.
 */
#include "Brlibm_Cross2Populations.h"

#include "Brlibm_Cross.h"

namespace brlib {

void BRLIB_CROSS2POPULATIONS(const Population& first, const Population& second, Population& progeny) {
  cross_two_parents(first, second, progeny, "Brlib_Cross2Populations");
}

}  // namespace brlib
