#include "runtime/Stop.h"

namespace rt {

void stop(const std::string& message) { throw Fatal(message); }

}  // namespace rt
