#include "runtime/Stop.h"

#include <new>

#include "runtime/Console.h"
#include "runtime/IndexFault.h"
#include "runtime/Units.h"

namespace rt {

void stop(const std::string& message) { throw Fatal(message); }

int run_program(const std::function<void()>& body) {
  int status = 0;
  try {
    body();
  } catch (const Fatal& e) {
    console_line(e.what());
    status = 1;
  } catch (const IndexFault& e) {
    console_line(std::string(kInternalFault) + e.what());
    status = 1;
  } catch (const std::bad_alloc&) {
    // A reader turns this into a message naming its file and line; anything else ends here.
    console_line(kOutOfMemory);
    status = 1;
  }
  try {
    close_all();  // the process end closes the units, as the run-time does at a stop
  } catch (const Fatal& e) {
    console_line(e.what());
    status = 1;
  }
  return status;
}

}  // namespace rt
