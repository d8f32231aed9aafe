/*
 * Keeps the kit that every engine window routine uses, and a progress window that acts as the
 * log's sink. It also holds the path helpers and the parsers for file-selector results and field
 * text. use_window_kit must run before window_kit, which throws otherwise.
 */
#include "Engine_Windows.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace engine {

namespace {

// The kit is not owned here; the caller keeps it alive.
winkit::Kit* g_kit = nullptr;
std::unique_ptr<ProgressWindow> g_progress;

}  // namespace

// The sink is detached before g_progress.reset() destroys the old window, so the log never points
// at a freed window.
void use_window_kit(winkit::Kit* kit) {
  g_kit = kit;
  set_progress_sink(nullptr);
  g_progress.reset();
  if (kit) {
    g_progress = std::make_unique<ProgressWindow>(*kit);
    set_progress_sink(g_progress.get());
  }
}

winkit::Kit& window_kit() {
  if (!g_kit) throw std::logic_error("the engine's windows have no kit");
  return *g_kit;
}

void ProgressWindow::open(const ProgressWindowSettings& settings) {
  handle_ = kit_.open_child_window(std::string(settings.Title), settings.Width, settings.Height,
                                   settings.WindowFlags);
  kit_.open_editor(handle_, settings.EditorKind, settings.EditorFlags, std::string(settings.SaveFilter));
}

void ProgressWindow::append(std::string_view text) {
  // The text goes after the editor's last line, that is, at the end.
  kit_.editor_line_count(handle_);
  kit_.append_editor_text(handle_, std::string(text));
}

// Every message other than a close request is thrown away. handle_ goes back to 0 once the child
// window is closed.
void ProgressWindow::wait_close() {
  while (kit_.wait_message().kind != winkit::MessageKind::CloseRequest) {
  }
  kit_.close_child_window(handle_);
  handle_ = 0;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string base_name(std::string_view path) {
  // Scans back to the last separator: "C:\old\a.bdl" gives "a.bdl", and "old/" gives "".
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  return std::string(path.substr(at));
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  // Adds "/" only when the folder does not already end in a separator: "C:\old" and "a.bdl" give
  // "C:\old/a.bdl", while "C:\old\" gives "C:\old\a.bdl".
  if (!is_separator(out.back())) out += '/';
  return out + std::string(name);
}

bool is_absolute_path(std::string_view path) {
  // "\share\a.bdl" and "d:\a.bdl" count as absolute; "old\a.bdl" does not.
  if (!path.empty() && is_separator(path[0])) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

FileSelection parse_selection(const std::string& result) {
  FileSelection s;
  const bool has_folder =
      result.find('/') != std::string::npos || result.find('\\') != std::string::npos;
  const std::size_t nul = result.find('\0');
  if (nul == std::string::npos) {
    const std::string name = base_name(result);
    // A file in the root folder keeps the root as its folder.
    if (has_folder) s.folder = result.substr(0, std::max<std::size_t>(result.size() - name.size() - 1, 1));
    s.names.push_back(name);
    return s;
  }
  // The folder is the text before the first NUL, but it is kept only if the result contains a
  // separator.
  if (has_folder) s.folder = result.substr(0, nul);
  // Names are taken from the last NUL back to the first, so they come out reversed.
  std::string rest = result;
  // "dir\0a\0b" yields "b", then "a", and then stops, because "dir" has no NUL. A trailing NUL
  // would give an empty name first.
  for (std::size_t at; (at = rest.rfind('\0')) != std::string::npos; rest.resize(at))
    s.names.push_back(rest.substr(at + 1));
  return s;
}

std::vector<std::string> field_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb" gives "a" and "b". "a\n" gives only "a", since the loop stops when start reaches the
  // size. "\n\n" gives two empty lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace engine
