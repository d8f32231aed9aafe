#include "GESystem.h"

namespace brlib {

GESystem& ge_system() {
  static GESystem system;
  return system;
}

}  // namespace brlib
