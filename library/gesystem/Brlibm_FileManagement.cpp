/*
 * Keeps one process-wide set of file tables, fills them from an application module's settings file
 * and opens the files they name. file_tables hands out a single static instance built with default
 * kinds, units, extensions and access codes. A caller sets NumInputKinds, InputKinds,
 * NumOutputFiles and related entries before BRLIB_FILEMANAGEMENT, which checks them, reads one
 * name line per input position, then the output base name. It then opens each output file as base
 * plus extension, closes the settings file and sets the module random seed. reset_file_tables
 * brings back the defaults and release_file_names frees the three name lists.
 */
#include "Brlibm_FileManagement.h"

#include <string>

#include "Brlibm_NextInput.h"
#include "Brlibm_SetAMRandomSeed.h"
#include "Text.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

FileTables::FileTables() {
  // Positions 1 to 3 default to kinds 1, 2 and 3; positions 4 to 10 start as 0, which the size
  // count below ignores.
  InputKinds.make(1, 10, 0);
  InputKinds(1) = 1;
  InputKinds(2) = 2;
  InputKinds(3) = 3;
  InputUnits.make(1, 9);
  // Input units run 21 to 29, so they never collide with the settings file on unit 20.
  for (int p = 1; p <= 9; ++p) InputUnits(p) = 20 + p;
  OutputBaseName = blanks(kFileNameLength);
  OutputExtensions.make(0, 20, blanks(kFileNameLength));
  // Only extensions 0 to 2 get defaults; any other output file opened with a blank extension is
  // named by the base alone.
  OutputExtensions(0) = fit(".deb", kFileNameLength);
  OutputExtensions(1) = fit(".sum", kFileNameLength);
  OutputExtensions(2) = fit(".zmo", kFileNameLength);
  OutputAccess.make(0, 20, 0);
  OutputAccess(1) = 1;
  OutputAccess(2) = 1;
  OutputUnits.make(0, 20);
  // Output file i goes to unit 30 + i, e.g. output 2 to unit 32.
  for (int i = 0; i <= 20; ++i) OutputUnits(i) = 30 + i;
}

FileTables& file_tables() {
  static FileTables tables;
  return tables;
}

// Assigning a fresh default object also drops any name lists already made.
void reset_file_tables() { file_tables() = FileTables(); }

void release_file_names() {
  FileTables& t = file_tables();
  t.GESystemFileNames.release();
  t.PopulationFileNames.release();
  t.ModuleInputFileNames.release();
}

std::string trim_name(const std::string& text) { return std::string(trim_right(text)); }

namespace {

constexpr int kSettingsUnit = 20;
constexpr int kMaxInputKinds = 10;
constexpr int kMaxOutputFiles = 20;

// OutputAccess codes: "sequential" writes a file again from its start, "append" after its content.
enum class OutputAccessCode : std::int32_t { Sequential = 0, Append = 1 };

rt::Access access_of(std::int32_t code) {
  switch (OutputAccessCode(code)) {
    case OutputAccessCode::Sequential: return rt::Access::Sequential;
    case OutputAccessCode::Append: return rt::Access::Append;
  }
  // Reached only for codes outside 0 and 1, which check_caller_settings already rejects for every
  // file that gets opened.
  return rt::Access::Sequential;
}

// The tables as the caller must leave them before the call; anything else would index outside
// them, so it ends the program here.
void check_caller_settings(const FileTables& t) {
  if (t.NumInputKinds < 0 || t.NumInputKinds > kMaxInputKinds)
    rt::stop("File management: NumInputKinds = " + std::to_string(t.NumInputKinds) +
             " lies outside 0 to 10.");
  for (int p = 1; p <= t.NumInputKinds; ++p) {
    const std::int32_t k = t.InputKinds(p);
    if (k < 1 || k > 3)
      rt::stop("File management: InputKinds(" + std::to_string(p) + ") = " + std::to_string(k) +
               " is not 1, 2 or 3.");
    // Input units exist only for positions 1 to 9, so a module input file at position 10 is
    // stopped here.
    if (InputKind(k) == InputKind::ModuleInputFile && p > t.InputUnits.upper())
      rt::stop("File management: a module input file at InputKinds position " + std::to_string(p) +
               " has no input unit.");
  }
  if (t.NumOutputFiles < 0 || t.NumOutputFiles > kMaxOutputFiles)
    rt::stop("File management: NumOutputFiles = " + std::to_string(t.NumOutputFiles) +
             " lies outside 0 to 20.");
  for (int i = 1; i <= t.NumOutputFiles; ++i) {
    if (t.OutputAccess(i) < 0 || t.OutputAccess(i) > 1)
      rt::stop("File management: OutputAccess(" + std::to_string(i) + ") = " +
               std::to_string(t.OutputAccess(i)) + " is not 0 or 1.");
  }
}

// The next line of the settings file as a 30-character name. A name running past its field
// would be cut to another file's name silently, so that ends the program instead.
std::string read_name_line(rt::Unit& settings) {
  const std::string& record = settings.next_record();
  // Characters past the field only count when they are not blanks, so trailing padding is
  // accepted.
  if (record.size() > std::size_t(kFileNameLength) &&
      record.find_first_not_of(' ', std::size_t(kFileNameLength)) != std::string::npos)
    settings.read_error(settings.line(), "the name is longer than " + std::to_string(kFileNameLength) +
                                             " characters");
  return fit(record, kFileNameLength);
}

}  // namespace

void BRLIB_FILEMANAGEMENT(const std::string& name, std::optional<std::int32_t> flag) {
  FileTables& t = file_tables();
  check_caller_settings(t);
  rt::Unit& settings = rt::open(kSettingsUnit, std::string(trim_right(name)), rt::Status::Old);

  // List sizes count all ten kinds, also those beyond NumInputKinds.
  int count[4] = {0, 0, 0, 0};
  // Counting all ten positions can make a list longer than the names actually read; the extra
  // entries stay blank.
  for (int p = 1; p <= kMaxInputKinds; ++p) {
    const std::int32_t k = t.InputKinds(p);
    if (k >= 1 && k <= 3) ++count[k];
  }
  t.GESystemFileNames.make(1, count[1], blanks(kFileNameLength));
  t.PopulationFileNames.make(1, count[2], blanks(kFileNameLength));
  t.ModuleInputFileNames.make(1, count[3], blanks(kFileNameLength));

  BRLIB_NEXTINPUT(kSettingsUnit);
  int read[4] = {0, 0, 0, 0};
  for (int p = 1; p <= t.NumInputKinds; ++p) {
    const std::int32_t k = t.InputKinds(p);
    const std::string text = read_name_line(settings);
    // read[k] is the running count of kind k, giving each name its 1-based list index; kinds 1, 3,
    // 3 put the second module file into ModuleInputFileNames(2).
    ++read[k];
    switch (InputKind(k)) {
      case InputKind::GESystemFile:
        t.GESystemFileNames(read[k]) = text;
        break;
      case InputKind::PopulationFile:
        t.PopulationFileNames(read[k]) = text;
        break;
      case InputKind::ModuleInputFile:
        t.ModuleInputFileNames(read[k]) = text;
        // The file opens on the unit of its position p, not of its index within the list.
        if (!rt::try_open(t.InputUnits(p), trim_name(text), rt::Status::Old))
          rt::stop("App Module Input file (*.ZMP) does not exist!");
        break;
    }
  }

  BRLIB_NEXTINPUT(kSettingsUnit);
  t.OutputBaseName = read_name_line(settings);

  // Any flag value, including 0, skips opening the output files.
  if (!flag) {
    const std::string base = trim_name(t.OutputBaseName);
    for (int i = 1; i <= t.NumOutputFiles; ++i) {
      // With base "run1", output 1 opens "run1.sum" on unit 31.
      rt::open(t.OutputUnits(i), base + trim_name(t.OutputExtensions(i)), rt::Status::Unknown,
               access_of(t.OutputAccess(i)));
    }
  }

  rt::close(kSettingsUnit, rt::Disposition::Keep);
  BRLIB_SETAMRANDOMSEED();
}

}  // namespace brlib
