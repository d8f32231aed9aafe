// The batch dialog on the fake kit: browse results, temp.wbl, mode switches, cancelled selectors
// and what Run runs.

#include <algorithm>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "WindowTest.h"

namespace {

using namespace engine;
using windowtest::FakeWindowTest;

// Builds a multi-selection result in the same shape as the file selector returns it: the folder,
// then the names, split by NUL characters. Appending '\0' to a std::string keeps the NULs, where a
// C string literal would end at the first one.
std::string nul_joined(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string& p : parts) {
    if (&p != parts.begin()) s += '\0';
    s += p;
  }
  return s;
}

// A single path splits at its last separator, whether it is "/" or "\". A bare name gets an empty
// folder, and a root path keeps "/" as its folder. A NUL-split result keeps its first part as the
// folder and gives the names back in reverse order, so a, b, c is listed as c, b, a.
TEST(Selection, ParsesOnePathOrAFolderWithNamesReversed) {
  struct Case {
    std::string result;
    std::string folder;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"/data/run/a.bdl", "/data/run", {"a.bdl"}},
      {"C:\\old\\b.bdl", "C:\\old", {"b.bdl"}},
      {"mixed\\dir/c.bdl", "mixed\\dir", {"c.bdl"}},
      {"plain.bdl", "", {"plain.bdl"}},
      {"/top.bdl", "/", {"top.bdl"}},
      {nul_joined({"/data", "a.bdl", "b.bdl", "c.bdl"}), "/data", {"c.bdl", "b.bdl", "a.bdl"}},
      {nul_joined({"C:\\x y", "one two.bdl", "z.bdl"}), "C:\\x y", {"z.bdl", "one two.bdl"}},
  };
  for (const Case& c : cases) {
    const FileSelection s = parse_selection(c.result);
    EXPECT_EQ(s.folder, c.folder) << c.result;
    EXPECT_EQ(s.names, c.names) << c.result;
  }
  // A separator is added only when the folder doesn't already end in one, and an empty folder
  // yields the name alone.
  EXPECT_EQ(join_path("/data", "a.bdl"), "/data/a.bdl");
  EXPECT_EQ(join_path("C:\\x\\", "a.bdl"), "C:\\x\\a.bdl");
  EXPECT_EQ(join_path("", "a.bdl"), "a.bdl");
  // Splits on CRLF, keeping empty lines and the final line that has no line end.
  EXPECT_EQ(field_lines("a\r\nb\r\n\r\nlast"), (std::vector<std::string>{"a", "b", "", "last"}));
}

class BatchDialog : public FakeWindowTest {};

// The fields of one mode are enabled, those of the other disabled.
void expect_mode_fields(const winkit::FakeKit& k, int mode) {
  // Batch-file mode enables exactly the batch-file name and its browse button. Input-files mode
  // enables the input list and its browse button.
  const bool batch_file = mode == kModeBatchFile;
  EXPECT_EQ(k.field_enabled(kBatchDialog, kBatchFileName), batch_file);
  EXPECT_EQ(k.field_enabled(kBatchDialog, kBatchFileBrowse), batch_file);
  EXPECT_EQ(k.field_enabled(kBatchDialog, kInputFileList), !batch_file);
  EXPECT_EQ(k.field_enabled(kBatchDialog, kInputFilesBrowse), !batch_file);
}

// The kit plays its queued answers and actions in order while the dialog runs. The first browse
// lists a.bdl, and the second appends its names reversed, which gives a, c, b. Each name keeps the
// folder it was chosen from, so all three jobs complete.
TEST_F(BatchDialog, TwoBrowsesKeepEachNamesOwnFolderAndRunBothJobs) {
  const std::string first = folder_with("first", {"a.bdl"});
  const std::string second = folder_with("second", {"b.bdl", "c.bdl"});
  kit.answer_file(first + "/a.bdl");
  kit.answer_file(nul_joined({second, "b.bdl", "c.bdl"}));
  kit.push_button(kInputFilesBrowse);
  kit.push_button(kInputFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_EQ(k.text_of(kBatchDialog, kInputFileList), "a.bdl\r\nc.bdl\r\nb.bdl\r\n");
  });
  kit.push_button(kRunButton);
  kit.push_close();  // the progress window, after the summary
  ENGINE_BATCHDIALOG();

  EXPECT_TRUE(kit.script_done());
  EXPECT_TRUE(kit.boxes().empty());
  const auto& req = kit.file_requests();
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0].filter, "BRINDLE engine input files|*.bdl|");
  EXPECT_EQ(req[0].flags, 146);
  EXPECT_EQ(req[0].title, "Load BRINDLE Engine Input Files (*.BDL)");
  for (const char* name : {"a.bdl", "b.bdl", "c.bdl"})
    EXPECT_NE(log().find(std::string("\t\t") + name + "...\tCompleted Successfully"),
              std::string::npos)
        << name << "\n"
        << log();
  // The jobs ran in the folder of the last selection, and temp.wbl is gone.
  EXPECT_EQ(cwd(), std::filesystem::path(second).string());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(second) / "temp.wbl"));
  // The progress window is closed by the scripted push_close, and the dialog is unloaded after
  // Run.
  EXPECT_FALSE(kit.window_open(kit.editors().rbegin()->first));
  EXPECT_FALSE(kit.loaded(kBatchDialog));
  const auto& ev = kit.events();
  // The dialog is hidden just before the progress window opens as a child window.
  const auto hide = std::find(ev.begin(), ev.end(), "hide 102");
  ASSERT_NE(hide, ev.end());
  EXPECT_EQ(*std::next(hide), "child Processing *.BDL files");
}

// Cancel ends the first opening, and the folders remembered for its names go with it. So a.bdl,
// typed in the second opening, is looked up in the folder of x.bdl, where it doesn't exist, and
// that job fails.
TEST_F(BatchDialog, ANewOpeningForgetsTheFoldersOfNamesListedBefore) {
  const std::string first = folder_with("first", {"a.bdl"});
  const std::string second = folder_with("second", {"x.bdl"});
  kit.answer_file(first + "/a.bdl");
  kit.push_button(kInputFilesBrowse);
  kit.push_button(kCancel);
  ENGINE_BATCHDIALOG();
  // Typed again in a new opening, a.bdl is a name of the last selection's folder.
  kit.answer_file(second + "/x.bdl");
  kit.push_button(kInputFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    k.type(kInputFileList, k.text_of(kBatchDialog, kInputFileList) + "a.bdl\r\n");
  });
  kit.push_button(kRunButton);
  kit.push_close();
  ENGINE_BATCHDIALOG();
  EXPECT_NE(log().find("x.bdl...\tCompleted Successfully"), std::string::npos) << log();
  EXPECT_NE(log().find("a.bdl...\tIncomplete - Bad Luck!"), std::string::npos) << log();
}

TEST_F(BatchDialog, TempBatchLinesFromListedTypedAndAbsoluteNames) {
  kit.load_dialog(kBatchDialog);
  BatchDialogState& state = batch_dialog_state();
  const std::string sub = folder_with("sub", {});
  state.InputDirectory = sub;
  // Listed pairs each name with its folder, and the two a.bdl entries are used in order: the first
  // listed a.bdl gets /elsewhere and the second gets /second.
  state.Listed = {{"a.bdl", "/elsewhere"}, {"a.bdl", "/second"}};
  const std::string long_name(180, 'n');
  // This list covers the line forms the writer must handle. Absolute names in either style are
  // written unchanged and the empty line stays empty. A 180-character name and 30 further names
  // show that long lines and many lines are written whole.
  std::string list = "a.bdl\r\n" + long_name + ".bdl\r\n/abs/x.bdl\r\nC:\\abs\\y.bdl\r\n\r\na.bdl\r\n";
  for (int i = 0; i < 30; ++i) list += "more" + std::to_string(i) + ".bdl\r\n";
  list += "typed.bdl";  // the last name has no line end: it is written all the same
  kit.type(kInputFileList, list);
  bool ready = false;
  ENGINE_WRITETEMPBATCH(ready);
  EXPECT_TRUE(ready);
  EXPECT_EQ(batch_selection().Kind, BatchKind::TempBatch);
  // Writing the temp batch also makes the input directory the current folder.
  EXPECT_EQ(cwd(), sub);
  const std::string written = dir.read("sub/temp.wbl");
  std::string expected = "/elsewhere/a.bdl\r\n" + sub + "/" + long_name + ".bdl\r\n" +
                         "/abs/x.bdl\r\nC:\\abs\\y.bdl\r\n\r\n/second/a.bdl\r\n";
  for (int i = 0; i < 30; ++i) expected += sub + "/more" + std::to_string(i) + ".bdl\r\n";
  expected += sub + "/typed.bdl\r\n";
  EXPECT_EQ(written, expected);
}

// A batch file that cannot be written whole (a full disk) is said so, removed, and runs nothing.
TEST_F(BatchDialog, ATempBatchThatCannotBeWrittenRunsNothing) {
  kit.load_dialog(kBatchDialog);
  kit.type(kInputFileList, "a.bdl\r\nb.bdl");
  bool ready = true;
  {
    // The size limit of 8 bytes holds only inside this block, so the checks below run without it.
    testsupport::FileSizeLimit limit(8);
    ENGINE_WRITETEMPBATCH(ready);
  }
  EXPECT_FALSE(ready);
  ASSERT_EQ(kit.boxes().size(), 1u);
  EXPECT_EQ(kit.boxes()[0].text, "Error writing file 'temp.wbl': File too large");
  EXPECT_EQ(kit.boxes()[0].title, "BRINDLE Batch File Error");
  EXPECT_FALSE(std::filesystem::exists("temp.wbl"));
}

TEST_F(BatchDialog, EmptyListWritesAnEmptyBatchThatRunsNoJob) {
  // With nothing listed, Run writes no lasting temp.wbl, and the log holds only the header and the
  // empty summary.
  kit.push_button(kRunButton);
  kit.push_close();
  ENGINE_BATCHDIALOG();
  EXPECT_EQ(log(), "Processing...\r\n\r\n\r\n\tJobs Summary...\r\n");
  EXPECT_FALSE(std::filesystem::exists("temp.wbl"));
  EXPECT_EQ(cwd(), dir.path().string());  // no selection: the folder stays
}

TEST_F(BatchDialog, RadioButtonsSwitchTheFieldsAndKeepTheirContents) {
  kit.push_action([](winkit::FakeKit& k) {
    expect_mode_fields(k, kModeInputFiles);
    k.type(kInputFileList, "kept.bdl\r\n");
  });
  kit.push_field_changed(kBatchFileRadio);
  kit.push_action([](winkit::FakeKit& k) { expect_mode_fields(k, kModeBatchFile); });
  kit.push_field_changed(kInputFilesRadio);
  kit.push_action([](winkit::FakeKit& k) {
    expect_mode_fields(k, kModeInputFiles);
    EXPECT_EQ(k.text_of(kBatchDialog, kInputFileList), "kept.bdl\r\n");
  });
  // A change event from a field other than the two radios changes no mode.
  kit.push_field_changed(1004);  // any other field: nothing
  kit.push_button(kCancel);
  ENGINE_BATCHDIALOG();
  EXPECT_TRUE(kit.script_done());
  // Cancel leaves no progress window behind.
  EXPECT_EQ(kit.editors().size(), 0u);
}

TEST_F(BatchDialog, RunInBatchFileModeWaitsForASuccessfulBrowseOfThatMode) {
  folder_with("in", {"a.bdl"});
  // Mode 2's selection does not make mode 1 ready: Run there does nothing.
  kit.answer_file((dir.path() / "in/a.bdl").string());
  kit.push_button(kInputFilesBrowse);
  kit.push_field_changed(kBatchFileRadio);
  kit.push_button(kRunButton);
  // A cancelled selection: a box, and still not ready.
  kit.answer_file(std::nullopt);
  kit.push_button(kBatchFileBrowse);
  kit.push_button(kRunButton);
  // No progress window has opened, which shows that neither Run so far started any job.
  kit.push_action([](winkit::FakeKit& k) { EXPECT_EQ(k.editors().size(), 0u); });
  // A chosen batch file: Run runs it and keeps it.
  dir.write("jobs.wbl", "in/a.bdl\r\n");
  kit.answer_file((dir.path() / "jobs.wbl").string());
  kit.push_button(kBatchFileBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_EQ(k.text_of(kBatchDialog, kBatchFileName), "jobs.wbl");
  });
  kit.push_button(kRunButton);
  kit.push_close();
  ENGINE_BATCHDIALOG();

  EXPECT_TRUE(kit.script_done());
  ASSERT_EQ(kit.boxes().size(), 1u);
  EXPECT_EQ(kit.boxes()[0].text, "Cannot open file");
  EXPECT_EQ(kit.boxes()[0].title, "BRINDLE Batch File Error");
  const auto& req = kit.file_requests();
  ASSERT_EQ(req.size(), 3u);
  EXPECT_EQ(req[1].filter, "BRINDLE batch files|*.wbl|");
  EXPECT_EQ(req[1].flags, 2);
  EXPECT_EQ(req[1].title, "Load BRINDLE Batch File");
  // A user batch is run from its own file, and unlike temp.wbl it is kept afterwards.
  EXPECT_EQ(batch_selection().Kind, BatchKind::UserBatch);
  EXPECT_NE(log().find("a.bdl...\tCompleted Successfully"), std::string::npos) << log();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "jobs.wbl"));
}

// The title of the box names the input file kind, while a cancelled batch-file browse names the
// batch file kind. The dialog still unloads on close.
TEST_F(BatchDialog, CancelledInputFileSelectionShowsItsBox) {
  kit.answer_file(std::nullopt);
  kit.push_button(kInputFilesBrowse);
  kit.push_close();
  ENGINE_BATCHDIALOG();
  ASSERT_EQ(kit.boxes().size(), 1u);
  EXPECT_EQ(kit.boxes()[0].text, "Cannot open file");
  EXPECT_EQ(kit.boxes()[0].title, "BRINDLE Engine Input File Error");
  EXPECT_FALSE(kit.loaded(kBatchDialog));
}

}  // namespace
