// The main window on the fake kit: the loop's frames, its buttons and the close request.

#include <string>

#include "WindowTest.h"

namespace {

using namespace engine;

// Each test feeds the fake kit a queue of inputs before ENGINE_MAIN runs, then checks the frames
// it drew, the angle it left behind and the event log the kit kept.
class MainWindow : public windowtest::FakeWindowTest {};

// Buttons 1063 and 1064 draw a frame each but log no event. The batch and converter buttons each
// log their own dialog's load, show and unload between unloading and reloading dialog 101. The
// action step finds angle 5 at its point in the run, and the whole queue gives 7 frames and angle
// 7.
TEST_F(MainWindow, ButtonsDispatchAndThePictureTurnsOneDegreePerFrame) {
  kit.push_none();
  kit.push_button(1063);   // << Back: nothing
  kit.push_button(1064);   // Forward >>: nothing
  kit.push_button(kBatchButton);
  kit.push_button(kCancel);  // leaves the batch dialog
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_TRUE(k.loaded(kMainDialog));
    EXPECT_EQ(k.last_picture().chart.view_angle, 5.0f);  // one frame per pass, continuing
  });
  kit.push_button(kConvertButton);
  kit.push_button(kCancel);  // leaves the converter dialog
  kit.push_none();
  kit.push_button(kCancel);  // Exit
  ENGINE_MAIN();

  EXPECT_TRUE(kit.script_done());
  EXPECT_TRUE(kit.closed());
  EXPECT_EQ(kit.frames(), 7);
  EXPECT_EQ(main_view_angle(), 7.0f);
  // Each bitmap made for a frame has been released by the time the program ends.
  EXPECT_EQ(kit.bitmaps_alive(), 0);
  const std::vector<std::string> expected = {
      "initialise", "root Brindle Engine menu 30001", "load 101", "show 101 kind 3", "enable 10",
      "unload 101", "load 102", "show 102 kind 3", "enable 10", "unload 102", "load 101",
      "show 101 kind 3", "unload 101", "load 144", "show 144 kind 3", "enable 10", "unload 144",
      "load 101", "show 101 kind 3", "unload 101", "close"};
  EXPECT_EQ(kit.events(), expected);

  const winkit::Picture& p = kit.last_picture();
  EXPECT_EQ(p.chart.title, "BRINDLE Engine");
  EXPECT_EQ(p.chart.grid_x, 30);
  EXPECT_EQ(p.chart.grid_y, 30);
  ASSERT_EQ(p.texts.size(), 1u);
  EXPECT_EQ(p.texts[0].text, "Version 2.2.04");
  EXPECT_FLOAT_EQ(p.chart.surface(0, 0), std::exp(2.0f));
  EXPECT_FLOAT_EQ(ENGINE_SURFACE(2 * 3.14159265f, 0), std::exp(-2.0f));
}

// The 365 empty passes plus the close request give 366 frames. At one degree per frame the angle
// passes 360 and ends at 6. Because the program ends on the close request, dialog 101 is never
// unloaded.
TEST_F(MainWindow, CloseRequestEndsWithoutUnloadingAndTheAngleWraps) {
  for (int i = 0; i < 365; ++i) kit.push_none();
  kit.push_close();
  ENGINE_MAIN();
  EXPECT_TRUE(kit.closed());
  EXPECT_EQ(kit.bitmaps_alive(), 0);
  EXPECT_EQ(main_view_angle(), 6.0f);  // 366 frames
  EXPECT_EQ(std::count(kit.events().begin(), kit.events().end(), "unload 101"), 0);
}

}  // namespace
