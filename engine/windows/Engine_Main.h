#pragma once
// The engine's main window and main loop: the title picture turns while the user chooses
// between converting old input files, running a batch, and leaving.

namespace engine {

// Milliseconds between two frames of the title picture (one degree per frame).
inline constexpr int kFrameMilliseconds = 40;

// The program's main routine on the kit set by use_window_kit.
void ENGINE_MAIN();
// Draws one frame of the title picture into the bitmap and copies it into the picture field.
void ENGINE_DRAWMAINPICTURE();
// The surface of the title picture.
float ENGINE_SURFACE(float x, float y);

// The rotation of the title picture in degrees (0 at program start; it survives the dialogs).
float main_view_angle();
void reset_main_window_state();

}  // namespace engine
