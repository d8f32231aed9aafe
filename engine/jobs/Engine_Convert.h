#pragma once
// The converter of engine input files of the older layout: seven section translators reading the
// old file on unit 21 and writing the current layout on unit 31, and the conversion of one file.

#include <functional>
#include <string>

namespace engine {

// The general counts that the general translator reads for the others.
struct GeneralCounts {
  int models = 0;
  int seed = 0;
  int genes = 0;
  int environments = 0;
  int traits = 0;
};

// What a conversion tells its caller besides its status: the warnings the dialog shows in a
// message box, and whether something of the old file could not be carried over.
struct ConvertNotes {
  std::function<void(const std::string& text)> warn;
  bool lost = false;
};

// Title of the converter's message boxes.
inline constexpr const char* kConvertTitle = "BRINDLE Convert File";

// Each translator leaves status 0, or not 0 at its first failing read (it then returns at once,
// what was written so far staying in the new file).
void ENGINE_CONVERTGENERAL(int& status, GeneralCounts& counts);
void ENGINE_CONVERTENVIRONMENTS(int& status, const GeneralCounts& counts);
void ENGINE_CONVERTTRAITS(int& status, const GeneralCounts& counts);
void ENGINE_CONVERTGENES(int& status, const GeneralCounts& counts, int& num_networks,
                         ConvertNotes& notes);
void ENGINE_CONVERTNETWORKS(int& status, const GeneralCounts& counts, int num_networks);
void ENGINE_CONVERTPOPULATIONS(int& status, const GeneralCounts& counts, ConvertNotes& notes);
void ENGINE_CONVERTDIAGNOSTICS();

// Converts the old file into the new one (created or overwritten). Status 0 when every section
// was converted and nothing was lost; not 0 when a file could not be opened, the two paths name
// one file, a read failed, or part of the old file could not be carried over.
void ENGINE_CONVERTFILE(const std::string& old_path, const std::string& new_path, int& status,
                        ConvertNotes& notes);

}  // namespace engine
