#pragma once
// The file tables of an application module: its input file names, its output files and its
// random seeds. One instance per process, reached through file_tables().

#include <cstdint>
#include <string>

#include "Bounded.h"

namespace brlib {

// Width of every name and extension field of the tables.
inline constexpr int kFileNameLength = 30;

// Kinds of the name lines of a settings file.
enum class InputKind : std::int32_t {
  GESystemFile = 1,
  PopulationFile = 2,
  ModuleInputFile = 3,
};

// Every name and extension is kept blank-padded to 30 characters (a name read from a settings
// file is its line's first 30 characters); callers join them with trailing blanks removed
// (trim_name).
struct FileTables {
  FileTables();

  std::int32_t RunSeed = 0;      // 0 = no seed set in this process
  std::int32_t EffectsSeed = 0;  // seed of the random-effects stream

  // Input file table.
  std::int32_t NumInputKinds = 3;
  Array1<std::int32_t> InputKinds;                // (1:10): 1, 2, 3, then 0
  Array1<std::string> GESystemFileNames;          // (1:count of kind 1), made by BRLIB_FILEMANAGEMENT
  Array1<std::string> PopulationFileNames;        // (1:count of kind 2)
  Array1<std::string> ModuleInputFileNames;       // (1:count of kind 3)
  Array1<std::int32_t> InputUnits;                // (1:9): 20 + position

  // Output file table.
  std::int32_t NumOutputFiles = 2;
  std::string OutputBaseName;                     // 30 blanks
  Array1<std::string> OutputExtensions;           // (0:20): ".deb", ".sum", ".zmo", then blank
  Array1<std::int32_t> OutputAccess;              // (0:20): 0, 1, 1, then 0; index into AccessWords
  Array1<std::int32_t> OutputUnits;               // (0:20): 30 + entry
};

// The process's one instance.
FileTables& file_tables();

// Puts the tables back to the values the program starts with (frees the name lists).
void reset_file_tables();

// Frees the three name lists (close-down of the application module).
void release_file_names();

// A name or extension with its trailing blanks removed.
std::string trim_name(const std::string& text);

}  // namespace brlib
