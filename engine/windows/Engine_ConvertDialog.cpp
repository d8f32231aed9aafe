/*
 * Runs the modeless dialog that converts older engine input files into new ones. Browse adds the
 * old files, with their folders, to ConverterState, proposes each new name by putting the version
 * mark before its extension, and enables the new-files page. Change Directory picks the output
 * folder. OK unloads the dialog and converts each old file to the name in the same position,
 * placed in the output folder. ConverterState outlives the dialog, and only reset_converter_state
 * empties it.
 */
#include "Engine_ConvertDialog.h"

#include <filesystem>

#include "Engine_Convert.h"
#include "Engine_Resources.h"
#include "Engine_Windows.h"

namespace engine {

namespace {

std::string as_field_text(const std::vector<std::string>& names) {
  std::string text;
  // Each name ends with CRLF, the last one included.
  for (const std::string& n : names) text += n + "\r\n";
  return text;
}

// The name with the version mark before its last dot; a name without a dot is kept.
std::string proposed_name(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name;
  // Only the last dot counts: with a mark M, "a.b.bdl" becomes "a.bM.bdl".
  return name.substr(0, dot) + kVersionMark + name.substr(dot);
}

bool same_file(const std::string& a, const std::string& b) {
  // Equal strings count as one file; otherwise the filesystem decides, and any error, such as a
  // new file that does not exist yet, counts as different.
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

ConverterState& converter_state() {
  static ConverterState state;
  return state;
}

void reset_converter_state() { converter_state() = ConverterState{}; }

void ENGINE_CONVERTDIALOG() {
  winkit::Kit& kit = window_kit();
  kit.load_dialog(kConvertDialog);
  // The new-files page stays disabled until a Browse succeeds.
  kit.set_tab_state(kConvertTabs, kNewFilesPage, false);
  kit.show_dialog(winkit::kShowModeless);
  kit.enable_message(winkit::MessageKind::FieldChanged);
  while (true) {
    const winkit::Message m = kit.wait_message();
    if (m.kind == winkit::MessageKind::CloseRequest ||
        (m.kind == winkit::MessageKind::PushButton && m.value1 == kCancel)) {
      kit.select_dialog(kConvertDialog);
      kit.unload_dialog();
      return;
    }
    // Only button presses act; field changes are ignored.
    if (m.kind != winkit::MessageKind::PushButton) continue;
    if (m.value1 == kOk) {
      kit.select_dialog(kConvertDialog);
      kit.unload_dialog();
      ENGINE_CONVERTLIST();
      return;
    }
    if (m.value1 == kChangeDirectory) {
      // A cancelled selector keeps the folder that was chosen before.
      const auto folder = kit.select_directory(72, "Directory for the new *.BDL files");
      if (folder) converter_state().NewDirectory = *folder;
    } else if (m.value1 == kOldFilesBrowse) {
      ENGINE_BROWSEOLDFILES();
    }
  }
}

void ENGINE_BROWSEOLDFILES() {
  winkit::Kit& kit = window_kit();
  ConverterState& state = converter_state();
  const auto chosen =
      kit.select_file("BRINDLE engine input files|*.bdl|",
                      winkit::kSelectPromptCreate | winkit::kSelectMultiple, "",
                      "Load Old BRINDLE Engine Input Files");
  if (!chosen) {
    kit.message_box("Cannot open file", "BRINDLE Engine Input File Error");
    return;
  }
  const FileSelection selection = parse_selection(*chosen);
  // A selection that names a folder also becomes the output folder, replacing one chosen before.
  if (!selection.folder.empty()) state.NewDirectory = selection.folder;

  kit.select_dialog(kOldFilesPage);
  // A fresh dialog shows an empty list: its first Browse starts a new one.
  if (kit.field_text(kOldFileList).empty()) state.OldFiles.clear();
  for (const std::string& name : selection.names) state.OldFiles.push_back({name, selection.folder});
  std::vector<std::string> names;
  for (const auto& f : state.OldFiles) names.push_back(f.Name);
  kit.set_field_text(kOldFileList, as_field_text(names));

  ENGINE_PROPOSENEWNAMES();
  kit.select_dialog(kConvertDialog);
  kit.set_tab_state(kConvertTabs, kNewFilesPage, true);
}

void ENGINE_PROPOSENEWNAMES() {
  winkit::Kit& kit = window_kit();
  ConverterState& state = converter_state();
  state.NewNames.clear();
  for (const auto& f : state.OldFiles) state.NewNames.push_back(proposed_name(f.Name));
  kit.select_dialog(kNewFilesPage);
  kit.set_field_text(kNewNameList, as_field_text(state.NewNames));
}

void ENGINE_CONVERTLIST() {
  winkit::Kit& kit = window_kit();
  const ConverterState& state = converter_state();
  // Pairs stop at the end of the shorter list.
  for (std::size_t i = 0; i < state.OldFiles.size() && i < state.NewNames.size(); ++i) {
    const std::string& shown = state.OldFiles[i].Name;
    const std::string old_path = join_path(state.OldFiles[i].Folder, shown);
    const std::string new_path = join_path(state.NewDirectory, state.NewNames[i]);
    // A conversion that would overwrite its own input is skipped with a message.
    if (same_file(old_path, new_path)) {
      kit.message_box("Cannot convert " + shown + " file: the new name is the old name",
                      kConvertTitle);
      continue;
    }
    ConvertNotes notes;
    // Converter warnings are shown as message boxes while the conversion runs.
    notes.warn = [&kit](const std::string& text) { kit.message_box(text, kConvertTitle); };
    int status = 0;
    ENGINE_CONVERTFILE(old_path, new_path, status, notes);
    // A nonzero status reports that file, and the loop goes on with the next one.
    if (status != 0) kit.message_box("Cannot convert " + shown + " file", kConvertTitle);
  }
  kit.message_box("Conversion Process Completed", kConvertTitle);
}

}  // namespace engine
