// The converter dialog on the fake kit: selections, proposed names, the folder of the new files,
// and the boxes that report each file.

#include <string>

#include "WindowTest.h"

namespace {

using namespace engine;

// Adds helpers that fill a folder with copies of the old-format fixture and collect the texts of
// the message boxes.
class ConvertDialog : public windowtest::FakeWindowTest {
protected:
  // A folder holding old files (the converter's fixture) under the given names.
  std::string old_files(const std::string& folder, std::initializer_list<std::string> names) {
    std::filesystem::create_directories(dir.path() / folder);
    for (const std::string& n : names)
      dir.write(folder + "/" + n, dir.read(testsupport::fixture("convert/old.bdl")));
    return (dir.path() / folder).string();
  }
  // Every converter box must carry the same title, so the texts come back in order and the title
  // is checked for each box.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : kit.boxes()) {
      EXPECT_EQ(b.title, "BRINDLE Convert File");
      out.push_back(b.text);
    }
    return out;
  }
};

// The new-files page stays disabled until a selection exists. The two names are listed reversed,
// and each proposed name inserts v2_2_04 before the extension. Both outputs are compared with one
// golden file because both inputs are copies of the same fixture.
TEST_F(ConvertDialog, TwoFilesAreListedReversedProposedAndConverted) {
  const std::string folder = old_files("old", {"a.bdl", "b.bdl"});
  kit.push_action([](winkit::FakeKit& k) { EXPECT_FALSE(k.tab_enabled(kNewFilesPage)); });
  kit.answer_file(folder + std::string(1, '\0') + "a.bdl" + std::string(1, '\0') + "b.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_TRUE(k.tab_enabled(kNewFilesPage));
    EXPECT_EQ(k.text_of(kOldFilesPage, kOldFileList), "b.bdl\r\na.bdl\r\n");
    EXPECT_EQ(k.text_of(kNewFilesPage, kNewNameList), "bv2_2_04.bdl\r\nav2_2_04.bdl\r\n");
    EXPECT_FALSE(k.field_enabled(kOldFilesPage, kOldFileList));
  });
  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();

  EXPECT_TRUE(kit.script_done());
  EXPECT_FALSE(kit.loaded(kConvertDialog));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Conversion Process Completed"});
  const auto& req = kit.file_requests();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].flags, 18);
  EXPECT_EQ(req[0].title, "Load Old BRINDLE Engine Input Files");
  const std::string golden = dir.read(testsupport::fixture("convert/new.bdl"));
  EXPECT_EQ(dir.read("old/av2_2_04.bdl"), golden);
  EXPECT_EQ(dir.read("old/bv2_2_04.bdl"), golden);
}

// Only the last dot marks the extension, so run.old.bdl becomes run.oldv2_2_04.bdl. The new files
// go to the folder of the last selection, while each old file is read from its own folder.
TEST_F(ConvertDialog, NamesAreMarkedAtTheirLastDotAndKeepTheirOwnFolders) {
  const std::string first = old_files("one", {"run.old.bdl"});
  const std::string second = old_files("two", {"c.bdl"});
  kit.answer_file(first + "/run.old.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.answer_file(second + "/c.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_EQ(k.text_of(kNewFilesPage, kNewNameList), "run.oldv2_2_04.bdl\r\ncv2_2_04.bdl\r\n");
  });
  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Conversion Process Completed"});
  // The new files go to the folder of the last selection; each old file is read from its own.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "two/run.oldv2_2_04.bdl"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "two/cv2_2_04.bdl"));
}

TEST_F(ConvertDialog, ChangeDirectoryChoosesTheFolderAndACancelKeepsIt) {
  const std::string folder = old_files("old", {"a.bdl"});
  // The folder is made beforehand because the directory chooser is answered with its path.
  std::filesystem::create_directories(dir.path() / "out");
  const std::string out = (dir.path() / "out").string();
  kit.answer_file(folder + "/a.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.answer_directory(out);
  kit.push_button(kChangeDirectory);
  // The cancelled second choice leaves "out" as the target folder.
  kit.answer_directory(std::nullopt);
  kit.push_button(kChangeDirectory);
  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Conversion Process Completed"});
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out/av2_2_04.bdl"));
  EXPECT_EQ(cwd(), out);  // the chosen folder also became the current one
}

TEST_F(ConvertDialog, FailuresAndWarningsGetOneBoxEachAndTheOthersStillConvert) {
  const std::string folder = old_files("old", {"good.bdl", "same", "bad.bdl", "resource.bdl"});
  dir.write("old/bad.bdl", "! nothing but a comment\r\n");
  std::string resource = dir.read("old/resource.bdl");
  // Changing the last N to Y makes the file ask for specified populations. That gives one box for
  // the cause and one naming the file.
  resource.replace(resource.rfind("N\r\n"), 3, "Y\r\n");
  dir.write("old/resource.bdl", resource);
  // The 33 characters replaced are exactly the searched text, which changes gene 1 to three
  // alleles with six values, and that raises the multiple-alleles warning.
  std::string three = dir.read("old/good.bdl");
  three.replace(three.find("1 1 0.5 2 1\r\n1 1 0 0 10.0 8.0 6.0"), 33,
                "1 1 0.5 3 1\r\n1 1 0 0 1 2 3 4 5 6");
  dir.write("old/good.bdl", three);
  const char nul = '\0';
  // The selection order is resource, bad, same, good. Reversed, the order is good, same, bad,
  // resource, and the boxes follow that order. "same" has no dot, so its proposed name equals the
  // old one, and it is left untouched.
  kit.answer_file(folder + nul + "resource.bdl" + nul + "bad.bdl" + nul + "same" + nul + "good.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();
  EXPECT_EQ(box_texts(), (std::vector<std::string>{
                             "Warning: Multiple alleles require further adjustment\r"
                             "to *.BDL file (population parameters)",
                             "Cannot convert same file: the new name is the old name",
                             "Cannot convert bad.bdl file",
                             "Cannot convert specified populations",
                             "Cannot convert resource.bdl file",
                             "Conversion Process Completed"}));
  EXPECT_EQ(dir.read("old/same"), dir.read(testsupport::fixture("convert/old.bdl")));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "old/goodv2_2_04.bdl"));
}

// Even with nothing selected, Ok still reports completion after the box for the cancelled
// selection.
TEST_F(ConvertDialog, CancelledSelectionChangesNothingAndOkConvertsNothing) {
  kit.answer_file(std::nullopt);
  kit.push_button(kOldFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_FALSE(k.tab_enabled(kNewFilesPage));
    EXPECT_EQ(k.text_of(kOldFilesPage, kOldFileList), "");
  });
  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();
  ASSERT_EQ(kit.boxes().size(), 2u);
  EXPECT_EQ(kit.boxes()[0].text, "Cannot open file");
  EXPECT_EQ(kit.boxes()[0].title, "BRINDLE Engine Input File Error");
  EXPECT_EQ(kit.boxes()[1].text, "Conversion Process Completed");
}

TEST_F(ConvertDialog, OkInALaterDialogConvertsTheLastSelectionAgainAndABrowseStartsAnew) {
  const std::string folder = old_files("old", {"a.bdl", "b.bdl"});
  kit.answer_file(folder + "/a.bdl");
  kit.push_button(kOldFilesBrowse);
  // Cancel doesn't clear the converter state, so the next dialog's Ok converts a.bdl without a new
  // browse.
  kit.push_button(kCancel);
  ENGINE_CONVERTDIALOG();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "old/av2_2_04.bdl"));

  kit.push_button(kOk);
  ENGINE_CONVERTDIALOG();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "old/av2_2_04.bdl"));

  // A new dialog's list is empty: its Browse starts a new list.
  kit.answer_file(folder + "/b.bdl");
  kit.push_button(kOldFilesBrowse);
  kit.push_action([](winkit::FakeKit& k) {
    EXPECT_EQ(k.text_of(kOldFilesPage, kOldFileList), "b.bdl\r\n");
  });
  // Closing converts nothing. The state now holds only b.bdl, because a browse in a new dialog
  // replaces the old list instead of adding to it.
  kit.push_close();
  ENGINE_CONVERTDIALOG();
  EXPECT_EQ(converter_state().OldFiles.size(), 1u);
  EXPECT_TRUE(kit.script_done());
}

}  // namespace
