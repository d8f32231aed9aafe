#include "Tallis_ReadMIO.h"

#include "Brlibm_FileManagement.h"
#include "Brlibm_SetAMRandomSeed.h"
#include "FileTables.h"
#include "TallisFiles.h"
#include "Text.h"

namespace tallis {

namespace {
// Extensions of output entries 1..17.
constexpr const char* kExtensions[kNumResultFiles] = {
    ".fit", ".fre", ".fix", ".ham", ".var", ".res", ".cro", ".his", ".rog",
    ".err", ".coe", ".pou", ".13",  ".14",  ".15",  ".16",  ".pox"};

// Every simulation starts its run random stream here, whatever seed the file management chose.
constexpr std::int32_t kRunSeed = 9999;

// OutputAccess value of sequential writing.
constexpr std::int32_t kSequentialAccess = 0;
}  // namespace

void TALLIS_READMIO(const std::string& name) {
  brlib::FileTables& t = brlib::file_tables();
  t.NumOutputFiles = kNumResultFiles;
  for (int e = 1; e <= kNumResultFiles; ++e) {
    t.OutputExtensions(e) = brlib::fit(kExtensions[e - 1], brlib::kFileNameLength);
    t.OutputAccess(e) = kSequentialAccess;
  }
  t.NumInputKinds = 3;
  t.InputKinds.fill(0);
  t.InputKinds(1) = static_cast<std::int32_t>(brlib::InputKind::GESystemFile);
  t.InputKinds(2) = static_cast<std::int32_t>(brlib::InputKind::PopulationFile);
  t.InputKinds(3) = static_cast<std::int32_t>(brlib::InputKind::ModuleInputFile);

  brlib::BRLIB_FILEMANAGEMENT(name);
  brlib::BRLIB_SETAMRANDOMSEED(kRunSeed);
}

}  // namespace tallis
