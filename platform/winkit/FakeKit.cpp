/*
 * Implements Kit without a display: dialogs are maps of field id to text and enabled state built
 * from the resource table, windows and bitmaps are handles in maps, and calls append to an event
 * list that tests read. Messages come from a queue of steps; an action step runs when the program
 * next asks for a message and may push more steps. Misuse throws std::logic_error.
 */
#include "winkit/FakeKit.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace winkit {

namespace {

// Throws, so a test sees misuse as an exception with this prefix.
[[noreturn]] void fail(const std::string& what) { throw std::logic_error("FakeKit: " + what); }

}  // namespace

FakeKit::FakeKit(ResourceTable resources) : resources_(resources) {}

void FakeKit::push(Message message) { script_.push_back(Step{message, {}}); }

void FakeKit::push_action(std::function<void(FakeKit&)> action) {
  script_.push_back(Step{std::nullopt, std::move(action)});
}

bool FakeKit::field_enabled(int dialog, int id) const {
  const Field* f = find(dialog, id);
  if (!f) fail("dialog " + std::to_string(dialog) + " has no field " + std::to_string(id));
  return f->enabled;
}

std::string FakeKit::text_of(int dialog, int id) const {
  const Field* f = find(dialog, id);
  if (!f) fail("dialog " + std::to_string(dialog) + " has no field " + std::to_string(id));
  return f->text;
}

bool FakeKit::tab_enabled(int tab_page) const {
  auto it = tab_pages_.find(tab_page);
  if (it == tab_pages_.end()) fail("tab page " + std::to_string(tab_page) + " is not loaded");
  return it->second;
}

const FakeKit::Field* FakeKit::find(int dialog, int id) const {
  auto d = dialogs_.find(dialog);
  if (d == dialogs_.end()) return nullptr;
  auto f = d->second.find(id);
  return f == d->second.end() ? nullptr : &f->second;
}

// The program's field operations act on current_ only; the test accessors name the dialog through
// find.
FakeKit::Field& FakeKit::field(int id) {
  auto d = dialogs_.find(current_);
  if (d == dialogs_.end()) fail("no current dialog for field " + std::to_string(id));
  auto f = d->second.find(id);
  if (f == d->second.end())
    fail("dialog " + std::to_string(current_) + " has no field " + std::to_string(id));
  return f->second;
}

void FakeKit::initialise() { events_.push_back("initialise"); }

void FakeKit::open_root_window(int, int menu, const std::string& title) {
  events_.push_back("root " + title + " menu " + std::to_string(menu));
}

void FakeKit::close() {
  events_.push_back("close");
  // Windows, bitmaps and editor texts are left as they were.
  dialogs_.clear();
  owner_.clear();
  tab_pages_.clear();
  current_ = 0;
  closed_ = true;
}

void FakeKit::load_one(int id, int owner) {
  // Each page of a tab field is loaded recursively as a dialog with the same owner and starts
  // enabled; fields start empty with the resource's enabled state.
  const DialogResource* resource = find_dialog(resources_.dialogs, id);
  if (!resource) fail("no dialog " + std::to_string(id) + " in the resources");
  auto& fields = dialogs_[id];
  fields.clear();
  owner_[id] = owner;
  for (const FieldResource& f : resource->fields) {
    fields[f.id] = Field{"", f.enabled};
    for (int page : f.pages) {
      load_one(page, owner);
      tab_pages_[page] = true;
    }
  }
}

void FakeKit::load_dialog(int id) {
  // Also rejects a dialog already loaded as a tab page of another.
  if (dialogs_.count(id)) fail("dialog " + std::to_string(id) + " loaded twice");
  load_one(id, id);
  // The top dialog becomes current, not its last page.
  current_ = id;
  events_.push_back("load " + std::to_string(id));
}

void FakeKit::show_dialog(int show_kind) {
  if (!dialogs_.count(current_)) fail("show without a loaded dialog");
  events_.push_back("show " + std::to_string(current_) + " kind " + std::to_string(show_kind));
}

void FakeKit::select_dialog(int id) {
  if (!dialogs_.count(id)) fail("select of dialog " + std::to_string(id) + " not loaded");
  current_ = id;
}

void FakeKit::hide_dialog() {
  if (!dialogs_.count(current_)) fail("hide without a loaded dialog");
  events_.push_back("hide " + std::to_string(current_));
}

void FakeKit::unload_dialog() {
  auto it = owner_.find(current_);
  if (it == owner_.end()) fail("unload without a loaded dialog");
  // Unloading from a selected page unloads the whole group. Example: 101 with pages 201 and 202,
  // current 202: all three are erased and current_ becomes 0.
  const int top = it->second;
  events_.push_back("unload " + std::to_string(top));
  for (auto o = owner_.begin(); o != owner_.end();) {
    if (o->second == top) {
      dialogs_.erase(o->first);
      tab_pages_.erase(o->first);
      // map::erase returns the next iterator, keeping the walk valid.
      o = owner_.erase(o);
    } else {
      ++o;
    }
  }
  current_ = 0;
}

std::string FakeKit::field_text(int id) { return field(id).text; }

void FakeKit::set_field_text(int id, const std::string& text) { field(id).text = text; }

void FakeKit::set_field_state(int id, bool enabled) { field(id).enabled = enabled; }

void FakeKit::set_tab_state(int tab, int page, bool enabled) {
  // Only checks that the current dialog has the tab field; the page is looked up among all loaded
  // pages.
  field(tab);
  if (!tab_pages_.count(page)) fail("tab page " + std::to_string(page) + " is not loaded");
  tab_pages_[page] = enabled;
}

void FakeKit::enable_message(MessageKind kind) {
  events_.push_back("enable " + std::to_string(int(kind)));
}

Message FakeKit::next(const char* who) {
  while (!script_.empty()) {
    // The step leaves the queue before its action runs, so steps the action pushes run after those
    // already queued.
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.action) {
      step.action(*this);
      continue;
    }
    return *step.message;
  }
  fail(std::string("the script ran out at ") + who);
}

Message FakeKit::wait_message() {
  Message m = next("wait_message");
  // A scripted None is a test error here; poll_message passes it through.
  if (m.kind == MessageKind::None) fail("wait_message cannot return no message");
  return m;
}

Message FakeKit::poll_message(int) { return next("poll_message"); }

void FakeKit::message_box(const std::string& text, const std::string& title) {
  boxes_.push_back({text, title});
  events_.push_back("box " + title + ": " + text);
}

std::optional<std::string> FakeKit::select_file(const std::string& filter, int flags,
                                                const std::string& name,
                                                const std::string& title) {
  // Recorded before the answer check, so the request shows even when no answer is scripted.
  file_requests_.push_back({filter, flags, name, title});
  if (files_.empty()) fail("no answer scripted for the file selector " + title);
  auto answer = std::move(files_.front());
  files_.pop_front();
  return answer;
}

std::optional<std::string> FakeKit::select_directory(int flags, const std::string& title) {
  events_.push_back("select directory " + title);
  if (dirs_.empty()) fail("no answer scripted for the directory selector");
  auto answer = std::move(dirs_.front());
  dirs_.pop_front();
  // A confirmed folder with kDirectoryMakeCurrent changes the process's real working directory.
  if (answer && (flags & kDirectoryMakeCurrent)) change_directory(*answer);
  return answer;
}

bool FakeKit::change_directory(const std::string& path) {
  events_.push_back("chdir " + path);
  std::error_code ec;
  std::filesystem::current_path(path, ec);
  return !ec;
}

int FakeKit::open_child_window(const std::string& title, int, int, int) {
  // Windows and bitmaps share one counter starting at 1, so no handle is reused.
  const int handle = next_handle_++;
  open_windows_[handle] = true;
  events_.push_back("child " + title);
  return handle;
}

void FakeKit::open_editor(int window, int, int, const std::string&) {
  if (!open_windows_.count(window)) fail("editor in a window that is not open");
  editor_text_[window].clear();
}

int FakeKit::editor_line_count(int window) {
  auto it = editor_text_.find(window);
  // A closed window fails here although its text is kept.
  if (it == editor_text_.end() || !open_windows_.count(window)) fail("no editor open");
  // LF count plus one: "" counts 1 line, "a\nb" counts 2.
  return int(std::count(it->second.begin(), it->second.end(), '\n')) + 1;
}

void FakeKit::append_editor_text(int window, const std::string& text) {
  if (!open_windows_.count(window) || !editor_text_.count(window)) fail("no editor open");
  editor_text_[window] += text;
}

void FakeKit::close_child_window(int window) {
  if (!open_windows_.erase(window)) fail("closing a window that is not open");
  events_.push_back("close child");
}

int FakeKit::create_bitmap(int, int) {
  const int handle = next_handle_++;
  bitmaps_[handle] = true;
  return handle;
}

void FakeKit::free_bitmap(int bitmap) {
  if (!bitmaps_.erase(bitmap)) fail("freeing a bitmap that does not exist");
}

void FakeKit::draw_picture(int bitmap, const Picture& picture) {
  if (!bitmaps_.count(bitmap)) fail("drawing into a bitmap that does not exist");
  last_picture_ = picture;
  ++frames_;
}

void FakeKit::copy_bitmap_to_field(int bitmap, int id) {
  if (!bitmaps_.count(bitmap)) fail("copying a bitmap that does not exist");
  // Only checks that the bitmap and the field exist; nothing is recorded.
  field(id);
}

}  // namespace winkit
