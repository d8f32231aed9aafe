/*
 * Checks the engine's log text: engine_log_text maps a message code and an item number to the
 * exact text written, and ENGINE_LOG writes that text through the progress sink. kCatalogue fixes
 * the text of every code with its item set to 7. A scan of codes from -5 to 300 checks that the
 * only other codes giving text are 2 and 4. Item formatting is pinned with worked numbers,
 * including the overflow to asterisks. The fixture tests cover the codes that read the job table,
 * how one progress line is built from several calls, and how a library error is framed.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineJobTest.h"
#include "Engine_Log.h"

namespace {

using engine::engine_log_text;

// A message code and the exact text engine_log_text returns for it with item 7.
struct Line {
  int code;
  const char* text;
};

// Every entry of the catalogue, items shown with item 7. CRLF and TAB as the log writes them.
const Line kCatalogue[] = {
    {0, "\r\n"},
    {1, "Processing...\r\n"},
    {3, "\tJobs Summary...\r\n"},
    {5, "  7"},
    {11, "\t\tReading G-E System filename...\r\n"},
    {12, "\t\tReading E(NK) model details...\r\n"},
    {13, "\t\tReading Environment type details..."},
    {14, "\t\tReading Trait details..."},
    {15, "\t\tReading Gene details..."},
    {16, "\t\tReading Epistatic Network details..."},
    {17, "\t\tVerifying G-E system input parameters..."},
    {18, "\t\tFinalising G-E system parameters..."},
    {19, "\t\tCalculating Target Genotypes..."},
    {20, "\t\tCalculating Alleles of interest..."},
    {22, "\t\tReading Population(s) details..."},
    {23, "\t\tNo populations created!..."},
    {24, "\t\tCreating populations..."},
    {25, "\t\tReading specified population..."},
    {26, "\t\tCalculating Error..."},
    {27, "\t\tWriting G-E system file (*.ges)..."},
    {28, "\t\tWriting Population file(s) (*.pop)..."},
    {29, "\t\tWriting Diagnostic file (*.dgn)..."},
    {30, "\t\tClosing down parameters..."},
    {31, "\t\tFinished!"},
    {32, "\t\tReading Gene-To-Phenotype plugin details..."},
    {33, "\t\tReading Diagnostic details..."},
    {100, "\t\t*****  Processing Error - Job Incomplete  *****\r\n"},
    {101, "\t\t* Cannot find *.BDL file!\r\n"},
    {102, "\t\t* Cannot read G-E System filename!\r\n"},
    {103, "\t\t* Cannot read the number of models!\r\n"},
    {104, "\t\t* Cannot read random seed!\r\n"},
    {105, "\t\t* Cannot read the number of genes!\r\n"},
    {106, "\t\t* Cannot read the number of environment!\r\n"},
    {107, "\t\t* Cannot read the number of traits!\r\n"},
    {108, "\t\t* Cannot read environment type   7 name\r\n"},
    {109, "\t\t* Cannot read environment type   7 number or frequency\r\n"},
    {110, "\t\t* Cannot read trait   7 number or name\r\n"},
    {111, "\t\t* Cannot read within error types for trait   7\r\n"},
    {112, "\t\t* Cannot read error for trait   7\r\n"},
    {113, "\t\t* Cannot read number/name/type for GP mapping plugin   7\r\n"},
    {117, "\t\t* Cannot read number for gene   7\r\n"},
    {118, "\t\t* Cannot read name for gene   7\r\n"},
    {119, "\t\t* Cannot read chromosome/recombination frequency for gene   7\r\n"},
    {120, "\t\t* Cannot read number of alleles for gene   7\r\n"},
    {121, "\t\t* Cannot read allele names for gene   7\r\n"},
    {122, "\t\t* Cannot read traits for gene   7\r\n"},
    {123, "\t\t* Cannot read which trait for gene   7\r\n"},
    {124, "\t\t* Cannot read which trait (after marker) for gene   7\r\n"},
    {125, "\t\t* Cannot read which epistatic network for gene   7\r\n"},
    {126, "\t\t* Cannot read which fitness type for gene   7\r\n"},
    {127, "\t\t* Cannot read which fitness type for gene   7\r\n"},
    {128, "\t\t* Cannot use m,a,d, parameters (multiple alleles) for gene   7\r\n"},
    {129, "\t\t* Cannot read m,a,d parameters for gene   7\r\n"},
    {130, "\t\t* Cannot read marker fitness type for gene   7\r\n"},
    {131, "\t\t* Cannot read marker value for gene   7\r\n"},
    {132, "\t\t* Cannot read which qtl marked for gene   7\r\n"},
    {133, "\t\t* Cannot read number/name/fitness type for epistatic network   7\r\n"},
    {134, "\t\t* Cannot read fitness for epistatic network   7\r\n"},
    {135, "\t\t* Heritability greater than 1.0 for trait   7\r\n"},
    {136, "\t\t* Incorrect recombination frequency for gene   7\r\n"},
    {137, "\t\t* Incorrect ordering of chromosomes - Gene   7\r\n"},
    {138, "\t\t* Incorrect number of alleles for gene   7\r\n"},
    {139, "\t\t* Incorrect trait for gene   7\r\n"},
    {140, "\t\t* Incorrect network for gene   7\r\n"},
    {141, "\t\t* Incorrect traits for pleotropic gene   7\r\n"},
    {142, "\r\n\t\t\t* Warning: Allele of interest is not 1 for gene   7"},
    {143, "\t\t* Cannot read number or filename for population  7\r\n"},
    {144, "\t\t* Cannot read name for population  7\r\n"},
    {145, "\t\t* Cannot read size, type or random seed for population  7\r\n"},
    {146, "\t\t* Cannot read population structure details for gene  7\r\n"},
    {147, "\t\t* Cannot read specified individual  7\r\n"},
    {148, "\t\t* A specified individual has too high allele number of gene  7\r\n"},
    {149, "\t\t* Cannot read type of fitness definition for gene   7\r\n"},
    {150, "\t\t* Cannot read GP mapping for gene   7\r\n"},
    {151, "\t\t* Incorrect environment type frequencies\r\n"},
    {152, "\t\t* Incorrect recombination frequency for gene 1\r\n"},
    {153, "\t\t* Cannot read which names are to be specified\r\n"},
    {160, "\t\t* Cannot read the number of populations\r\n"},
    {161, "\t\t* Cannot read or invalid population used for error computation\r\n"},
    {162, "\t\t* Cannot read the specified population filename\r\n"},
    {163, "\t\t* Cannot read the number of genotypes in the specified population\r\n"},
    {164, "\t\t* Cannot compute error for that population (Population 0?)\r\n"},
    {165, "\t\t* Cannot compute error for GP plugins with that implementation type!\r\n"},
    {166, "\t\t* Cannot read diagnostic options\r\n"},
    {167, "\t\t* Incorrect G-E System filename (1 to 26 characters)\r\n"},
    {168, "\t\t* Incorrect number of models (1 or more)\r\n"},
    {169, "\t\t* Incorrect random seed (0 to 2147483646)\r\n"},
    {170, "\t\t* Incorrect number of genes (1 to what the file holds)\r\n"},
    {171, "\t\t* Incorrect number of environment types (more than the file holds)\r\n"},
    {172, "\t\t* Incorrect number of traits (more than the file holds)\r\n"},
    {173, "\t\t* Incorrect number of populations (more than the file holds)\r\n"},
    {174, "\t\t* Incorrect filename for population  7\r\n"},
    {175, "\t\t* Incorrect name for population  7\r\n"},
    {176, "\t\t* Incorrect size, type or random seed for population  7\r\n"},
    {177, "\t\t* Incorrect number of traits for gene   7\r\n"},
    {178, "\t\t* Incorrect population structure details for gene  7\r\n"},
    {179, "\t\t* Incorrect name for specified individual  7\r\n"},
    {201, "\t\t* *.BDL file is incompatible!\r\n"},
};

TEST(EngineLog, EveryCatalogueEntryAsWritten) {
  // Each failing comparison names its code, since many entries differ in only a few words.
  for (const Line& line : kCatalogue) EXPECT_EQ(engine_log_text(line.code, 7), line.text) << "code " << line.code;
}

TEST(EngineLog, CodesWithoutEntryWriteNothing) {
  int entries = 0;
  // Counts the codes with non-empty text across a range wider than the catalogue. Any code that
  // has text but no catalogue entry changes the count.
  for (int code = -5; code <= 300; ++code) entries += engine_log_text(code, 7).empty() ? 0 : 1;
  // Codes 2 and 4 come from the job table: with its entry 7 they write text too.
  EXPECT_EQ(entries, int(std::size(kCatalogue)) + 2);
}

// The item is right-aligned. From -99 to 99 it takes three places, so 1 gives two spaces and then
// 1. From 100 to 9999 it takes four, so 100 gives one space and 9999 none. Past that the field
// fills with asterisks: four for 10000 and three for -100. Codes that carry an item use the same
// field: code 118 puts a space before it and code 146 none, so 1234 runs straight into gene.
TEST(EngineLog, ItemFormats) {
  struct Case {
    int code, item;
    const char* text;
  };
  const Case cases[] = {
      {5, 1, "  1"},
      {5, 99, " 99"},
      {5, 100, " 100"},
      {5, 9999, "9999"},
      {5, 10000, "****"},
      {5, -99, "-99"},
      {5, -100, "***"},
      {118, 123, "\t\t* Cannot read name for gene  123\r\n"},
      {118, 1234, "\t\t* Cannot read name for gene 1234\r\n"},
      {146, 1234, "\t\t* Cannot read population structure details for gene1234\r\n"},
      {146, 12345, "\t\t* Cannot read population structure details for gene****\r\n"},
      // Codes outside 5 and 108..150 print no item.
      {151, 7, "\t\t* Incorrect environment type frequencies\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_log_text(c.code, c.item), c.text) << c.code << " " << c.item;
}

// Uses the job fixture's sink, log() and job table for tests that write through ENGINE_LOG or read
// job entries.
class EngineLogSinkTest : public enginetest::EngineJobTest {};

TEST_F(EngineLogSinkTest, ProgressLineTakesTheNumbersOfItsElements) {
  // Opening the progress log writes the Processing line and opens the sink once.
  engine::ENGINE_OPENPROGRESS();
  // Code 13 leaves the line open. Each code 5 call appends its item in the three-place field, and
  // code 0 ends the line with CRLF.
  engine::ENGINE_LOG(13);
  engine::ENGINE_LOG(5, 1);
  engine::ENGINE_LOG(5, 2);
  engine::ENGINE_LOG(0);
  // Both items follow the heading on one line, each in its own field: "  1  2".
  EXPECT_EQ(log(), "Processing...\r\n\t\tReading Environment type details...  1  2\r\n");
  EXPECT_EQ(sink.times_opened(), 1);
}

TEST_F(EngineLogSinkTest, JobEntriesShowNameAndOutcome) {
  engine::JobTable& table = engine::job_table();
  // Only entries 1 and 2 are filled. Codes 2 and 4 read the name and outcome of the entry the item
  // numbers.
  table(1).JobName = brlib::fit("good.bdl", engine::kJobNameLength);
  table(1).Completed = 1;
  table(2).JobName = brlib::fit("bad.bdl", engine::kJobNameLength);
  table(2).Completed = 0;
  // Code 2 gives a job's File line and code 4 its summary line. Completed chooses the outcome
  // text: 1 gives Completed Successfully and 0 gives Bad Luck.
  EXPECT_EQ(engine_log_text(2, 1), "\tFile: good.bdl\r\n");
  EXPECT_EQ(engine_log_text(4, 1), "\t\tgood.bdl...\tCompleted Successfully\r\n");
  EXPECT_EQ(engine_log_text(4, 2), "\t\tbad.bdl...\tIncomplete - Bad Luck!\r\n");
  // An item past the filled entries gives empty text.
  EXPECT_EQ(engine_log_text(4, 101), "");
}

TEST_F(EngineLogSinkTest, LibraryErrorIsFramedLikeACatalogueError) {
  // The message goes on a new line after two tabs and ends with CRLF. It is followed by the same
  // Job Incomplete line that catalogue errors end with.
  engine::log_library_error("*** Error in Brlib_Initialise *** : Pop size = 0");
  EXPECT_EQ(log(), "\r\n\t\t*** Error in Brlib_Initialise *** : Pop size = 0\r\n" + engine_log_text(100));
}

}  // namespace
