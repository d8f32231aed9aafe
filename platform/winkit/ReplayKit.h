#pragma once
// A kit that takes the user's part from a script file and leaves everything else to another kit,
// so that a program with real windows can be driven as a process by its tests. One step a line
// (blank lines and "#" lines are skipped); selector answers are taken in their order as selectors
// open, every other step in its order each time the program asks for a message:
//   button ID         a push button pressed              changed ID     a field entered (radio)
//   close [WINDOW]    a close request (window 0: root)   none           a poll that finds nothing
//   type ID TEXT      TEXT typed into a field of the current dialog
//   file [ANSWER]     the next file selector's answer    directory [ANSWER]   the next folder's
// A selector step without an answer is one the user did not confirm. In TEXT and ANSWER, "\n"
// stands for a line end of a multi-line field (CR LF), "\0" for the NUL between the names of a
// multiple selection and "\\" for a backslash. Message boxes are written as console lines
// ("box TITLE: TEXT") instead of waiting for OK. A bad line, or a script that runs out, ends the
// program with a message naming the script.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "winkit/Kit.h"

namespace winkit {

class ReplayKit : public Kit {
public:
  // A word the caller adds to the script's vocabulary, and what it does with the rest of its
  // line; it runs in its place, when the program next asks for a message.
  using Command = std::function<void(const std::string& argument)>;

  ReplayKit(Kit& inner, const std::string& script_path, std::map<std::string, Command> commands = {});

  // Every step and every selector answer was taken.
  bool done() const { return steps_.empty() && files_.empty() && dirs_.empty(); }
  // The script's own name, for messages.
  const std::string& script() const { return path_; }

  void initialise() override { inner_.initialise(); }
  void open_root_window(int flags, int menu, const std::string& title) override {
    inner_.open_root_window(flags, menu, title);
  }
  void close() override { inner_.close(); }
  void load_dialog(int id) override { inner_.load_dialog(id); }
  void show_dialog(int show_kind) override { inner_.show_dialog(show_kind); }
  void select_dialog(int id) override { inner_.select_dialog(id); }
  void hide_dialog() override { inner_.hide_dialog(); }
  void unload_dialog() override { inner_.unload_dialog(); }
  std::string field_text(int field) override { return inner_.field_text(field); }
  void set_field_text(int field, const std::string& text) override { inner_.set_field_text(field, text); }
  void set_field_state(int field, bool enabled) override { inner_.set_field_state(field, enabled); }
  void set_tab_state(int tab, int page, bool enabled) override { inner_.set_tab_state(tab, page, enabled); }
  void enable_message(MessageKind kind) override { inner_.enable_message(kind); }
  Message wait_message() override;
  Message poll_message(int wait_ms) override;
  void message_box(const std::string& text, const std::string& title) override;
  std::optional<std::string> select_file(const std::string& filter, int flags, const std::string& name,
                                         const std::string& title) override;
  std::optional<std::string> select_directory(int flags, const std::string& title) override;
  bool change_directory(const std::string& path) override { return inner_.change_directory(path); }
  int open_child_window(const std::string& title, int width, int height, int flags) override {
    return inner_.open_child_window(title, width, height, flags);
  }
  void open_editor(int window, int kind, int flags, const std::string& save_filter) override {
    inner_.open_editor(window, kind, flags, save_filter);
  }
  int editor_line_count(int window) override { return inner_.editor_line_count(window); }
  void append_editor_text(int window, const std::string& text) override {
    inner_.append_editor_text(window, text);
  }
  void close_child_window(int window) override { inner_.close_child_window(window); }
  int create_bitmap(int width, int height) override { return inner_.create_bitmap(width, height); }
  void free_bitmap(int bitmap) override { inner_.free_bitmap(bitmap); }
  void draw_picture(int bitmap, const Picture& picture) override { inner_.draw_picture(bitmap, picture); }
  void copy_bitmap_to_field(int bitmap, int field) override { inner_.copy_bitmap_to_field(bitmap, field); }

private:
  struct Step {
    std::optional<Message> message;
    std::function<void()> action;
  };
  Message next(const char* who);
  std::optional<std::string> answer(std::deque<std::optional<std::string>>& answers,
                                    const std::string& title);

  Kit& inner_;
  std::string path_;
  std::deque<Step> steps_;
  std::deque<std::optional<std::string>> files_, dirs_;
};

}  // namespace winkit
