#pragma once
// A kit without a display for tests: it replays a script of messages and selector answers and
// records what the program did (dialogs, field texts and states, message boxes, editor texts,
// pictures). A field the current dialog does not have, or a script that runs out, is an error.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "winkit/Kit.h"
#include "winkit/Resources.h"

namespace winkit {

class FakeKit : public Kit {
public:
  explicit FakeKit(ResourceTable resources);

  // --- the script ----------------------------------------------------------------------------
  void push(Message message);
  void push_button(int id) { push({MessageKind::PushButton, 0, id, 0}); }
  void push_field_changed(int entered) { push({MessageKind::FieldChanged, 0, 0, entered}); }
  void push_close() { push({MessageKind::CloseRequest}); }
  void push_none() { push({MessageKind::None}); }
  // Runs when the program next asks for a message, before the messages pushed after it.
  void push_action(std::function<void(FakeKit&)> action);
  // Answers of the file and directory selectors, in order (nothing = not confirmed).
  void answer_file(std::optional<std::string> result) { files_.push_back(std::move(result)); }
  void answer_directory(std::optional<std::string> result) { dirs_.push_back(std::move(result)); }
  // The user types into a field of the current dialog.
  void type(int field, const std::string& text) { set_field_text(field, text); }

  // --- what was recorded ---------------------------------------------------------------------
  struct Box {
    std::string text, title;
  };
  struct FileRequest {
    std::string filter;
    int flags;
    std::string name, title;
  };
  const std::vector<Box>& boxes() const { return boxes_; }
  const std::vector<FileRequest>& file_requests() const { return file_requests_; }
  // "load 101", "show 101", "hide 102", "unload 102", "root Brindle Engine", "close", ...
  const std::vector<std::string>& events() const { return events_; }
  bool loaded(int dialog) const { return dialogs_.count(dialog) != 0; }
  int current_dialog() const { return current_; }
  bool field_enabled(int dialog, int field) const;
  std::string text_of(int dialog, int field) const;
  bool tab_enabled(int tab_page) const;
  // Texts of every editor window ever opened, by handle (kept after closing).
  const std::map<int, std::string>& editors() const { return editor_text_; }
  bool window_open(int window) const { return open_windows_.count(window) != 0; }
  int frames() const { return frames_; }
  const Picture& last_picture() const { return last_picture_; }
  int bitmaps_alive() const { return int(bitmaps_.size()); }
  bool closed() const { return closed_; }
  bool script_done() const { return script_.empty(); }

  // --- Kit -----------------------------------------------------------------------------------
  void initialise() override;
  void open_root_window(int flags, int menu, const std::string& title) override;
  void close() override;
  void load_dialog(int id) override;
  void show_dialog(int show_kind) override;
  void select_dialog(int id) override;
  void hide_dialog() override;
  void unload_dialog() override;
  std::string field_text(int field) override;
  void set_field_text(int field, const std::string& text) override;
  void set_field_state(int field, bool enabled) override;
  void set_tab_state(int tab, int page, bool enabled) override;
  void enable_message(MessageKind kind) override;
  Message wait_message() override;
  Message poll_message(int wait_ms) override;
  void message_box(const std::string& text, const std::string& title) override;
  std::optional<std::string> select_file(const std::string& filter, int flags,
                                         const std::string& name,
                                         const std::string& title) override;
  std::optional<std::string> select_directory(int flags, const std::string& title) override;
  bool change_directory(const std::string& path) override;
  int open_child_window(const std::string& title, int width, int height, int flags) override;
  void open_editor(int window, int kind, int flags, const std::string& save_filter) override;
  int editor_line_count(int window) override;
  void append_editor_text(int window, const std::string& text) override;
  void close_child_window(int window) override;
  int create_bitmap(int width, int height) override;
  void free_bitmap(int bitmap) override;
  void draw_picture(int bitmap, const Picture& picture) override;
  void copy_bitmap_to_field(int bitmap, int field) override;

private:
  struct Field {
    std::string text;
    bool enabled = true;
  };
  struct Step {
    std::optional<Message> message;
    std::function<void(FakeKit&)> action;
  };
  void load_one(int id, int owner);
  Field& field(int id);
  const Field* find(int dialog, int id) const;
  Message next(const char* who);

  ResourceTable resources_;
  std::map<int, std::map<int, Field>> dialogs_;  // loaded dialogs and tab pages
  std::map<int, int> owner_;                     // each loaded dialog's top dialog
  std::map<int, bool> tab_pages_;                // tab page -> enabled
  int current_ = 0;
  std::deque<Step> script_;
  std::deque<std::optional<std::string>> files_, dirs_;
  std::vector<Box> boxes_;
  std::vector<FileRequest> file_requests_;
  std::vector<std::string> events_;
  std::map<int, std::string> editor_text_;
  std::map<int, bool> open_windows_;
  std::map<int, bool> bitmaps_;
  int next_handle_ = 1;
  int frames_ = 0;
  Picture last_picture_;
  bool closed_ = false;
};

}  // namespace winkit
