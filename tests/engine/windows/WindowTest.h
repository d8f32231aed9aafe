#pragma once
// A test of the engine's windows on the fake kit: a fresh working folder, the engine's dialog
// resources, and the windows' module state reset before and after.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Engine_BatchDialog.h"
#include "Engine_ConvertDialog.h"
#include "Engine_Jobs.h"
#include "Engine_Main.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"
#include "TempDir.h"
#include "runtime/Units.h"
#include "winkit/FakeKit.h"

namespace windowtest {

class FakeWindowTest : public ::testing::Test {
protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    engine::use_window_kit(nullptr);
  }
  void reset() {
    rt::close_all();
    engine::use_window_kit(&kit);
    engine::reset_batch_dialog_state();
    engine::reset_converter_state();
    engine::reset_main_window_state();
    engine::ENGINE_CLOSEDOWN(1);
  }

  // A folder of the working folder holding copies of the sample engine input file.
  std::string folder_with(const std::string& folder, std::initializer_list<std::string> names) {
    std::filesystem::create_directories(dir.path() / folder);
    for (const std::string& n : names)
      dir.write(folder + "/" + n, dir.read(testsupport::fixture("engine/sample.bdl")));
    return (dir.path() / folder).string();
  }
  // The log of the last progress window.
  std::string log() const {
    return kit.editors().empty() ? std::string() : kit.editors().rbegin()->second;
  }
  std::string cwd() const { return std::filesystem::current_path().string(); }

  testsupport::TempDir dir;
  winkit::FakeKit kit{engine::engine_resources()};
};

}  // namespace windowtest
