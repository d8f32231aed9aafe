// The kit facade's two implementations: the fake's checks and script, and the Qt kit's dialogs
// built from a field table, its messages, selectors, editor window and pictures.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "TempDir.h"
#include "UiScript.h"
#include "winkit/FakeKit.h"
#include "winkit/qt/QtKit.h"

namespace {

using namespace winkit;
using testsupport::click;
using testsupport::modal;

// Builds the resource table. Dialog 10 holds one field of each kind the Qt tests use. Dialog 13
// holds a tab control whose pages are dialogs 11 and 12. Both pages reuse field id 30, so a field
// is only known by its dialog and its id together.
std::vector<DialogResource> test_dialogs() {
  // Fills only the id, kind, caption, position and size in dialog units; every other FieldResource
  // member keeps its default, so pages and checked state are set afterwards where needed.
  auto f = [](int id, FieldKind kind, const char* caption, int x, int y, int w, int h) {
    FieldResource s;
    s.id = id;
    s.kind = kind;
    s.caption = caption;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    return s;
  };
  FieldResource tabs = f(50, FieldKind::TabControl, "", 5, 5, 150, 80);
  // The tab control names its pages by dialog id, so dialogs 11 and 12 must also be in the table
  // for the pages to be built.
  tabs.pages = {11, 12};
  FieldResource radio = f(21, FieldKind::RadioButton, "Second", 5, 30, 80, 10);
  // Field 21 starts checked, which the dialog-building test reads back from its radio button.
  radio.checked = true;
  return {
      {10, "Test dialog", 200, 160,
       {f(20, FieldKind::RadioButton, "First", 5, 5, 80, 10), radio,
        f(22, FieldKind::LineEdit, "", 5, 45, 100, 13), f(23, FieldKind::MultiLineEdit, "", 5, 62, 100, 50),
        f(24, FieldKind::PushButton, "&Go", 120, 5, 50, 14), f(25, FieldKind::Picture, "", 120, 30, 60, 60),
        f(26, FieldKind::GroupBox, "Frame", 2, 2, 190, 40)}},
      {13, "Tabbed", 200, 120, {tabs, f(1, FieldKind::DefaultPushButton, "OK", 140, 95, 50, 14)}},
      {11, "Page one", 150, 70, {f(30, FieldKind::LineEdit, "", 5, 5, 100, 13)}},
      {12, "Page two", 150, 70, {f(30, FieldKind::LineEdit, "", 5, 5, 100, 13)}},
  };
}

const std::vector<DialogResource>& dialogs() {
  // Built on the first call and kept, so every kit and every test gets the same table.
  static const std::vector<DialogResource> table = test_dialogs();
  return table;
}

TEST(FakeKit, RefusesFieldsTheDialogDoesNotHaveAndAScriptThatRunsOut) {
  // The fake kit checks its callers: an unknown dialog, a field outside the selected dialog, and a
  // wait with nothing usable scripted all throw std::logic_error.
  FakeKit kit({dialogs(), {}});
  EXPECT_THROW(kit.load_dialog(99), std::logic_error);
  kit.load_dialog(13);
  // After loading, dialog 13 is the one selected, so its pages' fields are only reachable after
  // select_dialog picks a page.
  EXPECT_THROW(kit.field_text(30), std::logic_error);  // a field of a page, not of the dialog
  kit.select_dialog(12);
  kit.set_field_text(30, "on page two");
  EXPECT_EQ(kit.text_of(12, 30), "on page two");
  // Each page keeps its own texts: writing field 30 of page 12 leaves field 30 of page 11 empty.
  EXPECT_EQ(kit.text_of(11, 30), "");
  kit.select_dialog(13);
  kit.set_tab_state(50, 12, false);
  EXPECT_FALSE(kit.tab_enabled(12));
  EXPECT_THROW(kit.wait_message(), std::logic_error);
  kit.push_none();
  EXPECT_THROW(kit.wait_message(), std::logic_error);  // waiting never returns nothing
  // Unloading dialog 13 unloads its pages with it, so page 12 can no longer be selected.
  kit.unload_dialog();
  EXPECT_FALSE(kit.loaded(12));
  EXPECT_THROW(kit.select_dialog(12), std::logic_error);
}

class QtKitTest : public ::testing::Test {
protected:
  // Runs before each test, after the kit has been constructed with the table.
  void SetUp() override { kit.initialise(); }
  QtKit kit{{dialogs(), {}}};
  testsupport::TempDir dir;
};

TEST_F(QtKitTest, BuildsADialogFromItsFieldTable) {
  kit.load_dialog(10);
  kit.show_dialog(kShowModeless);
  QWidget* d = kit.dialog_widget(10);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Test dialog");
  EXPECT_NE(qobject_cast<QRadioButton*>(kit.field_widget(10, 20)), nullptr);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(kit.field_widget(10, 21))->isChecked());
  EXPECT_EQ(qobject_cast<QPushButton*>(kit.field_widget(10, 24))->text(), "&Go");
  EXPECT_NE(qobject_cast<QGroupBox*>(kit.field_widget(10, 26)), nullptr);
  // Positions follow the dialog units: a field further right and down lies further right and down.
  EXPECT_LT(kit.field_widget(10, 22)->geometry().top(), kit.field_widget(10, 23)->geometry().top());
  // Field 22 lies above field 23 and left of field 24 in dialog units, so the widgets must keep
  // that order.
  EXPECT_LT(kit.field_widget(10, 22)->geometry().left(), kit.field_widget(10, 24)->geometry().left());

  // The kit takes CR LF line ends, the widget holds LF only, and field_text restores CR LF. The
  // text therefore comes back as it was set.
  kit.set_field_text(23, "first\r\nsecond\r\n");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(kit.field_widget(10, 23))->toPlainText(), "first\nsecond\n");
  EXPECT_EQ(kit.field_text(23), "first\r\nsecond\r\n");
  kit.set_field_state(22, false);
  EXPECT_FALSE(kit.field_widget(10, 22)->isEnabled());
  EXPECT_THROW(kit.field_text(99), std::logic_error);
  // Writes a picture of the dialog for inspection; no check depends on it.
  testsupport::save_shot(d, "winkit-test-dialog.png");
  kit.unload_dialog();
  // After the unload the widget lookup finds nothing and returns null.
  EXPECT_EQ(kit.dialog_widget(10), nullptr);
}

TEST_F(QtKitTest, ClicksBecomeMessagesAndAPollWithoutOneReturnsNothing) {
  kit.load_dialog(10);
  kit.show_dialog(kShowModeless);
  // With no click queued, a poll with a wait of 5 comes back with a None message rather than
  // blocking.
  EXPECT_EQ(kit.poll_message(5).kind, MessageKind::None);
  // Field-changed messages are off, so this click queues nothing. The next wait therefore gets the
  // push button message of field 24.
  click(kit.field_widget(10, 20));  // field-changed messages are not switched on yet
  click(kit.field_widget(10, 24));
  Message m = kit.wait_message();
  EXPECT_EQ(m.kind, MessageKind::PushButton);
  EXPECT_EQ(m.value1, 24);
  // Once switched on, a click on radio 21 gives a FieldChanged message with the field id in
  // value2, whereas a push button carries its id in value1.
  kit.enable_message(MessageKind::FieldChanged);
  click(kit.field_widget(10, 21));
  m = kit.poll_message(0);
  EXPECT_EQ(m.kind, MessageKind::FieldChanged);
  EXPECT_EQ(m.value2, 21);
  kit.dialog_widget(10)->close();  // a close request of a dialog window is a message too
  EXPECT_EQ(kit.poll_message(0).kind, MessageKind::None);
  kit.unload_dialog();
}

TEST_F(QtKitTest, TabPagesAreDialogsOfTheirOwnAndCanBeDisabled) {
  kit.load_dialog(13);
  auto* tabs = qobject_cast<QTabWidget*>(kit.field_widget(13, 50));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), "Page two");
  // set_tab_state takes the tab control id and the page's dialog id. Page 12 is tab index 1
  // because the pages are listed as {11, 12}.
  kit.set_tab_state(50, 12, false);
  EXPECT_FALSE(tabs->isTabEnabled(1));
  kit.select_dialog(12);
  kit.set_field_text(30, "two");
  kit.select_dialog(11);
  EXPECT_EQ(kit.field_text(30), "");
  kit.unload_dialog();
  // The pages' widgets go with the dialog that holds their tab control.
  EXPECT_EQ(kit.dialog_widget(12), nullptr);
}

TEST_F(QtKitTest, EditorWindowAppendsCountsLinesSavesWithCrLfAndAsksToClose) {
  // The returned window number is the handle that every later editor, save and close call takes.
  const int w = kit.open_child_window("Log", 400, 300, 129);
  kit.open_editor(w, 3, 804, "BRINDLE processing file (*.bpf) |*.bpf|");
  kit.append_editor_text(w, "Processing...\r\n");
  kit.append_editor_text(w, "\t\tReading...");
  kit.append_editor_text(w, "  1  2");
  kit.append_editor_text(w, "\r\n");
  // Three lines: "Processing...", the line joined from the three appends without a line end, and
  // the empty line after the final CR LF.
  EXPECT_EQ(kit.editor_line_count(w), 3);
  EXPECT_EQ(kit.editor(w)->toPlainText(), "Processing...\n\t\tReading...  1  2\n");
  EXPECT_EQ(kit.child_window(w)->windowTitle(), "Log");

  // Save As from the window's menu, answered in the file dialog.
  testsupport::UiScript script;
  const QString path = QString::fromStdString((dir.path() / "run").string());
  // The step waits until a file dialog is modal and then chooses the path in it. It is started
  // before the trigger because the save dialog blocks that call until answered.
  script.then("save dialog", [] { return modal<QFileDialog>() != nullptr; },
              [&] { testsupport::choose_files(modal<QFileDialog>(), path); });
  script.start();
  kit.child_window(w)->findChild<QAction*>("save-as")->trigger();
  EXPECT_TRUE(script.done());
  // The chosen name "run" is saved as run.bpf, with the editor's LF ends written back as CR LF.
  EXPECT_EQ(dir.read("run.bpf"), "Processing...\r\n\t\tReading...  1  2\r\n");

  // Closing the window only queues a CloseRequest for window w. The window stays until the program
  // calls close_child_window.
  kit.child_window(w)->close();
  const Message m = kit.wait_message();
  EXPECT_EQ(m.kind, MessageKind::CloseRequest);
  EXPECT_EQ(m.window, w);
  EXPECT_NE(kit.child_window(w), nullptr);  // the program closes it
  kit.close_child_window(w);
  EXPECT_EQ(kit.child_window(w), nullptr);
}

// A progress line of thousands of item numbers: the editor is shown at once (no message loop
// runs while jobs log), holds the line as far as its view reaches, and gets the rest at the line
// end or when messages are read; the log's text is whole throughout.
TEST_F(QtKitTest, EditorHoldsALongLineAsFarAsItShowsAndTheLogWhole) {
  // An 800 by 600 window, so the editor's view is wider than 700 pixels and a line of thousands of
  // items overflows it.
  const int w = kit.open_child_window("Log", 800, 600, 129);
  kit.open_editor(w, 3, 804, "");
  QPlainTextEdit* ed = kit.editor(w);
  ASSERT_TRUE(ed->isVisible());
  EXPECT_GT(ed->viewport()->width(), 700);

  QString line = "\t\tReading Gene details...";
  kit.append_editor_text(w, "Processing...\r\n" + line.toStdString());
  // Items 1 to 99 are padded to three characters and later ones to four. For example, g = 7 gives
  // "  7" and g = 100 gives " 100", so the line grows to roughly 19,900 characters.
  for (int g = 1; g <= 5000; ++g) {
    const QString item = QString::number(g).rightJustified(g > 99 ? 4 : 3);
    kit.append_editor_text(w, item.toStdString());
    line += item;
  }
  const QString whole = "Processing...\n" + line;
  EXPECT_EQ(kit.log_text(w), whole);
  // The log holds the whole line with LF ends, while the editor still counts two lines.
  EXPECT_EQ(kit.editor_line_count(w), 2);
  // What the editor holds of the line is its start, and reaches the view's right edge.
  const QTextBlock last = ed->document()->lastBlock();
  // The editor's last block is a start of the line, well under 400 characters and laid out on one
  // line. Its width plus the document margin reaches at least the view's right edge.
  EXPECT_TRUE(line.startsWith(last.text()));
  EXPECT_LT(last.text().size(), 400);
  ASSERT_EQ(last.layout()->lineCount(), 1);
  EXPECT_GE(ed->document()->documentMargin() + last.layout()->lineAt(0).naturalTextWidth(),
            ed->viewport()->width());

  // Saving mid-line writes the whole log; a line end puts the rest into the editor.
  EXPECT_TRUE(kit.save_editor(w, QString::fromStdString((dir.path() / "mid.bpf").string())));
  // Saving mid-line writes the whole log, not just what the editor shows, with each LF turned into
  // CR LF.
  EXPECT_EQ(QString::fromStdString(dir.read("mid.bpf")), QString(whole).replace("\n", "\r\n"));
  kit.append_editor_text(w, "\r\n\t\tnext");
  EXPECT_EQ(ed->toPlainText(), whole + "\n\t\tnext");

  // So does reading messages, where the user may scroll along the line.
  kit.append_editor_text(w, QString(3000, 'x').toStdString());
  // A 3000-character item followed by "  1" again leaves the editor holding less than the log.
  kit.append_editor_text(w, "  1");
  EXPECT_LT(ed->toPlainText().size(), kit.log_text(w).size());
  // Reading messages, even a poll that finds none, brings the editor up to the whole log.
  kit.poll_message(0);
  EXPECT_EQ(ed->toPlainText(), kit.log_text(w));
  EXPECT_EQ(kit.editor_line_count(w), 3);
  kit.close_child_window(w);
}

TEST_F(QtKitTest, FileSelectorGivesAPathOrAFolderWithNamesAndNothingWhenCancelled) {
  dir.write("a.bdl", "a");
  dir.write("b.bdl", "b");
  kit.load_dialog(10);
  testsupport::UiScript script;
  // Three steps answer three file dialogs in turn: one name, two quoted names, then a cancel.
  script.then("one file", [] { return modal<QFileDialog>() != nullptr; },
              [] { testsupport::choose_files(modal<QFileDialog>(), "a.bdl"); });
  script.then("two files", [] { return modal<QFileDialog>() != nullptr; },
              [] { testsupport::choose_files(modal<QFileDialog>(), "\"a.bdl\" \"b.bdl\""); });
  script.then("cancel", [] { return modal<QFileDialog>() != nullptr; }, [] { modal<QFileDialog>()->reject(); });
  script.start();
  // The expected results are built from the canonical form of the temporary folder.
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  const int flags = kSelectPromptCreate | kSelectMultiple | kSelectExistingOnly;
  // One chosen file comes back as the folder, a slash and the name.
  EXPECT_EQ(kit.select_file("Input|*.bdl|", flags, "", "Pick"), folder + "/a.bdl");
  const auto two = kit.select_file("Input|*.bdl|", flags, "", "Pick");
  ASSERT_TRUE(two.has_value());
  // Several files come back as the folder followed by each name, separated by NUL characters, for
  // example folder, NUL, "a.bdl", NUL, "b.bdl".
  EXPECT_EQ(*two, folder + '\0' + "a.bdl" + '\0' + "b.bdl");
  // A cancelled selector gives no value at all, not an empty string.
  EXPECT_FALSE(kit.select_file("Input|*.bdl|", flags, "", "Pick").has_value());
  EXPECT_TRUE(script.done());
  kit.unload_dialog();
}

TEST_F(QtKitTest, MessageBoxShowsItsTextAndTitleWithOkOnly) {
  testsupport::UiScript script;
  QString title, text;
  script.then("box", [] { return modal<QMessageBox>() != nullptr; }, [&] {
    QMessageBox* box = modal<QMessageBox>();
    title = box->windowTitle();
    text = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->buttons().size(), 1);
    click(box->button(QMessageBox::Ok));
  });
  script.start();
  // The second argument becomes the title. The lone CR in the text becomes a line break, and the
  // box has a warning icon and an OK button only.
  kit.message_box("Warning: first line\rsecond line", "A title");
  EXPECT_EQ(title, "A title");
  EXPECT_EQ(text, "Warning: first line\nsecond line");
}

TEST_F(QtKitTest, PictureIsDrawnOffScreenAndCopiedIntoTheField) {
  kit.load_dialog(10);
  // create_bitmap returns a handle; bitmap(b) looks up the image behind it until free_bitmap
  // removes it.
  const int b = kit.create_bitmap(440, 400);
  Picture p;
  p.chart.title = "Title";
  p.chart.surface = [](float x, float y) { return std::exp(2 * std::cos(x / 2) * std::cos(y / 2)); };
  p.texts.push_back({0.025f, 0.07f, 0.48f, 0.85f, "Version"});
  kit.draw_picture(b, p);
  const QImage* image = kit.bitmap(b);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), QSize(440, 400));
  int coloured = 0;
  // Every fourth pixel in both directions is sampled: 110 by 100, giving 11,000 samples. More than
  // 1000 non-white samples shows the chart was drawn.
  for (int y = 0; y < image->height(); y += 4)
    for (int x = 0; x < image->width(); x += 4)
      if (image->pixel(x, y) != qRgb(255, 255, 255)) ++coloured;
  EXPECT_GT(coloured, 1000);
  // Field 25 is a Picture field, so its QLabel receives a pixmap. Field 24 is a push button, which
  // throws.
  kit.copy_bitmap_to_field(b, 25);
  EXPECT_FALSE(qobject_cast<QLabel*>(kit.field_widget(10, 25))->pixmap().isNull());
  EXPECT_THROW(kit.copy_bitmap_to_field(b, 24), std::logic_error);  // not a picture field
  image->save(QString(BRINDLE_SHOTS_DIR) + "/winkit-title-picture.png");
  kit.free_bitmap(b);
  // Once the bitmap is freed, the lookup by its handle gives null.
  EXPECT_EQ(kit.bitmap(b), nullptr);
  kit.unload_dialog();
}

}  // namespace
