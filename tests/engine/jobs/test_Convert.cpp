// The converter of old engine input files: each section's translation, the oracles of its
// layout, failing reads, values too wide for their fields, and what counts as a failed file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Bounded.h"
#include "Engine_Convert.h"
#include "Engine_Jobs.h"
#include "Engine_Log.h"
#include "FileSizeLimit.h"
#include "IndexFaultCheck.h"
#include "TempDir.h"

namespace {

using testsupport::TempDir;

// The old-layout fixture as text with LF ends; written with CR LF like the old program's files.
std::string fixture_text() {
  TempDir probe;
  std::string s = probe.read(testsupport::fixture("convert/old.bdl"));
  std::string lf;
  for (char c : s)
    if (c != '\r') lf += c;
  return lf;
}

std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct Converted {
  int status = -99;
  std::string text;  // the new file, LF ends
  std::vector<std::string> warnings;
  bool lost = false;
  bool written = false;  // the new file exists after the conversion
};

Converted convert(const std::string& old_lf) {
  TempDir dir;
  dir.write("old.bdl", crlf(old_lf));
  Converted c;
  engine::ConvertNotes notes;
  notes.warn = [&](const std::string& w) { c.warnings.push_back(w); };
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", c.status, notes);
  c.lost = notes.lost;
  c.written = std::filesystem::exists("new.bdl");
  for (char ch : dir.read("new.bdl"))
    if (ch != '\r') c.text += ch;
  return c;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The lines of the new file from the first one containing `from` up to (not including) the
// first one after it containing `to`.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const auto a = text.find(from);
  if (a == std::string::npos) return "<missing " + from + ">";
  const auto start = text.rfind('\n', a) + 1;
  const auto b = text.find(to, a + from.size());
  const auto end = b == std::string::npos ? text.size() : text.rfind('\n', b) + 1;
  return text.substr(start, end - start);
}

TEST(Convert, FixtureMatchesTheGoldenFileByteForByte) {
  TempDir dir;
  dir.write("old.bdl", dir.read(testsupport::fixture("convert/old.bdl")));
  int status = -1;
  engine::ConvertNotes notes;
  engine::ENGINE_CONVERTFILE(dir.path().string() + "/old.bdl", "new.bdl", status, notes);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("new.bdl"), dir.read(testsupport::fixture("convert/new.bdl")));
  // The old file is left as it was.
  EXPECT_EQ(dir.read("old.bdl"), dir.read(testsupport::fixture("convert/old.bdl")));
}

TEST(Convert, GeneSectionStartingWithZeroDropsTwoLines) {
  // The two lines after the 0 would fail any numeric read.
  const Converted c = convert(replaced(fixture_text(), "! genes\n1\n", "! genes\n0\nnot a gene\nnor this\n"));
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.text, convert(fixture_text()).text);
}

TEST(Convert, ThreeAllelesGiveSixValuesAndOneWarning) {
  std::string old = fixture_text();
  old = replaced(old, "1 1 0.5 2 1\n1 1 0 0 10.0 8.0 6.0\n",
                 "1 1 0.5 3 1\n1 1 0 0 1 2 3 4 5 6\n");
  old = replaced(old, "2 1 0.1 2 0\n", "2 1 0.1 3 0\n");
  const Converted c = convert(old);
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.text.find("   1  0.500000  3  1\n"
                        "                       1   1   1   0    1.00000    2.00000    3.00000"
                        "    4.00000    5.00000    6.00000\n"),
            std::string::npos);
  ASSERT_EQ(c.warnings.size(), 1u);  // once per file, for two genes with three alleles
  EXPECT_EQ(c.warnings[0],
            "Warning: Multiple alleles require further adjustment\r"
            "to *.BDL file (population parameters)");
}

TEST(Convert, NoNetworkNumberGivesNoNetworkSection) {
  std::string old = fixture_text();
  old = replaced(old, "3 2 0.5 2 1\n0 0 0.0 1.0 2.0\n1 1 1\n2 1\n4 2 0.2 2 1\n1 1 1\n2 1\n",
                 "3 2 0.5 2 0\n0 -1\n4 2 0.2 2 0\n0 2 3\n");
  old = replaced(old, "! networks\n0\n1.0 2.0 3.0\n4.0 5.0 6.0\n7.0 8.0 9.0\n\n", "");
  const Converted c = convert(old);
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.text.find("*** Epistatic Network"), std::string::npos);
  EXPECT_EQ(between(c.text, "   3\n", "! ********"),
            "   3\n"
            "   2  0.500000  2  0\n"
            "                       0      -1    \n"
            "   4\n"
            "   2  0.200000  2  0\n"
            "                       0       2   3\n"
            "\n\n");
}

TEST(Convert, PopulationsBecomeCreationTypeOneWithSampledFrequencies) {
  const Converted c = convert(fixture_text());
  EXPECT_EQ(between(c.text, "  1    ! Number of populations", "! ***"),
            "  1    ! Number of populations to create\n"
            "  1    ! Which population to use for error estimates\n"
            "\n\n"
            "  1\n" +
                std::string("base") + std::string(96, ' ') +
                "\n"
                "   50\n"
                "  1\n"
                "\n"
                "   1   2   2   1   1   0    0.5000\n"
                "   2   2   2   1   1   0    0.5000\n"
                "   3   2   2   1   2   0    0.3000\n"
                "   4   2   2   1   1   0    0.7000\n"
                "\n\n");
}

TEST(Convert, TwoPopulationsReadTheirSettingsSideBySide) {
  std::string old = fixture_text();
  old = replaced(old, "1\nbase\n50\n!\n", "2\nbase\n50\nsecond\n20\n!\n");
  for (const char* g : {"1 0.5 1 1 0", "2 0.5 1 1 0", "3 0.3 1 2 0", "4 0.7 1 1 0"})
    old = replaced(old, std::string(g) + "\n", std::string(g) + " 0.25 2 2 1\n");
  const Converted c = convert(old);
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.text.find("  2\nsecond"), std::string::npos);
  EXPECT_NE(c.text.find("   20\n  1\n\n   1   2   2   2   2   1    0.2500\n"), std::string::npos);
}

TEST(Convert, NoPopulationsGiveOnlyTheHeaderAndTheZero) {
  std::string old = fixture_text();
  old = old.substr(0, old.find("! populations\n")) + "! populations\n0\n";
  const Converted c = convert(old);
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.text.find("  0    ! Number of populations to create\n\n\n"), std::string::npos);
  EXPECT_EQ(c.text.find("    ! Which population"), std::string::npos);
  EXPECT_NE(c.text.find("  2  1\n"), std::string::npos);  // the diagnostic options follow
}

TEST(Convert, SpecifiedPopulationsAreReportedAsNotConverted) {
  const Converted c = convert(replaced(fixture_text(), "\nN\n", "\ny\n1\n"));
  EXPECT_NE(c.status, 0);
  EXPECT_TRUE(c.lost);
  EXPECT_EQ(c.warnings, std::vector<std::string>{"Cannot convert specified populations"});
  // Everything else is written, the diagnostic options included.
  EXPECT_NE(c.text.find("  2  1\n"), std::string::npos);
}

TEST(Convert, ValuesTooWideForTheirFieldsAreWrittenInFull) {
  std::string old = fixture_text();
  old = replaced(old, "4.0 3.0\n", "12345.5 -1000.25\n");
  old = replaced(old, "1 1 0 0 10.0 8.0 6.0\n", "1 1 0 0 123456.5 -99999.5 6.0\n");
  old = replaced(old, "traits\n1\n0\n", "traits\n1\n12345678901\n");
  const Converted c = convert(old);
  // The seed does not fit in 32 bits: the read fails, and the file is not converted.
  EXPECT_NE(c.status, 0);
  old = replaced(old, "12345678901", "-123456789");
  const Converted d = convert(old);
  EXPECT_EQ(d.status, 0);
  EXPECT_NE(d.text.find("\n-123456789    ! Random seed"), std::string::npos);
  EXPECT_NE(d.text.find("\n12345.5000  1.0000  0.5000\n-1000.2500  1.0000  0.5000\n"),
            std::string::npos);
  EXPECT_NE(d.text.find("   0 123456.50000 -99999.50000    6.00000\n"), std::string::npos);
  std::size_t start = d.text.find('\n') + 1;  // past the version line
  while (start < d.text.size()) {
    const std::size_t end = d.text.find('\n', start);
    const std::string row = d.text.substr(start, end - start);
    if (row.empty() || row[0] != '!') {
      EXPECT_EQ(row.find('*'), std::string::npos) << row;
    }
    start = end + 1;
  }
}

TEST(Convert, AFailingReadLeavesNoNewFileAndReportsTheFile) {
  std::string old = fixture_text();
  old = old.substr(0, old.find("! traits\n")) + "! traits\nYield\n2\n4.0 oops\n";
  const Converted c = convert(old);
  EXPECT_NE(c.status, 0);
  EXPECT_FALSE(c.written);

  const Converted truncated = convert(fixture_text().substr(0, fixture_text().find("! networks")));
  EXPECT_NE(truncated.status, 0);
}

// An index outside its table part way through (here met where the multiple-alleles warning is
// given, after the genes are written) fails the conversion like any failure: no new file.
TEST(Convert, AnIndexFaultFailsTheConversionAndLeavesNoNewFile) {
  TempDir dir;
  dir.write("old.bdl", crlf(replaced(fixture_text(), "2 1 0.1 2 0\n", "2 1 0.1 3 0\n")));
  engine::ConvertNotes notes;
  notes.warn = [](const std::string&) {
    brlib::Array1<int> none;
    none(1);
  };
  testsupport::expect_index_faults(1);
  int status = 0;
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", status, notes);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists("new.bdl"));
}

TEST(Convert, UnopenableFilesAndOneFileForBothNamesAreRefused) {
  TempDir dir;
  engine::ConvertNotes notes;
  int status = 0;
  engine::ENGINE_CONVERTFILE("missing.bdl", "new.bdl", status, notes);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists("new.bdl"));

  const std::string original = dir.read(testsupport::fixture("convert/old.bdl"));
  dir.write("run.bdl", original);
  status = 0;
  engine::ENGINE_CONVERTFILE("run.bdl", "./run.bdl   ", status, notes);
  EXPECT_NE(status, 0);
  EXPECT_EQ(dir.read("run.bdl"), original);

  status = 0;
  engine::ENGINE_CONVERTFILE("run.bdl", "no/such/folder/new.bdl", status, notes);
  EXPECT_NE(status, 0);
}

// The last lines of the new file reach the disk at its close: a disk that is full then fails
// the file.
TEST(Convert, ANewFileWhoseLastLinesCannotBeWrittenFails) {
  TempDir dir;
  dir.write("old.bdl", dir.read(testsupport::fixture("convert/old.bdl")));
  engine::ConvertNotes notes;
  int status = -1;
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", status, notes);
  ASSERT_EQ(status, 0);
  const auto size = std::filesystem::file_size("new.bdl");
  testsupport::FileSizeLimit limit(size - 1);
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", status, notes);
  EXPECT_NE(status, 0);
}

}  // namespace

namespace {

// The converted file is a current engine input file: the job driver runs it to the end.
TEST(Convert, ConvertedFileRunsThroughTheEngineJob) {
  TempDir dir;
  dir.write("old.bdl", dir.read(testsupport::fixture("convert/old.bdl")));
  int status = -1;
  engine::ConvertNotes notes;
  engine::ENGINE_CONVERTFILE("old.bdl", "new.bdl", status, notes);
  ASSERT_EQ(status, 0);

  dir.write("run.wbl", "new.bdl\r\n");
  engine::MemoryProgressSink sink;
  engine::set_progress_sink(&sink);
  engine::batch_selection() = {"run.wbl", engine::BatchKind::UserBatch};
  engine::ENGINE_RUNJOBS();
  engine::set_progress_sink(nullptr);
  EXPECT_NE(sink.text().find("new.bdl...\tCompleted Successfully"), std::string::npos)
      << sink.text();
}

}  // namespace

// Counts that ask for more than the old file holds fail at once, before a table is sized by them
// (the populations) or a loop runs through them (the trait slots of a gene without environment
// types, each of which read nothing).
TEST(Convert, CountsBeyondTheFileFailBeforeTheyCost) {
  const char* const cases[] = {
      "p\n1\n0\n0\n0\n0\n1\n100000000\n",
      "p\n1\n0\n1\n0\n0\n1\n1 1 0.5 2 2000000000\n5\n",
      "p\n1\n0\n1\n300000000\n0\n",
  };
  for (const char* old : cases) {
    const Converted c = convert(old);
    EXPECT_NE(c.status, 0) << old;
    EXPECT_FALSE(c.written) << old;
  }
}
