// Brindle Engine: the windowed program that builds G-E systems and populations from engine
// input files, and converts input files of the older layout.
//
// It reads no argument in normal use. For tests, `--replay <script file>` takes the user's part
// (button presses, typing, selector answers, close requests) from the script (winkit/ReplayKit.h)
// while the windows stay real; the script's `seed N` step fixes the process random stream there.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Engine_Main.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "winkit/ReplayKit.h"
#include "winkit/qt/QtKit.h"

int main(int argc, char** argv) {
  return rt::run_program([argc, argv] {
    winkit::QtKit qt(engine::engine_resources());
    std::unique_ptr<winkit::ReplayKit> replay;
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--replay") != 0) continue;
      if (i + 1 >= argc) rt::stop("--replay needs a script file");
      const auto seed = [](const std::string& n) {
        std::int32_t value = 0;
        const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
        if (ec != std::errc() || end != n.data() + n.size())
          rt::stop("The replay step 'seed " + n + "' needs a number");
        num::RNSET(value);
      };
      replay = std::make_unique<winkit::ReplayKit>(
          qt, argv[++i], std::map<std::string, winkit::ReplayKit::Command>{{"seed", seed}});
    }
    winkit::Kit& kit = replay ? static_cast<winkit::Kit&>(*replay) : qt;
    engine::use_window_kit(&kit);
    engine::ENGINE_MAIN();
    engine::use_window_kit(nullptr);
    if (replay && !replay->done()) rt::stop("The replay script " + replay->script() + " has steps left");
  });
}
