#pragma once
// The converter dialog: the user picks old engine input files, sees the proposed new names,
// may choose another folder for them, and OK converts every pair.

#include <string>
#include <vector>

namespace engine {

// Module state kept for the life of the program: a new dialog starts with empty fields, but OK
// without a new Browse converts the last selection again.
struct ConverterState {
  struct OldFile {
    std::string Name;
    std::string Folder;  // the folder it was selected from
  };
  std::vector<OldFile> OldFiles;
  std::vector<std::string> NewNames;  // one per old file
  std::string NewDirectory;           // where the new files go (blank: the current folder)
};
ConverterState& converter_state();
void reset_converter_state();

// The mark inserted before the extension of a converted file's name.
inline constexpr const char* kVersionMark = "v2_2_04";

void ENGINE_CONVERTDIALOG();
void ENGINE_BROWSEOLDFILES();
void ENGINE_PROPOSENEWNAMES();
void ENGINE_CONVERTLIST();

}  // namespace engine
