#pragma once
// The batch dialog: the user picks a batch file (*.wbl) or a list of engine input files (*.bdl),
// and Run hands the batch to the job driver.

#include <string>
#include <vector>

namespace engine {

// Batch modes: run a chosen batch file, or the listed input files.
inline constexpr int kModeBatchFile = 1;
inline constexpr int kModeInputFiles = 2;

// Module state kept for the life of the program.
struct BatchDialogState {
  // The folder of the last input-file selection (blank when it named no folder).
  std::string InputDirectory;
  // The batch file chosen in mode 1.
  std::string UserBatchFile;
  // Every name a selection listed, with its own folder, in listing order.
  struct ListedName {
    std::string Name;
    std::string Folder;
  };
  std::vector<ListedName> Listed;
};
BatchDialogState& batch_dialog_state();
// Back to the state of a program start.
void reset_batch_dialog_state();

// Runs the dialog until it is left.
void ENGINE_BATCHDIALOG();
// The two Browse buttons: ready becomes true after a successful selection of the mode.
void ENGINE_BROWSEJOBFILES(int batch_mode, bool& ready);
// Writes temp.wbl from the list and makes it the batch to run.
void ENGINE_WRITETEMPBATCH(bool& ready);

}  // namespace engine
