#pragma once
// A working folder for one simulator test, with the process's module data (strategy set, G-E
// system, units, file tables) put back to their program-start state when it ends.

#include <filesystem>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "FileTables.h"
#include "StrategySet.h"
#include "TempDir.h"
#include "runtime/Units.h"

namespace testsupport {

class SimulatorFolder : public TempDir {
public:
  SimulatorFolder() { reset(); }
  ~SimulatorFolder() { reset(); }

  // Copies fixture simulator/<name> into the folder under `as` (its own name by default).
  void copy(const std::string& name, const std::string& as = "") const {
    std::filesystem::copy_file(fixture("simulator/" + name), path() / (as.empty() ? name : as),
                               std::filesystem::copy_options::overwrite_existing);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path() / name); }

private:
  static void reset() {
    tallis::release_strategy_set();
    brlib::BRLIB_CLOSEDOWN(9);
    rt::close_all();
    brlib::reset_file_tables();
  }
};

// Extensions of the 17 result files, in the order of their entries.
inline const std::vector<std::string> kResultExtensions = {
    ".fit", ".fre", ".fix", ".ham", ".var", ".res", ".cro", ".his", ".rog",
    ".err", ".coe", ".pou", ".13",  ".14",  ".15",  ".16",  ".pox"};

// The extensions of the result files (and ".deb") of base name "run1" that exist in the folder.
inline std::set<std::string> existing_results(const SimulatorFolder& dir) {
  std::set<std::string> names;
  for (const std::string& e : kResultExtensions)
    if (dir.exists("run1" + e)) names.insert(e);
  if (dir.exists("run1.deb")) names.insert(".deb");
  return names;
}

// The 17 result files but the named ones.
inline std::set<std::string> results_but(std::initializer_list<std::string> missing) {
  std::set<std::string> names(kResultExtensions.begin(), kResultExtensions.end());
  for (const std::string& e : missing) names.erase(e);
  return names;
}

// The lines of a text whose lines end with CR LF (the last line end included).
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace testsupport
