/*
 * Turns numeric message codes into progress-window lines. engine_log_text builds codes 2 and 4
 * from the job table and looks every other code up in a fixed catalogue. It puts the indent in
 * front for codes 11 and above, except the warning, formats the item, cuts the line to the buffer
 * length and drops trailing blanks. ENGINE_LOG appends the text to the current sink only when it
 * is not empty. The current sink is the one given to set_progress_sink, or a built-in memory sink
 * when none is set. log_library_error writes a free-text message between a line end and the
 * processing-error line.
 */
#include "Engine_Log.h"

#include <cstdio>
#include <string>

#include "Engine_Jobs.h"
#include "Text.h"

namespace engine {

namespace {

// Longer lines are cut before trailing blanks go, so a 250-character line keeps its first 200
// characters.
constexpr std::size_t kLineBufferLength = 200;
constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kIndent = "\t\t";  // codes 11 and above start with it
// Its text begins with its own line end and three tabs, so the usual two-tab indent is not put in
// front.
constexpr int kWarningCode = 142;                // starts a fresh line of its own instead

// One catalogue entry: text before the item, whether the item is printed, text after it (the
// line end, where the entry has one). Codes 2 and 4 take their text from the job table.
struct Entry {
  // Looked up by value, so the entries need not be in code order, and codes left out of the
  // catalogue print nothing.
  int code;
  std::string_view before;
  bool item = false;
  // The default line end. An entry given kNoEnd leaves its line open so the next text appended
  // continues it, as the reading and processing codes 13 to 33 do.
  std::string_view after = "\r\n";
};

// Code 5 uses it with an empty text before, so its line is just the population number, left open.
constexpr std::string_view kNoEnd = "";

// The texts are the system's own, typos included. Codes 11 and above get the indent in front.
constexpr Entry kCatalogue[] = {
    {0, ""},
    {1, "Processing..."},
    {3, "\tJobs Summary..."},
    {5, "", true, kNoEnd},
    {11, "Reading G-E System filename..."},
    {12, "Reading E(NK) model details..."},
    {13, "Reading Environment type details...", false, kNoEnd},
    {14, "Reading Trait details...", false, kNoEnd},
    {15, "Reading Gene details...", false, kNoEnd},
    {16, "Reading Epistatic Network details...", false, kNoEnd},
    {17, "Verifying G-E system input parameters...", false, kNoEnd},
    {18, "Finalising G-E system parameters...", false, kNoEnd},
    {19, "Calculating Target Genotypes...", false, kNoEnd},
    {20, "Calculating Alleles of interest...", false, kNoEnd},
    {22, "Reading Population(s) details...", false, kNoEnd},
    {23, "No populations created!...", false, kNoEnd},
    {24, "Creating populations...", false, kNoEnd},
    {25, "Reading specified population...", false, kNoEnd},
    {26, "Calculating Error...", false, kNoEnd},
    {27, "Writing G-E system file (*.ges)...", false, kNoEnd},
    {28, "Writing Population file(s) (*.pop)...", false, kNoEnd},
    {29, "Writing Diagnostic file (*.dgn)...", false, kNoEnd},
    {30, "Closing down parameters...", false, kNoEnd},
    {31, "Finished!", false, kNoEnd},
    {32, "Reading Gene-To-Phenotype plugin details...", false, kNoEnd},
    {33, "Reading Diagnostic details...", false, kNoEnd},
    {100, "*****  Processing Error - Job Incomplete  *****"},
    {101, "* Cannot find *.BDL file!"},
    {102, "* Cannot read G-E System filename!"},
    {103, "* Cannot read the number of models!"},
    {104, "* Cannot read random seed!"},
    {105, "* Cannot read the number of genes!"},
    {106, "* Cannot read the number of environment!"},
    {107, "* Cannot read the number of traits!"},
    {108, "* Cannot read environment type ", true, " name\r\n"},
    {109, "* Cannot read environment type ", true, " number or frequency\r\n"},
    {110, "* Cannot read trait ", true, " number or name\r\n"},
    {111, "* Cannot read within error types for trait ", true},
    {112, "* Cannot read error for trait ", true},
    {113, "* Cannot read number/name/type for GP mapping plugin ", true},
    {117, "* Cannot read number for gene ", true},
    {118, "* Cannot read name for gene ", true},
    {119, "* Cannot read chromosome/recombination frequency for gene ", true},
    {120, "* Cannot read number of alleles for gene ", true},
    {121, "* Cannot read allele names for gene ", true},
    {122, "* Cannot read traits for gene ", true},
    {123, "* Cannot read which trait for gene ", true},
    {124, "* Cannot read which trait (after marker) for gene ", true},
    {125, "* Cannot read which epistatic network for gene ", true},
    {126, "* Cannot read which fitness type for gene ", true},
    {127, "* Cannot read which fitness type for gene ", true},
    {128, "* Cannot use m,a,d, parameters (multiple alleles) for gene ", true},
    {129, "* Cannot read m,a,d parameters for gene ", true},
    {130, "* Cannot read marker fitness type for gene ", true},
    {131, "* Cannot read marker value for gene ", true},
    {132, "* Cannot read which qtl marked for gene ", true},
    {133, "* Cannot read number/name/fitness type for epistatic network ", true},
    {134, "* Cannot read fitness for epistatic network ", true},
    {135, "* Heritability greater than 1.0 for trait ", true},
    {136, "* Incorrect recombination frequency for gene ", true},
    {137, "* Incorrect ordering of chromosomes - Gene ", true},
    {138, "* Incorrect number of alleles for gene ", true},
    {139, "* Incorrect trait for gene ", true},
    {140, "* Incorrect network for gene ", true},
    {141, "* Incorrect traits for pleotropic gene ", true},
    // Starts with a line end of its own instead of the indent, and leaves its line open.
    {142, "\r\n\t\t\t* Warning: Allele of interest is not 1 for gene ", true, kNoEnd},
    {143, "* Cannot read number or filename for population", true},
    {144, "* Cannot read name for population", true},
    {145, "* Cannot read size, type or random seed for population", true},
    {146, "* Cannot read population structure details for gene", true},
    {147, "* Cannot read specified individual", true},
    {148, "* A specified individual has too high allele number of gene", true},
    {149, "* Cannot read type of fitness definition for gene ", true},
    {150, "* Cannot read GP mapping for gene ", true},
    {151, "* Incorrect environment type frequencies"},
    {152, "* Incorrect recombination frequency for gene 1"},
    {153, "* Cannot read which names are to be specified"},
    {160, "* Cannot read the number of populations"},
    {161, "* Cannot read or invalid population used for error computation"},
    {162, "* Cannot read the specified population filename"},
    {163, "* Cannot read the number of genotypes in the specified population"},
    {164, "* Cannot compute error for that population (Population 0?)"},
    {165, "* Cannot compute error for GP plugins with that implementation type!"},
    {166, "* Cannot read diagnostic options"},
    // Values that read but that no file of the job could carry back to the model library.
    {167, "* Incorrect G-E System filename (1 to 26 characters)"},
    {168, "* Incorrect number of models (1 or more)"},
    {169, "* Incorrect random seed (0 to 2147483646)"},
    {170, "* Incorrect number of genes (1 to what the file holds)"},
    {171, "* Incorrect number of environment types (more than the file holds)"},
    {172, "* Incorrect number of traits (more than the file holds)"},
    {173, "* Incorrect number of populations (more than the file holds)"},
    {174, "* Incorrect filename for population", true},
    {175, "* Incorrect name for population", true},
    {176, "* Incorrect size, type or random seed for population", true},
    {177, "* Incorrect number of traits for gene ", true},
    {178, "* Incorrect population structure details for gene", true},
    {179, "* Incorrect name for specified individual", true},
    {201, "* *.BDL file is incompatible!"},
};

// A linear search that returns the first match. An unlisted code, such as 6 or 114, gives nullptr
// and so no line at all.
const Entry* find_entry(int code) {
  for (const Entry& e : kCatalogue)
    if (e.code == code) return &e;
  return nullptr;
}

// The item as fixed-format output writes it: right-justified in 3 positions (4 above 99),
// asterisks when it does not fit.
std::string item_text(int item) {
  // Examples: 7 gives "  7" and 100 gives " 100". 12345 has five digits in a width of 4, so it
  // gives "****", and -100 in a width of 3 gives "***".
  const int width = item > 99 ? 4 : 3;
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "%*d", width, item);
  // snprintf returns the full length it needed, so any value wider than the field is replaced by
  // asterisks rather than shown in part.
  if (n > width) return std::string(std::size_t(width), '*');
  return buffer;
}

// The line buffer's text: cut at its length, trailing blanks removed.
std::string finish_line(std::string line) {
  // Cut first, then trimmed, so blanks lying beyond position 200 never matter.
  if (line.size() > kLineBufferLength) line.resize(kLineBufferLength);
  return std::string(brlib::trim_right(line));
}

std::string job_entry_text(int code, int item) {
  const JobTable& table = job_table();
  // An index outside the table's bounds gives an empty text, which ENGINE_LOG skips.
  if (item < JobTable::lower() || item > JobTable::upper()) return {};
  const JobEntry& entry = table(item);
  const std::string name(brlib::trim_right(entry.JobName));
  // Code 2 gives the job's file line. Code 4 gives the name with its outcome, and any Completed
  // other than 1 counts as incomplete.
  if (code == 2) return "\tFile: " + name + std::string(kCRLF);
  return "\t\t" + name + "...\t" +
         (entry.Completed == 1 ? "Completed Successfully" : "Incomplete - Bad Luck!") + std::string(kCRLF);
}

MemoryProgressSink& builtin_sink() {
  // Used whenever no sink has been set, so logging never needs a window.
  static MemoryProgressSink sink;
  return sink;
}

// Not owned here: set_progress_sink only stores the pointer, so the caller keeps the sink alive
// while it is set.
ProgressSink* current_sink = nullptr;

}  // namespace

// Passing nullptr goes back to the built-in memory sink.
void set_progress_sink(ProgressSink* sink) { current_sink = sink; }

ProgressSink& progress_sink() { return current_sink ? *current_sink : builtin_sink(); }

void ENGINE_OPENPROGRESS() {
  // Opens with default window settings before the first line, code 1, is logged.
  progress_sink().open(ProgressWindowSettings{});
  ENGINE_LOG(1);
}

std::string engine_log_text(int code, int item) {
  // The job-table codes take no catalogue entry and no indent, but their text is cut and trimmed
  // like every other line.
  if (code == 2 || code == 4) return finish_line(job_entry_text(code, item));
  const Entry* entry = find_entry(code);
  if (entry == nullptr) return {};
  std::string line;
  // Codes below 11 (0, 1, 3 and 5) and the warning code 142 get no indent.
  if (code >= 11 && code != kWarningCode) line = kIndent;
  line += entry->before;
  // Example: code 108 with item 3 gives the indent, "* Cannot read environment type ", "  3", then
  // " name" and the line end.
  if (entry->item) line += item_text(item);
  line += entry->after;
  return finish_line(std::move(line));
}

void ENGINE_LOG(int code, int item) {
  const std::string text = engine_log_text(code, item);
  // An empty text means nothing to log: an unknown code or a job-table index out of range.
  if (!text.empty()) progress_sink().append(text);
}

// The message does not go through finish_line, so it is neither cut to 200 characters nor trimmed.
void log_library_error(std::string_view message) {
  ENGINE_LOG(0);
  progress_sink().append(std::string(kIndent) + std::string(message) + std::string(kCRLF));
  ENGINE_LOG(100);
}

}  // namespace engine
