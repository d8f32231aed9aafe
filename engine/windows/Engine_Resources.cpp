/*
 * Builds the engine's dialog and menu resources: the main dialog, the batch dialog, and the
 * converter dialog, whose tab control shows two more dialogs as its pages. Each field comes from
 * one helper that fills in its id, kind, caption, position, size and enabled flag. Flags beyond
 * these, such as checked, read-only or tab pages, are set afterwards on the returned field. The
 * table is built on the first call to engine_resources and kept for later calls.
 */
#include "Engine_Resources.h"

#include <vector>

namespace engine {

namespace {

using winkit::DialogResource;
using winkit::FieldKind;
using winkit::FieldResource;

// Any FieldResource member not set here keeps its default value. Fields are enabled unless the
// caller passes false.
FieldResource field(int id, FieldKind kind, const char* caption, int x, int y, int w, int h,
                bool enabled = true) {
  FieldResource f;
  f.id = id;
  f.kind = kind;
  f.caption = caption;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  f.enabled = enabled;
  return f;
}

std::vector<DialogResource> dialogs() {
  std::vector<DialogResource> out;

  // Create New and Load Existing start disabled. Back and Forward are enabled, but ENGINE_MAIN
  // acts only on kConvertButton, kBatchButton and kCancel.
  out.push_back({kMainDialog, "Brindle Engine", 380, 256,
                 {field(kTitlePicture, FieldKind::Picture, "", 7, 7, 276, 224),
                  field(1004, FieldKind::GroupBox, "Engine Job Type (*.BDL)", 287, 7, 89, 98),
                  field(1068, FieldKind::DefaultPushButton, "Create &New", 291, 22, 81, 14, false),
                  field(1003, FieldKind::DefaultPushButton, "&Load Existing", 291, 40, 81, 14,
                        false),
                  field(kConvertButton, FieldKind::PushButton, "&Convert old *.BDL", 291, 58, 81,
                        14),
                  field(kBatchButton, FieldKind::PushButton, "Run &Batch Job", 291, 76, 81, 14),
                  field(1063, FieldKind::PushButton, "<< &Back", 7, 236, 60, 14),
                  field(1064, FieldKind::PushButton, "&Forward >>", 71, 236, 60, 14),
                  field(kCancel, FieldKind::PushButton, "E&xit", 313, 236, 60, 14)}});

  // The individual-files choice starts checked. To match it, the batch file name and its Browse
  // start disabled, while the file list and its Browse start enabled.
  FieldResource input_files = field(kInputFilesRadio, FieldKind::RadioButton,
                                "Individual BRINDLE files (*.bdl)", 14, 54, 160, 10);
  input_files.checked = true;
  out.push_back({kBatchDialog, "Brindle Engine Batch Job", 260, 190,
                 {field(1004, FieldKind::GroupBox, "Batch Job File Type", 7, 7, 246, 152),
                  field(kBatchFileRadio, FieldKind::RadioButton, "BRINDLE Batch File (*.wbl)", 14,
                        20, 160, 10),
                  field(kBatchFileName, FieldKind::LineEdit, "", 14, 33, 180, 13, false),
                  field(kBatchFileBrowse, FieldKind::PushButton, "&Browse", 200, 32, 46, 14,
                        false),
                  input_files,
                  field(kInputFileList, FieldKind::MultiLineEdit, "", 14, 67, 180, 84),
                  field(kInputFilesBrowse, FieldKind::PushButton, "&Browse", 200, 67, 46, 14),
                  field(kRunButton, FieldKind::DefaultPushButton, "&Run", 146, 168, 50, 14),
                  field(kCancel, FieldKind::PushButton, "Cancel", 203, 168, 50, 14)}});

  // The pages are named by dialog id, and both are defined below. They are 246 wide, the same as
  // the tab control.
  FieldResource tabs = field(kConvertTabs, FieldKind::TabControl, "", 7, 7, 246, 136);
  tabs.pages = {kOldFilesPage, kNewFilesPage};
  out.push_back({kConvertDialog, "Convert Old *.BDL Templates", 260, 170,
                 {tabs, field(kOk, FieldKind::DefaultPushButton, "OK", 146, 150, 50, 14),
                  field(kCancel, FieldKind::PushButton, "Cancel", 203, 150, 50, 14)}});

  // The list starts disabled, so it is filled through its Browse button, not by typing.
  FieldResource old_list = field(kOldFileList, FieldKind::MultiLineEdit, "", 7, 18, 160, 96, false);
  out.push_back({kOldFilesPage, "Old *.BDL files", 246, 122,
                 {field(1033, FieldKind::Label, "Add old *.BDL files:", 7, 7, 150, 9), old_list,
                  field(kOldFilesBrowse, FieldKind::PushButton, "&Browse", 172, 18, 66, 14)}});

  // The proposed names are shown, not edited: the conversion takes the proposed list.
  FieldResource new_list = field(kNewNameList, FieldKind::MultiLineEdit, "", 7, 18, 160, 96);
  new_list.read_only = true;
  // The second Browse (1012) starts disabled. Only Change Directory is live on this page.
  out.push_back({kNewFilesPage, "New *.BDL files", 246, 122,
                 {field(1033, FieldKind::Label, "New *.BDL filesnames:", 7, 7, 150, 9), new_list,
                  field(kChangeDirectory, FieldKind::PushButton, "&Change Directory", 172, 18, 66,
                        14),
                  field(1012, FieldKind::PushButton, "&Browse", 172, 36, 66, 14, false)}});
  return out;
}

}  // namespace

// Both vectors are function-local statics, so dialogs() runs once, on the first call. Each call
// after that returns a table made from the same vectors.
winkit::ResourceTable engine_resources() {
  static const std::vector<DialogResource> table = dialogs();
  // One menu, kRootMenu, with a blank caption and a single item, 40001, labelled "&Run".
  static const std::vector<winkit::MenuResource> menus = {{kRootMenu, "", {{40001, "&Run"}}}};
  return {table, menus};
}

}  // namespace engine
