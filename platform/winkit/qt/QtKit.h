#pragma once
// The kit on Qt 6 Widgets. Dialogs are built from the resource table; a dialog shown while the
// root window is open fills the root window, so the program is one window whose content changes.
// Child windows (the progress window) are windows of their own.

#include <QImage>
#include <QString>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "winkit/Kit.h"
#include "winkit/Resources.h"

class QApplication;
class QEventLoop;
class QMainWindow;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace winkit {

class QtKit : public Kit {
public:
  explicit QtKit(ResourceTable resources);
  ~QtKit() override;

  // For tests and screenshots: the widget of a loaded dialog, one of its fields, a child window
  // and its editor (nullptr when there is none).
  QWidget* dialog_widget(int dialog) const;
  QWidget* field_widget(int dialog, int field) const;
  QWidget* root_window() const;
  QWidget* child_window(int window) const;
  // The editor holds an unfinished last line only as far as it shows; log_text has all of it.
  QPlainTextEdit* editor(int window) const;
  QString log_text(int window) const;
  // The handle of the most recently opened child window that is still open (0: none).
  int last_child_window() const;
  // Writes the log's text to the file with CR LF line ends; false when it cannot be written.
  bool save_editor(int window, const QString& path) const;
  const QImage* bitmap(int handle) const;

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

  // Queues a message (the widgets' signals and the windows' close requests call this).
  void post(const Message& message);

private:
  struct Dialog {
    const DialogResource* resource = nullptr;
    QWidget* widget = nullptr;  // owned by its top dialog's widget
    int top = 0;                // the dialog that was loaded (itself, or the owner of a tab page)
    std::map<int, QWidget*> fields;
  };
  struct Child {
    QWidget* window = nullptr;
    QPlainTextEdit* editor = nullptr;
    QString save_filter;
    // Text appended to a last line that already runs past the view's right edge, not yet in
    // the editor: laying out one ever-longer line at every append would cost its whole length.
    QString held;
  };

  void build(int id, int top, QWidget* widget);
  QWidget* field(int id) const;
  Message take();
  void save_editor_interactively(int window);
  Child& child_with_editor(int window);
  // Puts the held text (and `text` after it) into the editor, shows the end and repaints.
  void insert_at_end(Child& child, const QString& text);
  // Before the program reads messages, where the user may look along the last line.
  void release_held_text();
  QWidget* dialog_parent() const;

  ResourceTable resources_;
  std::unique_ptr<QApplication> app_;
  QMainWindow* root_ = nullptr;
  std::map<int, Dialog> dialogs_;
  int current_ = 0;
  std::map<int, Child> children_;
  std::map<int, QImage> bitmaps_;
  std::set<MessageKind> enabled_;
  std::deque<Message> queue_;
  QEventLoop* waiting_ = nullptr;
  int next_handle_ = 1;
  QString root_title_;
};

}  // namespace winkit
