#pragma once
// The engine's dialogs and menu, keyed by the ids its windows use.

#include "winkit/Resources.h"

namespace engine {

// Dialogs.
inline constexpr int kMainDialog = 101;
inline constexpr int kBatchDialog = 102;
inline constexpr int kConvertDialog = 144;
inline constexpr int kNewFilesPage = 145;
inline constexpr int kOldFilesPage = 146;
inline constexpr int kRootMenu = 30001;

// Fields shared by several dialogs.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;  // "Cancel", and "E&xit" in the main dialog

// Main dialog.
inline constexpr int kTitlePicture = 1001;
inline constexpr int kConvertButton = 1002;
inline constexpr int kBatchButton = 1083;

// Batch dialog.
inline constexpr int kBatchFileRadio = 1006;
inline constexpr int kBatchFileName = 1008;
inline constexpr int kBatchFileBrowse = 1005;
inline constexpr int kInputFilesRadio = 1007;
inline constexpr int kInputFileList = 1009;
inline constexpr int kInputFilesBrowse = 1010;
inline constexpr int kRunButton = 1011;

// Converter dialog and its pages.
inline constexpr int kConvertTabs = 1088;
inline constexpr int kOldFileList = 1086;
inline constexpr int kOldFilesBrowse = 1085;
inline constexpr int kNewNameList = 1087;
inline constexpr int kChangeDirectory = 1084;

winkit::ResourceTable engine_resources();

}  // namespace engine
