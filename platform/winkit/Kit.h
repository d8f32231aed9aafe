#pragma once
// The windowing-kit facade: the operations the engine's windows call. The program runs one
// thread and its own message loops; every operation completes before it returns. Dialogs are
// built from a table of fields keyed by their numeric ids (Resources.h), so the engine names
// each field by its id, as the kit's resource files do.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace winkit {

// Message kinds the engine handles; a poll that finds nothing gives None.
enum class MessageKind : int { None = -1, PushButton = 3, CloseRequest = 9, FieldChanged = 10 };

struct Message {
  MessageKind kind = MessageKind::None;
  int window = 0;
  int value1 = 0;  // push button: its id; field changed: the field left
  int value2 = 0;  // field changed: the field entered
  int x = 0;
  int y = 0;
};

// Show kind of a dialog whose messages the program reads in its own loop.
inline constexpr int kShowModeless = 3;

// One frame of the title picture: a presentation-graphics surface chart and its lettering.
// Lengths are fractions of the target; the surface is sampled on an nx by ny grid over the
// x and y units.
struct SurfaceChart {
  int colour_set1 = 31;
  int colour_set2 = 63;
  int chart_type = 5;
  int data_sets = 1;
  int grid_x = 30;
  int grid_y = 30;
  int flags = 17;
  float area_x1 = 0.03f, area_x2 = 0.9f, area_y1 = 0.1f, area_y2 = 0.9f;
  float units_x1 = 0, units_x2 = 20, units_y1 = 0, units_y2 = 20;
  float value_lo = -2, value_hi = 10;
  float title_height = 0.04f, title_width = 0.1f;
  std::string title;
  float view_angle = 0;  // degrees of rotation about the vertical axis
  std::function<float(float, float)> surface;
};

struct PictureText {
  float height = 0.025f, width = 0.07f;
  float x = 0, y = 0;
  std::string text;
};

struct Picture {
  SurfaceChart chart;
  std::vector<PictureText> texts;
};

class Kit {
public:
  virtual ~Kit() = default;

  // --- the kit and its root window ---------------------------------------------------------
  virtual void initialise() = 0;
  virtual void open_root_window(int flags, int menu, const std::string& title) = 0;
  // Destroys every window and dialog still open.
  virtual void close() = 0;

  // --- dialogs: load makes a dialog (and the pages of its tab controls) current --------------
  virtual void load_dialog(int id) = 0;
  virtual void show_dialog(int show_kind) = 0;
  // Makes a loaded dialog (or tab page) current for the field operations.
  virtual void select_dialog(int id) = 0;
  virtual void hide_dialog() = 0;
  virtual void unload_dialog() = 0;
  // Field text; lines of a multi-line field are separated by CR LF.
  virtual std::string field_text(int field) = 0;
  virtual void set_field_text(int field, const std::string& text) = 0;
  virtual void set_field_state(int field, bool enabled) = 0;
  virtual void set_tab_state(int tab, int page, bool enabled) = 0;

  // --- messages ----------------------------------------------------------------------------
  virtual void enable_message(MessageKind kind) = 0;
  // Waits until a message arrives.
  virtual Message wait_message() = 0;
  // Waits at most wait_ms milliseconds; kind None when nothing arrived.
  virtual Message poll_message(int wait_ms) = 0;

  // --- common dialogs (OK button only, exclamation icon, default button 1) ----------------------
  virtual void message_box(const std::string& text, const std::string& title) = 0;
  // The chosen path, or for a multiple selection the folder and the names separated by NULs;
  // nothing when the selection was not confirmed. Filter: "description|pattern|".
  virtual std::optional<std::string> select_file(const std::string& filter, int flags,
                                                 const std::string& name,
                                                 const std::string& title) = 0;
  // The chosen folder, or nothing when not confirmed.
  virtual std::optional<std::string> select_directory(int flags, const std::string& title) = 0;
  virtual bool change_directory(const std::string& path) = 0;

  // --- child window with a text editor -------------------------------------------------------
  virtual int open_child_window(const std::string& title, int width, int height, int flags) = 0;
  virtual void open_editor(int window, int kind, int flags, const std::string& save_filter) = 0;
  virtual int editor_line_count(int window) = 0;
  // Appends at the end of the text, scrolls to it and repaints at once.
  virtual void append_editor_text(int window, const std::string& text) = 0;
  virtual void close_child_window(int window) = 0;

  // --- bitmaps and pictures ------------------------------------------------------------------
  virtual int create_bitmap(int width, int height) = 0;
  virtual void free_bitmap(int bitmap) = 0;
  // Clears the bitmap and draws the picture into it.
  virtual void draw_picture(int bitmap, const Picture& picture) = 0;
  // Copies the whole bitmap into a picture field of the current dialog.
  virtual void copy_bitmap_to_field(int bitmap, int field) = 0;
};

// File selector flags.
inline constexpr int kSelectPromptCreate = 2;
inline constexpr int kSelectMultiple = 16;
inline constexpr int kSelectExistingOnly = 128;
// Directory selector flag: the chosen folder also becomes the current directory.
inline constexpr int kDirectoryMakeCurrent = 64;

}  // namespace winkit
