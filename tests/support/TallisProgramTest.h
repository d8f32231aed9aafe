#pragma once
// The simulator program run as a process in a fresh folder on the fixture files (tests of the
// simulator's control, which know the program's path as TALLIS_PROGRAM).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SimulatorTestSupport.h"

namespace testsupport {

class TallisProgramTest : public ::testing::Test {
protected:
  using Lines = std::vector<std::string>;
  struct Run {
    int status = -1;
    Lines console;
  };
  // Runs the program in the folder; `feed` comes before it in the command (a pipe into it) and
  // `input` redirects its standard input.
  Run run(const std::string& input = "< /dev/null", const std::string& feed = "") {
    const std::string command = "cd '" + dir.path().string() + "' && " + feed + " '" TALLIS_PROGRAM "' " +
                                input + " > console.out 2>&1";
    const int rc = std::system(command.c_str());
    Run result;
    result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    result.console = crlf_lines(dir.read("console.out"));
    std::filesystem::remove(dir.path() / "console.out");
    return result;
  }
  void example(const std::string& zmp = "") {
    for (const char* name : {"Tallis.mio", "markers.ges", "cb.pop", "good.zmp"}) dir.copy(name);
    if (!zmp.empty()) dir.write("good.zmp", zmp);
  }
  Lines run_log() const { return crlf_lines(dir.read("run1.err")); }
  void remove_results() const {
    for (const std::string& e : kResultExtensions) std::filesystem::remove(dir.path() / ("run1" + e));
  }

  SimulatorFolder dir;
};

}  // namespace testsupport
