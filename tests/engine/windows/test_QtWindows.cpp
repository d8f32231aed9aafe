// The real windows on the Qt kit without a display: the main window runs a batch through the
// batch dialog and converts a file through the converter dialog, driven by clicks and typing.
// Each test saves pictures of the windows it opens into the build folder.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>
#include <string>

#include "UiScript.h"
#include "numerics/Random.h"
#include "WindowTest.h"
#include "winkit/qt/QtKit.h"

namespace {

using namespace engine;
using testsupport::click;
using testsupport::modal;
using testsupport::save_shot;

// SetUp closes windows left by an earlier test and resets the three windows' shared state, then
// installs this kit. TearDown uninstalls the kit before closing windows, so the engine is not left
// pointing at a kit member that is destroyed right after TearDown.
class QtWindows : public ::testing::Test {
protected:
  void SetUp() override {
    rt::close_all();
    reset_batch_dialog_state();
    reset_converter_state();
    reset_main_window_state();
    use_window_kit(&kit);
    kit.initialise();  // the application exists before the script's timer starts
  }
  void TearDown() override {
    use_window_kit(nullptr);
    rt::close_all();
  }

  QWidget* field(int dialog, int id) const { return kit.field_widget(dialog, id); }
  // The dialog's widget is null until the engine has loaded it.
  bool showing(int dialog) const {
    QWidget* d = kit.dialog_widget(dialog);
    return d && d->isVisible();
  }
  // The main dialog is up with a frame of the title picture in its field.
  bool main_ready() const {
    // The cast gives null if the field is not a label. The pixmap stays null until the main loop
    // has drawn its first frame, so this waits for a running main window and not just a shown one.
    auto* picture = qobject_cast<QLabel*>(field(kMainDialog, kTitlePicture));
    return showing(kMainDialog) && picture && !picture->pixmap().isNull();
  }

  testsupport::TempDir dir;
  winkit::QtKit kit{engine_resources()};
  testsupport::UiScript script;
};

// The text of the progress window once its jobs summary is there; the window is then saved as a
// picture and a processing file, and closed with its close control.
void finish_progress(QtWindows& t, winkit::QtKit& kit, testsupport::UiScript& script,
                     std::string& log, const std::string& shot, const std::string& bpf) {
  // The step waits until the newest child window's editor shows the jobs summary. It then saves a
  // picture, copies the text into log, saves the editor to bpf and closes the window. shot and bpf
  // are captured by copy because the step runs after this function has returned; kit and log must
  // outlive the script.
  script.then("jobs summary " + shot, [&kit] {
    QPlainTextEdit* editor = kit.editor(kit.last_child_window());
    return editor && editor->toPlainText().contains("Jobs Summary");
  }, [&kit, &log, shot, bpf] {
    const int window = kit.last_child_window();
    save_shot(kit.child_window(window), shot);
    log = kit.editor(window)->toPlainText().toStdString();
    EXPECT_TRUE(kit.save_editor(window, QString::fromStdString(bpf)));
    kit.child_window(window)->close();
  });
  (void)t;
}

// Two rounds run through the batch dialog: the example batch file, then a typed list of inputs.
// Each ends with finish_progress, and the main window must be ready again before the next round.
TEST_F(QtWindows, MainWindowRunsTheExampleBatchAndAListOfFilesThroughTheBatchDialog) {
  const std::filesystem::path example =
      std::filesystem::path(BRINDLE_FIXTURES_DIR) / ".." / ".." / "examples" / "engine";
  // The inputs are copied into the temporary folder so that the outputs land there, away from the
  // examples.
  for (const char* name : {"example.bdl", "example.wbl"})
    dir.write(name, dir.read((example / name).string()));
  dir.write("sample.bdl", dir.read(testsupport::fixture("engine/sample.bdl")));
  dir.write("converted.bdl", dir.read(testsupport::fixture("convert/new.bdl")));
  std::string example_log, list_log;

  // In each step the first lambda is the condition waited for and the second is the action taken
  // once it holds.
  script.then("main window", [&] { return main_ready(); }, [&] {
    save_shot(kit.root_window(), "engine-main-window.png");
    click(field(kMainDialog, kBatchButton));
  });
  // The example batch file, chosen with the batch-file Browse.
  script.then("batch dialog", [&] { return showing(kBatchDialog); },
              [&] { click(field(kBatchDialog, kBatchFileRadio)); });
  // An enabled batch-file Browse shows that the radio switched the dialog to batch-file mode,
  // where the input list is disabled.
  script.then("batch-file mode", [&] { return field(kBatchDialog, kBatchFileBrowse)->isEnabled(); },
              [&] {
                EXPECT_FALSE(field(kBatchDialog, kInputFileList)->isEnabled());
                click(field(kBatchDialog, kBatchFileBrowse));
              });
  script.then("batch file selector", [] { return modal<QFileDialog>() != nullptr; },
              [] { testsupport::choose_files(modal<QFileDialog>(), "example.wbl"); });
  script.then("batch file chosen", [&] {
    return qobject_cast<QLineEdit*>(field(kBatchDialog, kBatchFileName))->text() == "example.wbl";
  }, [&] {
    save_shot(kit.root_window(), "engine-batch-dialog-example.png");
    // The seed is set just before Run so the drawn populations match the golden files byte for
    // byte.
    num::RNSET(20031127);  // the seed the example's golden populations were drawn with
    click(field(kBatchDialog, kRunButton));
  });
  finish_progress(*this, kit, script, example_log, "engine-progress-window.png",
                  (dir.path() / "example.bpf").string());
  // A list of input files typed into the dialog.
  script.then("main window again", [&] { return main_ready(); },
              [&] { click(field(kMainDialog, kBatchButton)); });
  // The three names go in as separate lines. missing.bdl does not exist in the folder, so the log
  // must report it incomplete while the other two complete.
  script.then("batch dialog again", [&] { return showing(kBatchDialog); }, [&] {
    QWidget* list = field(kBatchDialog, kInputFileList);
    list->setFocus();
    QTest::keyClicks(list, "sample.bdl");
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClicks(list, "missing.bdl");
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClicks(list, "converted.bdl");
    save_shot(kit.root_window(), "engine-batch-dialog.png");
    click(field(kBatchDialog, kRunButton));
  });
  finish_progress(*this, kit, script, list_log, "engine-progress-window-list.png",
                  (dir.path() / "list.bpf").string());
  script.then("main window at the end", [&] { return main_ready(); },
              [&] { click(field(kMainDialog, kCancel)); });
  // start arms the script before ENGINE_MAIN enters the event loop. ENGINE_MAIN returns once the
  // last step closes the main window.
  script.start();
  ENGINE_MAIN();

  EXPECT_TRUE(script.done());
  EXPECT_EQ(kit.root_window(), nullptr);
  EXPECT_NE(example_log.find("\t\texample.bdl...\tCompleted Successfully\n"), std::string::npos)
      << example_log;
  for (const char* output : {"example.ges", "example_base.pop", "example_lines.pop"})
    EXPECT_EQ(dir.read(output), dir.read((example / "expected" / output).string())) << output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "example.wbl"));  // the user's batch stays

  EXPECT_NE(list_log.find("\t\tsample.bdl...\tCompleted Successfully\n"), std::string::npos)
      << list_log;
  EXPECT_NE(list_log.find("\t\tmissing.bdl...\tIncomplete - Bad Luck!\n"), std::string::npos);
  EXPECT_NE(list_log.find("\t\tconverted.bdl...\tCompleted Successfully\n"), std::string::npos);
  // The list run must leave no temp.wbl in the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp.wbl"));
  const std::string saved = dir.read("list.bpf");
  // The saved file starts with "Processing..." and CR LF: 13 characters plus 2 make 15. The other
  // two checks look for CR LF line ends with no doubled CR.
  EXPECT_EQ(saved.substr(0, 15), "Processing...\r\n");
  EXPECT_EQ(saved.find("\r\r"), std::string::npos);
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(saved.begin(), saved.end(), '\r'));
}

TEST_F(QtWindows, MainWindowConvertsAFileThroughTheConverterDialog) {
  dir.write("old.bdl", dir.read(testsupport::fixture("convert/old.bdl")));
  std::vector<std::string> boxes;
  script.then("main window", [&] { return main_ready(); },
              [&] { click(field(kMainDialog, kConvertButton)); });
  script.then("converter dialog", [&] { return showing(kConvertDialog); }, [&] {
    auto* tabs = qobject_cast<QTabWidget*>(field(kConvertDialog, kConvertTabs));
    // Tab 1, the new names, stays disabled until old files have been chosen.
    EXPECT_FALSE(tabs->isTabEnabled(1));
    click(field(kOldFilesPage, kOldFilesBrowse));
  });
  script.then("file selector", [] { return modal<QFileDialog>() != nullptr; },
              [] { testsupport::choose_files(modal<QFileDialog>(), "old.bdl"); });
  script.then("proposed names", [&] {
    auto* names = qobject_cast<QPlainTextEdit*>(field(kNewFilesPage, kNewNameList));
    return names && !names->toPlainText().isEmpty();
  }, [&] {
    auto* tabs = qobject_cast<QTabWidget*>(field(kConvertDialog, kConvertTabs));
    EXPECT_TRUE(tabs->isTabEnabled(1));
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(field(kOldFilesPage, kOldFileList))->toPlainText(),
              "old.bdl\n");
    auto* names = qobject_cast<QPlainTextEdit*>(field(kNewFilesPage, kNewNameList));
    // The proposed name adds the version to the stem, so old.bdl becomes oldv2_2_04.bdl, and the
    // list cannot be edited.
    EXPECT_EQ(names->toPlainText(), "oldv2_2_04.bdl\n");
    EXPECT_TRUE(names->isReadOnly());
    save_shot(kit.root_window(), "engine-converter-old-files.png");
    tabs->setCurrentIndex(1);
    save_shot(kit.root_window(), "engine-converter-new-names.png");
    click(field(kConvertDialog, kOk));
  });
  // The completion box is modal. Its text is recorded and OK is clicked so that the main window
  // comes back.
  script.then("completed box", [] { return modal<QMessageBox>() != nullptr; }, [&] {
    boxes.push_back(modal<QMessageBox>()->text().toStdString());
    click(modal<QMessageBox>()->button(QMessageBox::Ok));
  });
  script.then("main window again", [&] { return main_ready(); },
              [&] { kit.root_window()->close(); });  // the window's close control
  script.start();
  ENGINE_MAIN();

  EXPECT_TRUE(script.done());
  EXPECT_EQ(boxes, std::vector<std::string>{"Conversion Process Completed"});
  EXPECT_EQ(dir.read("oldv2_2_04.bdl"), dir.read(testsupport::fixture("convert/new.bdl")));
}

}  // namespace
