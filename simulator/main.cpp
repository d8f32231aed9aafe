// Tallis, the breeding-strategy simulator: runs the simulation that "Tallis.mio" in the working
// folder describes.

#include "Tallis_Main.h"
#include "runtime/Stop.h"

int main() {
  int status = 0;
  const int stopped = rt::run_program([&] { status = tallis::TALLIS_MAIN(); });
  return stopped != 0 ? stopped : status;
}
