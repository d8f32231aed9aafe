#pragma once
// The library's one way for a routine to end the program: "*** Error in <routine> *** : <what>".

#include <string>
#include <string_view>

#include "runtime/Stop.h"

namespace brlib {

[[noreturn]] inline void library_error(std::string_view routine, const std::string& what) {
  rt::stop("*** Error in " + std::string(routine) + " *** : " + what);
}

}  // namespace brlib
