#pragma once
// The kit the engine's windows run on, and the progress window that shows the job log.

#include <string>
#include <string_view>
#include <vector>

#include "Engine_Log.h"
#include "winkit/Kit.h"

namespace engine {

// Makes `kit` the kit of every window routine and the progress window the log's sink
// (nullptr: no kit, and the log goes back to its memory sink). The caller keeps the kit alive.
void use_window_kit(winkit::Kit* kit);
winkit::Kit& window_kit();

// The progress window: a child window with an editor that the log appends to; the user reads
// it, may save it as a processing file, and closes it after the jobs summary.
class ProgressWindow : public ProgressSink {
public:
  explicit ProgressWindow(winkit::Kit& kit) : kit_(kit) {}
  void open(const ProgressWindowSettings& settings) override;
  void append(std::string_view text) override;
  void wait_close() override;
  int handle() const { return handle_; }

private:
  winkit::Kit& kit_;
  int handle_ = 0;
};

// What a file selector returned: one full path, or a folder and names separated by NULs.
struct FileSelection {
  std::string folder;               // blank when the result names no folder
  std::vector<std::string> names;   // in the order they are listed: a multiple selection reversed
};
FileSelection parse_selection(const std::string& result);

// "/" and "\" both separate folders.
bool is_separator(char c);
// The part of a path after its last separator (the whole path when it has none).
std::string base_name(std::string_view path);
// The folder and the name joined with "/" (the name alone when the folder is blank).
std::string join_path(std::string_view folder, std::string_view name);
// An absolute path: it starts with a separator or a drive letter and colon.
bool is_absolute_path(std::string_view path);
// The lines of a field's text (CR LF or LF ends); a last line without its end is kept too.
std::vector<std::string> field_lines(std::string_view text);

}  // namespace engine
