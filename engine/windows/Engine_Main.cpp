/*
 * Runs the program's main window: it opens the root window and the main dialog, then loops,
 * drawing one frame of the turning title picture and waiting at most one frame time for a message.
 * The picture is drawn into one off-screen bitmap, created once and freed on exit. The converter
 * and batch dialogs replace the main dialog while they run, and the main dialog is loaded again
 * when they return.
 */
#include "Engine_Main.h"

#include <cmath>

#include "Engine_BatchDialog.h"
#include "Engine_ConvertDialog.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"

namespace engine {

namespace {

// The bitmap is the handle from create_bitmap (0 until ENGINE_MAIN makes it). The angle is kept at
// file level, so the picture goes on from where it stopped after a dialog.
struct MainWindowState {
  int bitmap = 0;
  float view_angle = 0;
};
MainWindowState g_main;

void show_main_dialog(winkit::Kit& kit) {
  kit.load_dialog(kMainDialog);
  kit.show_dialog(winkit::kShowModeless);
}

}  // namespace

float main_view_angle() { return g_main.view_angle; }
void reset_main_window_state() { g_main = MainWindowState{}; }

float ENGINE_SURFACE(float x, float y) {
  // At x = y = 0 both cosines are 1, so the value is e^2, about 7.39; the lowest possible value is
  // e^-2, about 0.135. Both lie within the chart's value range of -2 to 10.
  return std::exp(2.0f * std::cos(x / 2.0f) * std::cos(y / 2.0f));
}

void ENGINE_DRAWMAINPICTURE() {
  winkit::Kit& kit = window_kit();
  // One degree per frame, wrapping back to 0: 359 + 1 gives fmod(360, 360) = 0.
  g_main.view_angle = std::fmod(g_main.view_angle + 1.0f, 360.0f);
  winkit::Picture picture;
  winkit::SurfaceChart& chart = picture.chart;
  chart.colour_set1 = 31;
  chart.colour_set2 = 63;
  chart.chart_type = 5;
  chart.data_sets = 1;
  chart.grid_x = 30;
  chart.grid_y = 30;
  chart.flags = 17;
  chart.area_x1 = 0.03f;
  chart.area_x2 = 0.9f;
  chart.area_y1 = 0.1f;
  chart.area_y2 = 0.9f;
  chart.units_x1 = 0;
  chart.units_x2 = 20;
  chart.units_y1 = 0;
  chart.units_y2 = 20;
  chart.value_lo = -2;
  chart.value_hi = 10;
  chart.title_height = 0.04f;
  chart.title_width = 0.1f;
  chart.title = "BRINDLE Engine";
  chart.view_angle = g_main.view_angle;
  chart.surface = ENGINE_SURFACE;
  picture.texts.push_back({0.025f, 0.07f, 0.48f, 0.85f, "Version 2.2.04"});
  // Drawn off-screen and copied in one operation, so the field never shows half a frame.
  kit.draw_picture(g_main.bitmap, picture);
  kit.copy_bitmap_to_field(g_main.bitmap, kTitlePicture);
}

void ENGINE_MAIN() {
  winkit::Kit& kit = window_kit();
  kit.initialise();
  kit.open_root_window(143, kRootMenu, "Brindle Engine");
  show_main_dialog(kit);
  g_main.bitmap = kit.create_bitmap(440, 400);
  kit.enable_message(winkit::MessageKind::FieldChanged);
  while (true) {
    ENGINE_DRAWMAINPICTURE();
    // Waiting for the next frame's time, not spinning: the picture turns on a timer.
    const winkit::Message m = kit.poll_message(kFrameMilliseconds);
    // Any other message, including a press of a button not handled here, just leads to the next
    // frame.
    if (m.kind == winkit::MessageKind::PushButton) {
      if (m.value1 == kCancel) {
        kit.unload_dialog();
        kit.free_bitmap(g_main.bitmap);
        kit.close();
        return;
      }
      // The main dialog is unloaded before the chosen dialog runs and shown again after it, while
      // g_main keeps its bitmap and angle.
      if (m.value1 == kConvertButton || m.value1 == kBatchButton) {
        kit.unload_dialog();
        if (m.value1 == kConvertButton)
          ENGINE_CONVERTDIALOG();
        else
          ENGINE_BATCHDIALOG();
        show_main_dialog(kit);
      }
    } else if (m.kind == winkit::MessageKind::CloseRequest) {
      kit.free_bitmap(g_main.bitmap);
      kit.close();
      return;
    }
  }
}

}  // namespace engine
