// Tallis, the breeding-strategy simulator: runs the simulation that "Tallis.mio" in the working
// folder describes.

#include "RunSignals.h"
#include "Tallis_Main.h"
#include "runtime/Stop.h"

int main() {
  tallis::watch_run_signals();
  int status = 0;
  const int stopped = rt::run_program([&] { status = tallis::TALLIS_MAIN(); });
  return stopped != 0 ? stopped : status;
}
