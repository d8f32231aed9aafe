/*
 * Runs the modeless batch dialog and turns its choice into the batch that the job driver runs.
 * ENGINE_BATCHDIALOG loops on window messages: the radio buttons switch the mode and the enabled
 * fields, Browse calls ENGINE_BROWSEJOBFILES, and Run either writes temp.wbl through
 * ENGINE_WRITETEMPBATCH or takes the chosen batch file. Once the mode is ready, Run hides the
 * dialog and calls ENGINE_RUNJOBS. Browse records the selection folder and each listed name in the
 * shared BatchDialogState, and write_batch_lines later reads it to give each relative name its
 * folder.
 */
#include "Engine_BatchDialog.h"

#include <filesystem>
#include <system_error>

#include "Engine_Jobs.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace engine {

namespace {

constexpr const char* kTempBatch = "temp.wbl";
constexpr const char* kCannotOpen = "Cannot open file";

void set_mode_fields(winkit::Kit& kit, int mode) {
  // The batch-file name and its Browse are enabled only in batch-file mode; the input list and its
  // Browse are enabled only in the other mode.
  const bool batch_file = mode == kModeBatchFile;
  kit.set_field_state(kBatchFileName, batch_file);
  kit.set_field_state(kBatchFileBrowse, batch_file);
  kit.set_field_state(kInputFileList, !batch_file);
  kit.set_field_state(kInputFilesBrowse, !batch_file);
}

std::string trim_right(std::string s) {
  // Trailing spaces, tabs and line ends go; an all-blank string becomes empty.
  const std::size_t end = s.find_last_not_of(" \t\r\n");
  s.resize(end == std::string::npos ? 0 : end + 1);
  return s;
}

// One line per listed name: a relative name joined to its folder.
void write_batch_lines(rt::Unit& out, const std::vector<std::string>& lines, const BatchDialogState& state) {
  // used marks entries already matched, so a name listed twice takes its two folders in listing
  // order.
  std::vector<bool> used(state.Listed.size(), false);
  for (const std::string& line : lines) {
    const std::string name = trim_right(line);
    // Blank lines and absolute names are written as they stand, untrimmed.
    std::string path = line;
    if (!name.empty() && !is_absolute_path(name)) {
      // A listed name keeps the folder it was selected from; a typed one takes the last.
      std::string folder = state.InputDirectory;
      for (std::size_t i = 0; i < state.Listed.size(); ++i) {
        if (!used[i] && state.Listed[i].Name == name) {
          used[i] = true;
          folder = state.Listed[i].Folder;
          break;
        }
      }
      path = join_path(folder, name);
    }
    out.write_line(path);
  }
}

}  // namespace

BatchDialogState& batch_dialog_state() {
  static BatchDialogState state;
  return state;
}

void reset_batch_dialog_state() { batch_dialog_state() = BatchDialogState{}; }

void ENGINE_BATCHDIALOG() {
  winkit::Kit& kit = window_kit();
  kit.load_dialog(kBatchDialog);
  kit.show_dialog(winkit::kShowModeless);
  kit.enable_message(winkit::MessageKind::FieldChanged);
  // The dialog opens with an empty list: names listed in an earlier opening are gone.
  batch_dialog_state().Listed.clear();
  int mode = kModeInputFiles;
  // Each mode's own readiness, so that Run never runs what another mode chose.
  bool ready[3] = {false, false, false};
  bool leave = false;
  while (!leave) {
    const winkit::Message m = kit.wait_message();
    switch (m.kind) {
      case winkit::MessageKind::FieldChanged:
        if (m.value2 == kBatchFileRadio || m.value2 == kInputFilesRadio) {
          mode = m.value2 == kBatchFileRadio ? kModeBatchFile : kModeInputFiles;
          set_mode_fields(kit, mode);
        }
        break;
      case winkit::MessageKind::PushButton:
        if (m.value1 == kCancel) {
          leave = true;
        } else if (m.value1 == kBatchFileBrowse || m.value1 == kInputFilesBrowse) {
          // Browse sets the ready flag of the current mode only.
          ENGINE_BROWSEJOBFILES(mode, ready[mode]);
        } else if (m.value1 == kRunButton) {
          if (mode == kModeInputFiles) {
            // In input-files mode every Run writes temp.wbl again, and that write sets the ready
            // flag.
            ENGINE_WRITETEMPBATCH(ready[mode]);
          } else if (ready[mode]) {
            // Batch-file mode is ready only after a successful Browse.
            batch_selection() = {batch_dialog_state().UserBatchFile, BatchKind::UserBatch};
          }
          if (ready[mode]) {
            kit.hide_dialog();
            ENGINE_RUNJOBS();
            leave = true;
          }
        }
        break;
      case winkit::MessageKind::CloseRequest:
        leave = true;
        break;
      default:
        break;
    }
  }
  kit.select_dialog(kBatchDialog);
  kit.unload_dialog();
}

void ENGINE_BROWSEJOBFILES(int batch_mode, bool& ready) {
  winkit::Kit& kit = window_kit();
  BatchDialogState& state = batch_dialog_state();
  // Ready starts as true and becomes false only when the selector returns nothing.
  ready = true;
  if (batch_mode == kModeBatchFile) {
    const auto chosen = kit.select_file("BRINDLE batch files|*.wbl|", winkit::kSelectPromptCreate,
                                        state.UserBatchFile, "Load BRINDLE Batch File");
    if (!chosen) {
      kit.message_box(kCannotOpen, "BRINDLE Batch File Error");
      ready = false;
      return;
    }
    state.UserBatchFile = *chosen;
    kit.set_field_text(kBatchFileName, base_name(*chosen));
    return;
  }
  const auto chosen = kit.select_file(
      "BRINDLE engine input files|*.bdl|",
      winkit::kSelectPromptCreate | winkit::kSelectMultiple | winkit::kSelectExistingOnly, "",
      "Load BRINDLE Engine Input Files (*.BDL)");
  if (!chosen) {
    kit.message_box(kCannotOpen, "BRINDLE Engine Input File Error");
    ready = false;
    return;
  }
  const FileSelection selection = parse_selection(*chosen);
  state.InputDirectory = selection.folder;
  // New names are appended to whatever the list field already holds, typed text included.
  std::string list = kit.field_text(kInputFileList);
  for (const std::string& name : selection.names) {
    list += name + "\r\n";
    state.Listed.push_back({name, selection.folder});
  }
  // Only trailing spaces are trimmed here; the last name keeps its line end.
  const std::size_t end = list.find_last_not_of(' ');
  list.resize(end == std::string::npos ? 0 : end + 1);
  kit.set_field_text(kInputFileList, list);
}

void ENGINE_WRITETEMPBATCH(bool& ready) {
  winkit::Kit& kit = window_kit();
  BatchDialogState& state = batch_dialog_state();
  // The jobs write their output files under relative names: they go to this folder.
  if (!state.InputDirectory.empty()) kit.change_directory(state.InputDirectory);
  // An existing temp.wbl is replaced.
  if (!rt::try_open(kBatchUnit, kTempBatch, rt::Status::Replace)) {
    kit.message_box(kCannotOpen, "BRINDLE Batch File Error");
    ready = false;
    return;
  }
  ready = true;
  // The selection is set before the lines are written; if writing fails, ready is cleared so Run
  // does not use it.
  batch_selection() = {kTempBatch, BatchKind::TempBatch};
  // Blank lines at the end of the field are trimmed before it is split into lines.
  const std::vector<std::string> lines = field_lines(trim_right(kit.field_text(kInputFileList)));
  try {
    write_batch_lines(rt::unit(kBatchUnit), lines, state);
    rt::close(kBatchUnit);
  } catch (const rt::Fatal& e) {
    // A batch file that did not reach the disk whole runs nothing: it goes, open or closed.
    rt::close(kBatchUnit, rt::Disposition::Delete);
    std::error_code ignored;
    // Errors from the removal are ignored.
    std::filesystem::remove(kTempBatch, ignored);
    kit.message_box(e.what(), "BRINDLE Batch File Error");
    ready = false;
  }
}

}  // namespace engine
