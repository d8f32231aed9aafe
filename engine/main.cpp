// Brindle Engine: the windowed program that builds G-E systems and populations from engine
// input files, and converts input files of the older layout.

#include "Engine_Main.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"
#include "runtime/Stop.h"
#include "winkit/qt/QtKit.h"

int main() {
  return rt::run_program([] {
    winkit::QtKit kit(engine::engine_resources());
    engine::use_window_kit(&kit);
    engine::ENGINE_MAIN();
    engine::use_window_kit(nullptr);
  });
}
