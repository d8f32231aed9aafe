// The engine example run by the program itself as a process, on the real windows without a
// display: a replay script plays the user, and every output matches its golden file byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <sys/wait.h>

#include "Engine_Resources.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

const fs::path kExample = fs::path(BRINDLE_EXAMPLES_DIR) / "engine";
const char* const kInputs[] = {"example.bdl", "example.wbl"};

// Runs the program in the current folder on the script; returns its exit status.
int run_engine(const std::string& script) {
  {
    std::ofstream out("replay.txt", std::ios::binary);
    out << script;
  }
  const std::string command = std::string("QT_QPA_PLATFORM=offscreen \"") + BRINDLE_ENGINE_PROGRAM +
                              "\" --replay replay.txt < /dev/null > console.txt 2> errors.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string step(const char* word, int id) { return std::string(word) + " " + std::to_string(id) + "\n"; }

TEST(EngineProgram, RunsTheExampleBatchThroughItsWindowsAndWritesTheGoldenFiles) {
  testsupport::TempDir dir;
  for (const char* name : kInputs) fs::copy_file(kExample / name, name);
  const std::string script = step("button", kBatchButton) + step("changed", kBatchFileRadio) +
                             step("button", kBatchFileBrowse) + "file example.wbl\n" +
                             "seed 20031127\n" +  // the seed the golden populations were drawn with
                             step("button", kRunButton) + "close\n" +  // the progress window
                             step("button", kCancel);                  // Exit
  ASSERT_EQ(run_engine(script), 0) << dir.read("console.txt") << dir.read("errors.txt");
  EXPECT_EQ(dir.read("console.txt"), "");  // no message box

  std::set<std::string> made, expected;
  for (const auto& entry : fs::directory_iterator(dir.path())) made.insert(entry.path().filename().string());
  for (const char* name : {"replay.txt", "console.txt", "errors.txt"}) made.erase(name);
  for (const char* name : kInputs) made.erase(name);
  for (const auto& entry : fs::directory_iterator(kExample / "expected"))
    expected.insert(entry.path().filename().string());
  EXPECT_EQ(made, expected);
  for (const std::string& name : expected)
    EXPECT_EQ(dir.read(name), dir.read((kExample / "expected" / name).string())) << name;
  EXPECT_EQ(dir.read("example.wbl"), dir.read((kExample / "example.wbl").string()));  // the batch stays
}

// A script that stops short ends the program with a message, not a wait for a user.
TEST(EngineProgram, AScriptThatRunsOutEndsTheProgramWithAMessage) {
  testsupport::TempDir dir;
  ASSERT_EQ(run_engine(step("button", kBatchButton)), 1);
  EXPECT_NE(dir.read("console.txt").find("The replay script replay.txt ran out"), std::string::npos)
      << dir.read("console.txt");
}

}  // namespace
