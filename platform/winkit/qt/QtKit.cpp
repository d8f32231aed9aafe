/*
 * Carries out the kit with Qt: dialogs built from the resource table, a main window that stacks
 * the current top-level dialog, child windows holding a log editor, and offscreen bitmaps drawn as
 * surface charts. Widget signals and close events never call the program; they append Message
 * values to queue_, and wait_message and poll_message run a nested event loop until something is
 * queued, so control stays with the caller's message loop. Each loaded dialog records the
 * top-level dialog it belongs to, and current_ names the dialog that field calls act on, so
 * load_dialog or select_dialog must come first. Child windows and bitmaps draw their handles from
 * one counter.
 */
#include "winkit/qt/QtKit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace winkit {

namespace {

// Misuse, such as unknown ids or calls in the wrong order, throws instead of returning an error
// value.
[[noreturn]] void fail(const std::string& what) { throw std::logic_error("QtKit: " + what); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Turns a close request of a window into a message; the program decides what closing means.
class CloseToMessage : public QObject {
public:
  CloseToMessage(QObject* parent, QtKit* kit, int window)
      : QObject(parent), kit_(kit), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    // Ignoring the event keeps the window open; the close only happens if the program answers the
    // posted request. Returning true stops Qt from handling the event further.
    event->ignore();
    kit_->post({MessageKind::CloseRequest, window_});
    return true;
  }

private:
  QtKit* kit_;
  int window_;
};

// "description|pattern|description|pattern|" in the kit's form, as Qt name filters.
QString name_filters(const std::string& filter) {
  const QStringList parts = qs(filter).split('|');
  QStringList out;
  // Parts are taken in pairs, and a trailing odd part is dropped: "Text|*.txt|" splits into
  // "Text", "*.txt" and "", which gives "Text (*.txt)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString pattern = parts[i + 1].trimmed();
    if (description.isEmpty() && pattern.isEmpty()) continue;
    // A description that already holds a parenthesis is kept as it is; filters are joined with
    // ";;", the separator Qt's setNameFilter uses.
    out << (description.contains('(') ? description : description + " (" + pattern + ")");
  }
  return out.join(";;");
}

// Dialog units: a quarter of the average character width across, an eighth of its height down.
struct Units {
  double x, y;
};
Units dialog_units() {
  const QFontMetrics fm(QApplication::font());
  // Pixels per dialog unit: with an average character 8 px wide and 16 px high, one unit is 2 px
  // across and 2 px down.
  return {fm.averageCharWidth() / 4.0, fm.height() / 8.0};
}

// Shrinks the font of a field until its caption fits the field's width, so that no caption is
// cut where the system font is wider than the one the dialog was laid out for.
void fit_caption(QWidget* w, const QString& caption, int width, int padding) {
  if (caption.isEmpty()) return;
  // '&' marks a mnemonic and is not drawn, so it must not count toward the width.
  const QString shown = QString(caption).remove('&');
  QFont font = w->font();
  // Steps down 0.5 pt at a time and stops at 6.5 pt, so a very long caption can still be wider
  // than the field.
  while (QFontMetrics(font).horizontalAdvance(shown) + padding > width && font.pointSizeF() > 6.5)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  w->setFont(font);
}

QColor kit_colour(int number) {
  switch (number) {
    case 31: return QColor(40, 110, 200);
    case 63: return QColor(230, 110, 40);
    // Any other number gets a hue 37 degrees further per step, taken modulo 360: 10 gives 370,
    // which becomes hue 10.
    default: return QColor::fromHsv((number * 37) % 360, 160, 200);
  }
}

// The editor does not wrap lines, so its last line is one line of the last block's layout.
bool last_line_past_view(QPlainTextEdit* ed) {
  QTextDocument* doc = ed->document();
  const QTextBlock last = doc->lastBlock();
  doc->documentLayout()->blockBoundingRect(last);  // lays the block out if it is not
  const QTextLayout* layout = last.layout();
  if (!layout || layout->lineCount() == 0) return false;
  // The right end of the last line is the document margin plus that line's natural width; it is
  // compared with the right edge of the visible area, which is the scroll offset plus the viewport
  // width.
  const qreal right = doc->documentMargin() + layout->lineAt(layout->lineCount() - 1).naturalTextWidth();
  return right >= ed->horizontalScrollBar()->value() + ed->viewport()->width();
}

}  // namespace

QtKit::QtKit(ResourceTable resources) : resources_(resources) {}

// close runs in the body, so every widget is deleted while app_, a member destroyed only after the
// body, still exists.
QtKit::~QtKit() { close(); }

QWidget* QtKit::dialog_widget(int dialog) const {
  auto it = dialogs_.find(dialog);
  return it == dialogs_.end() ? nullptr : it->second.widget;
}

QWidget* QtKit::field_widget(int dialog, int id) const {
  auto d = dialogs_.find(dialog);
  if (d == dialogs_.end()) return nullptr;
  auto f = d->second.fields.find(id);
  return f == d->second.fields.end() ? nullptr : f->second;
}

QWidget* QtKit::root_window() const { return root_; }

QWidget* QtKit::child_window(int window) const {
  auto it = children_.find(window);
  return it == children_.end() ? nullptr : it->second.window;
}

QPlainTextEdit* QtKit::editor(int window) const {
  auto it = children_.find(window);
  return it == children_.end() ? nullptr : it->second.editor;
}

// Handles only grow and the map is ordered, so its last key is the newest child window still open;
// 0 when none is open.
int QtKit::last_child_window() const { return children_.empty() ? 0 : children_.rbegin()->first; }

const QImage* QtKit::bitmap(int handle) const {
  auto it = bitmaps_.find(handle);
  return it == bitmaps_.end() ? nullptr : &it->second;
}

QString QtKit::log_text(int window) const {
  auto it = children_.find(window);
  if (it == children_.end() || !it->second.editor) return {};
  // Held text is appended so the result is the whole log, including what the editor has not shown
  // yet.
  return it->second.editor->toPlainText() + it->second.held;
}

bool QtKit::save_editor(int window, const QString& path) const {
  if (!editor(window)) return false;
  QString text = log_text(window);
  // Written as UTF-8 with CR LF line ends; success needs every byte written and the flush to work.
  text.replace('\n', "\r\n");
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray bytes = text.toUtf8();
  return file.write(bytes) == bytes.size() && file.flush();
}

void QtKit::initialise() {
  // An application that already exists is reused, and app_ then stays empty.
  if (QApplication::instance()) return;
  // Static, because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "brindle-engine";
  static char* argv[] = {name, nullptr};
  app_ = std::make_unique<QApplication>(argc, argv);
}

void QtKit::open_root_window(int, int menu, const std::string& title) {
  root_ = new QMainWindow;
  root_title_ = qs(title);
  root_->setWindowTitle(root_title_);
  root_->setCentralWidget(new QStackedWidget);
  for (const MenuResource& m : resources_.menus) {
    if (m.id != menu) continue;
    // Only the menu whose id matches is used, and its items become actions directly on the menu
    // bar.
    for (const MenuItemResource& item : m.items) root_->menuBar()->addAction(qs(item.caption));
  }
  // The filter has root_ as its parent, so it is deleted along with the window.
  root_->installEventFilter(new CloseToMessage(root_, this, 0));
  root_->show();
}

void QtKit::close() {
  // Only an entry whose top is its own id owns its widget; tab page widgets are children of that
  // widget and go with it. Dialogs are deleted before root_, because deleting root_ first would
  // also delete the stacked dialogs, and they would then be deleted a second time here.
  for (auto& [id, d] : dialogs_)
    if (d.top == id) delete d.widget;
  dialogs_.clear();
  current_ = 0;
  for (auto& [handle, c] : children_) delete c.window;
  children_.clear();
  delete root_;
  root_ = nullptr;
  bitmaps_.clear();
  // Messages left over from this session are dropped so none reach the next one.
  queue_.clear();
}

// Registers dialog `id` under the top-level dialog `top` and fills `widget` with its fields; tab
// pages recurse with the same top, so unloading the top removes them all.
void QtKit::build(int id, int top, QWidget* widget) {
  const DialogResource* resource = find_dialog(resources_.dialogs, id);
  if (!resource) fail("no dialog " + std::to_string(id) + " in the resources");
  const Units u = dialog_units();
  auto px = [&](int x, int y, int w, int h) {
    return QRect(int(x * u.x), int(y * u.y), int(w * u.x), int(h * u.y));
  };
  Dialog& d = dialogs_[id];
  d.resource = resource;
  d.widget = widget;
  d.top = top;
  widget->setObjectName(QString("dialog-%1").arg(id));
  // Example: a dialog 200 units wide at 2 px a unit gets a fixed width of 400 px.
  widget->setFixedSize(int(resource->width * u.x), int(resource->height * u.y));
  // Group boxes first, so they stay behind the fields they frame.
  std::vector<const FieldResource*> order;
  // Qt paints later-created siblings above earlier ones, and within each group the resource order
  // is kept.
  for (const FieldResource& f : resource->fields)
    if (f.kind == FieldKind::GroupBox) order.push_back(&f);
  for (const FieldResource& f : resource->fields)
    if (f.kind != FieldKind::GroupBox) order.push_back(&f);
  for (const FieldResource* f : order) {
    QWidget* w = nullptr;
    const QString caption = qs(f->caption);
    const int fid = f->id;
    switch (f->kind) {
      case FieldKind::Label: w = new QLabel(caption, widget); break;
      case FieldKind::GroupBox: w = new QGroupBox(caption, widget); break;
      case FieldKind::RadioButton: {
        auto* r = new QRadioButton(caption, widget);
        r->setChecked(f->checked);
        QObject::connect(r, &QRadioButton::clicked, [this, fid] {
          // Radio clicks are posted only after enable_message(FieldChanged); button clicks are
          // always posted.
          if (enabled_.count(MessageKind::FieldChanged))
            post({MessageKind::FieldChanged, 0, 0, fid});
        });
        w = r;
        break;
      }
      case FieldKind::LineEdit: {
        auto* e = new QLineEdit(widget);
        e->setReadOnly(f->read_only);
        w = e;
        break;
      }
      case FieldKind::MultiLineEdit: {
        auto* e = new QPlainTextEdit(widget);
        e->setReadOnly(f->read_only);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = e;
        break;
      }
      case FieldKind::PushButton:
      case FieldKind::DefaultPushButton: {
        auto* b = new QPushButton(caption, widget);
        b->setDefault(f->kind == FieldKind::DefaultPushButton);
        QObject::connect(b, &QPushButton::clicked,
                         [this, fid] { post({MessageKind::PushButton, 0, fid}); });
        w = b;
        break;
      }
      case FieldKind::Picture: {
        auto* l = new QLabel(widget);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        w = l;
        break;
      }
      case FieldKind::TabControl: {
        auto* tabs = new QTabWidget(widget);
        for (int page : f->pages) {
          auto* pw = new QWidget;
          // The page is built into its own widget, and its fields are registered under the page's
          // id, not the tab control's dialog.
          build(page, top, pw);
          // Clears the fixed size build gave the page, so the tab widget is free to size it.
          pw->setMinimumSize(0, 0);
          pw->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
          tabs->addTab(pw, qs(dialogs_[page].resource->caption));
        }
        w = tabs;
        break;
      }
    }
    w->setObjectName(QString("field-%1").arg(fid));
    w->setGeometry(px(f->x, f->y, f->width, f->height));
    // The padding grows for kinds that draw a frame or an indicator next to the caption.
    switch (f->kind) {
      case FieldKind::Label: fit_caption(w, caption, w->width(), 2); break;
      case FieldKind::GroupBox: fit_caption(w, caption, w->width(), 14); break;
      case FieldKind::RadioButton: fit_caption(w, caption, w->width(), 26); break;
      case FieldKind::PushButton:
      case FieldKind::DefaultPushButton: fit_caption(w, caption, w->width(), 14); break;
      default: break;
    }
    w->setEnabled(f->enabled);
    d.fields[fid] = w;
  }
}

QWidget* QtKit::dialog_parent() const {
  // Example: if current_ is a tab page whose top is dialog 10, boxes and selectors are parented to
  // dialog 10's widget; with no dialog, to root_, which may be null.
  if (current_ && dialogs_.count(current_)) return dialogs_.at(dialogs_.at(current_).top).widget;
  return root_;
}

void QtKit::load_dialog(int id) {
  // Page ids count as loaded too, since build registers them.
  if (dialogs_.count(id)) fail("dialog " + std::to_string(id) + " loaded twice");
  build(id, id, new QWidget);
  current_ = id;
}

void QtKit::show_dialog(int) {
  if (!dialogs_.count(current_)) fail("show without a loaded dialog");
  // Always shows the top-level dialog, even when current_ is one of its pages.
  const Dialog& d = dialogs_.at(dialogs_.at(current_).top);
  if (root_) {
    auto* stack = static_cast<QStackedWidget*>(root_->centralWidget());
    // Each dialog is added to the stack only the first time it is shown.
    if (stack->indexOf(d.widget) < 0) stack->addWidget(d.widget);
    stack->setCurrentWidget(d.widget);
    d.widget->show();
    root_->setWindowTitle(qs(d.resource->caption));
    // The main window is fixed to the dialog's size plus the height of the menu bar.
    root_->setFixedSize(d.widget->width(),
                        d.widget->height() + root_->menuBar()->sizeHint().height());
    root_->show();
  } else {
    // Without a root window, the dialog becomes a window of its own.
    d.widget->setWindowTitle(qs(d.resource->caption));
    d.widget->show();
  }
}

void QtKit::select_dialog(int id) {
  if (!dialogs_.count(id)) fail("select of dialog " + std::to_string(id) + " not loaded");
  current_ = id;
}

void QtKit::hide_dialog() {
  if (!dialogs_.count(current_)) fail("hide without a loaded dialog");
  dialogs_.at(dialogs_.at(current_).top).widget->hide();
}

void QtKit::unload_dialog() {
  if (!dialogs_.count(current_)) fail("unload without a loaded dialog");
  const int top = dialogs_.at(current_).top;
  QWidget* widget = dialogs_.at(top).widget;
  // Erases the top-level dialog and every page under it; deleting the widget afterwards deletes
  // the page widgets as well.
  for (auto it = dialogs_.begin(); it != dialogs_.end();)
    it = it->second.top == top ? dialogs_.erase(it) : std::next(it);
  delete widget;  // a stacked widget forgets a page that is deleted
  // Gives back the title that show_dialog replaced with the dialog's caption.
  if (root_) root_->setWindowTitle(root_title_);
  // Field calls fail after this until another dialog is loaded or selected.
  current_ = 0;
}

QWidget* QtKit::field(int id) const {
  QWidget* w = field_widget(current_, id);
  if (!w) fail("dialog " + std::to_string(current_) + " has no field " + std::to_string(id));
  return w;
}

std::string QtKit::field_text(int id) {
  QWidget* w = field(id);
  // The order matters: a Picture field is also a QLabel and gives its caption text, which is empty
  // for a pixmap, and kinds that match none of these, such as group boxes, give an empty string.
  QString text;
  if (auto* e = qobject_cast<QLineEdit*>(w))
    text = e->text();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    text = p->toPlainText().replace('\n', "\r\n");
  else if (auto* l = qobject_cast<QLabel*>(w))
    text = l->text();
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    text = b->text();
  return text.toStdString();
}

void QtKit::set_field_text(int id, const std::string& s) {
  QWidget* w = field(id);
  QString text = qs(s);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    text.replace("\r\n", "\n");
    p->setPlainText(text);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(text);
  }
}

void QtKit::set_field_state(int id, bool enabled) { field(id)->setEnabled(enabled); }

void QtKit::set_tab_state(int tab, int page, bool enabled) {
  auto* tabs = qobject_cast<QTabWidget*>(field(tab));
  QWidget* pw = dialog_widget(page);
  // The page must be a loaded dialog that sits in that very tab widget.
  if (!tabs || !pw || tabs->indexOf(pw) < 0) fail("tab page " + std::to_string(page));
  tabs->setTabEnabled(tabs->indexOf(pw), enabled);
}

void QtKit::enable_message(MessageKind kind) { enabled_.insert(kind); }

void QtKit::post(const Message& message) {
  queue_.push_back(message);
  // Quits the nested loop a wait or poll is running, so that call returns the message.
  if (waiting_) waiting_->quit();
}

// Requires a non-empty queue; both callers check for that first.
Message QtKit::take() {
  Message m = queue_.front();
  queue_.pop_front();
  return m;
}

Message QtKit::wait_message() {
  // Held log text is shown before control goes to the user.
  release_held_text();
  // Each nested loop runs until post quits it; the queue is checked again before returning.
  while (queue_.empty()) {
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
  }
  return take();
}

Message QtKit::poll_message(int wait_ms) {
  release_held_text();
  if (queue_.empty()) {
    QEventLoop loop;
    waiting_ = &loop;
    // A negative wait counts as 0. The loop is the timer's context, so when post quits the loop
    // early, the timer is dropped along with the loop.
    QTimer::singleShot(std::max(wait_ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
    waiting_ = nullptr;
  }
  // A value-initialised Message means nothing arrived within the wait.
  if (queue_.empty()) return {};
  return take();
}

void QtKit::message_box(const std::string& text, const std::string& title) {
  QString body = qs(text);
  // CR LF and lone CR both become LF for the box; every box uses the warning icon.
  body.replace("\r\n", "\n").replace('\r', '\n');
  QMessageBox box(QMessageBox::Warning, qs(title), body, QMessageBox::Ok, dialog_parent());
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

std::optional<std::string> QtKit::select_file(const std::string& filter, int flags,
                                              const std::string& name,
                                              const std::string& title) {
  QFileDialog dialog(dialog_parent(), qs(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(name_filters(filter));
  // Multiple selection takes precedence over existing-only.
  if (flags & kSelectMultiple)
    dialog.setFileMode(QFileDialog::ExistingFiles);
  else if (flags & kSelectExistingOnly)
    dialog.setFileMode(QFileDialog::ExistingFile);
  else
    dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(QDir::current());
  if (!name.empty()) dialog.selectFile(qs(name));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  if (files.size() == 1) return QDir::toNativeSeparators(files[0]).toStdString();
  // Several files come back as the folder, then a NUL and a name for each file: /d/a.txt and
  // /d/b.txt give "/d", NUL, "a.txt", NUL, "b.txt".
  std::string result = QFileInfo(files[0]).absolutePath().toStdString();
  for (const QString& f : files) {
    result += '\0';
    result += QFileInfo(f).fileName().toStdString();
  }
  return result;
}

std::optional<std::string> QtKit::select_directory(int flags, const std::string& title) {
  QFileDialog dialog(dialog_parent(), qs(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(QDir::current());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const std::string folder = dialog.selectedFiles().front().toStdString();
  // The result of the directory change is not checked; the chosen folder is returned anyway.
  if (flags & kDirectoryMakeCurrent) change_directory(folder);
  return folder;
}

bool QtKit::change_directory(const std::string& path) { return QDir::setCurrent(qs(path)); }

int QtKit::open_child_window(const std::string& title, int width, int height, int) {
  // Handles come from the same counter as bitmaps, so a window handle and a bitmap handle never
  // coincide.
  const int handle = next_handle_++;
  auto* w = new QWidget;
  w->setObjectName(QString("window-%1").arg(handle));
  w->setWindowTitle(qs(title));
  w->resize(width, height);
  w->installEventFilter(new CloseToMessage(w, this, handle));
  w->show();
  // The editor stays null until open_editor; editor calls fail before that.
  children_[handle] = Child{w, nullptr, {}, {}};
  return handle;
}

void QtKit::open_editor(int window, int, int, const std::string& save_filter) {
  auto it = children_.find(window);
  if (it == children_.end()) fail("editor in a window that is not open");
  Child& c = it->second;
  auto* layout = new QVBoxLayout(c.window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* menu = new QMenuBar(c.window);
  QAction* save = menu->addMenu("&File")->addAction("Save &As...");
  save->setObjectName("save-as");
  // The window id is captured, so the action looks its child up again when triggered and does
  // nothing if the window has been closed.
  QObject::connect(save, &QAction::triggered, [this, window] { save_editor_interactively(window); });
  layout->setMenuBar(menu);
  c.editor = new QPlainTextEdit(c.window);
  c.editor->setObjectName("editor");
  c.editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  c.editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(c.editor);
  // Shown and sized now: the jobs log into it while no message loop runs.
  menu->show();
  c.editor->show();
  // Lays the widgets out at once instead of waiting for the event loop.
  layout->activate();
  c.save_filter = name_filters(save_filter);
}

void QtKit::save_editor_interactively(int window) {
  auto it = children_.find(window);
  if (it == children_.end()) return;
  QFileDialog dialog(it->second.window, "Save As");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(it->second.save_filter);
  // Qt appends this suffix when the typed name has none.
  dialog.setDefaultSuffix("bpf");
  dialog.setDirectory(QDir::current());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  if (!save_editor(window, path))
    QMessageBox::warning(it->second.window, "Save As", "Cannot write " + path);
}

QtKit::Child& QtKit::child_with_editor(int window) {
  auto it = children_.find(window);
  if (it == children_.end() || !it->second.editor) fail("no editor open");
  return it->second;
}

int QtKit::editor_line_count(int window) {
  // Held text has no line end, so the editor's own count is the log's.
  return child_with_editor(window).editor->document()->blockCount();
}

void QtKit::append_editor_text(int window, const std::string& s) {
  Child& c = child_with_editor(window);
  QString text = qs(s);
  // Line ends become LF before the check, so a CR LF counts as a line end.
  text.replace("\r\n", "\n").replace('\r', '\n');
  // More of a line whose shown part already reaches the right edge changes nothing in view.
  if (!text.contains('\n') && (!c.held.isEmpty() || last_line_past_view(c.editor))) {
    c.held += text;
    return;
  }
  insert_at_end(c, text);
}

void QtKit::insert_at_end(Child& c, const QString& text) {
  QTextCursor cursor(c.editor->document());
  cursor.movePosition(QTextCursor::End);
  // Held text goes in first, and exchange leaves held empty.
  cursor.insertText(std::exchange(c.held, QString()) + text);
  c.editor->verticalScrollBar()->setValue(c.editor->verticalScrollBar()->maximum());
  // repaint draws at once, because the log grows while no event loop is running.
  c.editor->viewport()->repaint();
}

void QtKit::release_held_text() {
  for (auto& [handle, c] : children_)
    if (!c.held.isEmpty()) insert_at_end(c, QString());
}

void QtKit::close_child_window(int window) {
  auto it = children_.find(window);
  if (it == children_.end()) fail("closing a window that is not open");
  // Deleting the window also deletes its editor, menu bar and close filter, which are its
  // children.
  delete it->second.window;
  children_.erase(it);
}

int QtKit::create_bitmap(int width, int height) {
  const int handle = next_handle_++;
  bitmaps_[handle] = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new bitmap starts out white.
  bitmaps_[handle].fill(Qt::white);
  return handle;
}

void QtKit::free_bitmap(int bitmap) {
  // erase returns the number removed; zero means the handle was unknown.
  if (!bitmaps_.erase(bitmap)) fail("freeing a bitmap that does not exist");
}

void QtKit::draw_picture(int handle, const Picture& picture) {
  auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) fail("drawing into a bitmap that does not exist");
  QImage& image = it->second;
  const double W = image.width(), H = image.height();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Each draw clears the whole image, so a redraw replaces the last chart.
  p.fillRect(image.rect(), Qt::white);

  const SurfaceChart& c = picture.chart;
  // At least 2 points each way, so the divisions by nx - 1 and ny - 1 are never by zero.
  const int nx = std::max(c.grid_x, 2), ny = std::max(c.grid_y, 2);
  // Grid points in [-1, 1]^3, turned about the vertical axis and seen from above at 30 degrees.
  const double a = c.view_angle * M_PI / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  // A span of zero or less flattens every height to 0.
  const double span = c.value_hi - c.value_lo;
  struct P {
    double sx, sy, depth, height;
  };
  std::vector<P> pts(std::size_t(nx * ny));
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      const double x = c.units_x1 + (c.units_x2 - c.units_x1) * i / (nx - 1);
      const double y = c.units_y1 + (c.units_y2 - c.units_y1) * j / (ny - 1);
      // Without a surface function, every height is 0.
      const double z = c.surface ? c.surface(float(x), float(y)) : 0.0;
      const double u = 2.0 * i / (nx - 1) - 1, v = 2.0 * j / (ny - 1) - 1;
      const double w = span > 0 ? 2.0 * (z - c.value_lo) / span - 1 : 0;
      const double ur = u * ca - v * sa, vr = u * sa + v * ca;
      // Screen y mixes height with rotated depth. With angle 0 and the corner u = v = -1 at
      // value_hi, w is 1 and sy = 0.55 - 0.4 = 0.15; depth is vr and height is the value's
      // fraction of the range.
      pts[std::size_t(i * ny + j)] = {ur, w * 0.55 + vr * 0.4, vr, span > 0 ? (z - c.value_lo) / span : 0};
    }
  }
  const double ax1 = c.area_x1 * W, ax2 = c.area_x2 * W;
  // Area fractions are measured from the bottom, while image y grows downward, so area_y2 gives
  // the top pixel row.
  const double ay1 = (1 - c.area_y2) * H, ay2 = (1 - c.area_y1) * H;
  auto to_screen = [&](const P& q) {
    // The divisors keep the chart inside the area: rotated |ur| is at most about 1.414, below
    // 1.45, and |sy| at most 0.55 + 0.4 x 1.414 ≈ 1.116, below 1.15.
    return QPointF(ax1 + (q.sx / 1.45 + 1) / 2 * (ax2 - ax1),
                   ay1 + (1 - (q.sy / 1.15 + 1) / 2) * (ay2 - ay1));
  };
  struct Quad {
    double depth, height;
    QPointF corner[4];
  };
  std::vector<Quad> quads;
  quads.reserve(std::size_t((nx - 1) * (ny - 1)));
  for (int i = 0; i + 1 < nx; ++i) {
    for (int j = 0; j + 1 < ny; ++j) {
      // The four corners go around the cell in order, so they form a simple polygon.
      const P* q[4] = {&pts[std::size_t(i * ny + j)], &pts[std::size_t((i + 1) * ny + j)],
                       &pts[std::size_t((i + 1) * ny + j + 1)], &pts[std::size_t(i * ny + j + 1)]};
      Quad quad{0, 0, {}};
      for (int k = 0; k < 4; ++k) {
        // The averaged depth orders the drawing, and the averaged height picks the colour.
        quad.depth += q[k]->depth / 4;
        quad.height += q[k]->height / 4;
        quad.corner[k] = to_screen(*q[k]);
      }
      quads.push_back(quad);
    }
  }
  // Far quads first, so near ones cover them.
  std::sort(quads.begin(), quads.end(), [](const Quad& l, const Quad& r) { return l.depth > r.depth; });
  const QColor low = kit_colour(c.colour_set1), high = kit_colour(c.colour_set2);
  for (const Quad& q : quads) {
    // A height of about 0.714 of the range or more already gets the full high colour, since 0.714
    // x 1.4 ≈ 1.
    const double t = std::clamp(q.height * 1.4, 0.0, 1.0);
    const QColor fill((1 - t) * low.red() + t * high.red(), (1 - t) * low.green() + t * high.green(),
                      (1 - t) * low.blue() + t * high.blue());
    // Each edge is a darker shade of its fill, so neighbouring cells of the same colour stay
    // apart.
    p.setPen(QPen(fill.darker(160), 0.6));
    p.setBrush(fill);
    p.drawPolygon(q.corner, 4);
  }

  // Height and position are fractions of the image, with y counted from the bottom; a centred text
  // is bold and centred on x.
  auto lettering = [&](double height, double x, double y, const std::string& text, bool centre) {
    QFont font = p.font();
    font.setBold(centre);
    // At least 1 px, so a tiny height still gives a usable font.
    font.setPixelSize(std::max(1, int(height * H)));
    p.setFont(font);
    p.setPen(QColor(30, 30, 60));
    const QString t = qs(text);
    double px = x * W;
    if (centre) px -= QFontMetricsF(font).horizontalAdvance(t) / 2;
    p.drawText(QPointF(px, (1 - y) * H), t);
  };
  // The title is centred near the top, at 95% of the height.
  if (!c.title.empty()) lettering(c.title_height, 0.5, 0.95, c.title, true);
  for (const PictureText& t : picture.texts) lettering(t.height, t.x, t.y, t.text, false);
}

void QtKit::copy_bitmap_to_field(int handle, int id) {
  auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) fail("copying a bitmap that does not exist");
  auto* label = qobject_cast<QLabel*>(field(id));
  if (!label) fail("field " + std::to_string(id) + " is not a picture field");
  // Scaled to the label's size, keeping the aspect ratio; any QLabel field is accepted, a Label as
  // well as a Picture.
  label->setPixmap(QPixmap::fromImage(it->second).scaled(label->size(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
  // Repainted at once, like the log, so the picture shows without a message loop.
  label->repaint();
}

}  // namespace winkit
