// The G-E system and population file writers: exact layouts, numbers that do not fit their
// fields, and the round trip through the library's readers.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "AlleleRows.h"
#include "EngineTestSystem.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_ReadPopulation.h"
#include "GESystem.h"
#include "GESystemFile.h"
#include "OutputText.h"
#include "Population.h"
#include "PopulationFile.h"
#include "SystemBuild.h"
#include "TempDir.h"
#include "Text.h"
#include "runtime/Format.h"
#include "runtime/Stop.h"

namespace {

using namespace brlib;
using engine::OutputText;
using testsupport::fixture;

using enginetest::fatal_message;
using enginetest::read_all;

// Lines joined with CR LF, each ended.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A system of marker-free genes without traits: the chromosome and allele count of each gene.
void build_genes(const std::vector<int>& chromosomes, const std::vector<int>& alleles) {
  // Closing the system first lets build_genes run once per case in a loop, with each case starting
  // from an empty G-E system record rather than adding to the one before.
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  GESystem& sys = ge_system();
  // The number of genes comes from the chromosome list, so both vectors must have the same length;
  // the allele vector is read at the same index.
  sys.NumGenes = int(chromosomes.size());
  sys.Genes.make(1, sys.NumGenes);
  sys.ETs.make(1, 0);
  sys.Traits.make(0, 0);
  for (int g = 1; g <= sys.NumGenes; ++g) {
    // The vectors are 0-based and genes are 1-based, hence g - 1.
    sys.Genes(g).GeneChromosome = chromosomes[std::size_t(g - 1)];
    // NumAlleles is a signed byte, so only allele counts up to 127 survive the cast.
    sys.Genes(g).NumAlleles = std::int8_t(alleles[std::size_t(g - 1)]);
    sys.Genes(g).NumGeneTraits = 0;
  }
  // Run only after every gene is filled in, so finalising sees the whole system.
  engine::finalise_ge_system();
}

class OutputFiles : public ::testing::Test {
protected:
  // Closing the G-E system after every test keeps a system read or built in one test from reaching
  // the next; dir_ is held for the whole test.
  ~OutputFiles() override { BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord)); }
  testsupport::TempDir dir_;
};

// I(w, v) right-justifies an integer in w columns and F(w, d, v) writes d decimals in w columns;
// for example I(3, 5).I(2, 123) gives "  5" and then, since 123 needs three columns, a blank and
// "123".
TEST(OutputText, FieldsKeepTheirWidthUnlessAReaderCouldNotTakeThemBack) {
  struct Case {
    // Each case writes into a fresh OutputText, and the expected text has no line end because none
    // is written.
    std::function<void(OutputText&)> write;
    std::string expected;
  } cases[] = {
      {[](OutputText& o) { o.I(4, 7).I(4, -12); }, "   7 -12"},
      {[](OutputText& o) { o.F(8, 5, 1.0); }, " 1.00000"},
      {[](OutputText& o) { o.F(14, 5, 12.5); }, "      12.50000"},
      // Too wide for the field: its own width, a blank before it.
      {[](OutputText& o) { o.I(3, 5).I(2, 123); }, "  5 123"},
      {[](OutputText& o) { o.F(8, 5, 1234.5); }, " 1234.50000"},
      {[](OutputText& o) { o.X(2).F(11, 5, -123456.25); }, "   -123456.25000"},
      // A field filled to its first column would run into the value before it.
      {[](OutputText& o) { o.I(6, 3).I(10, 2147483646); }, "     3 2147483646"},
      {[](OutputText& o) { o.F(11, 5, 1.5).F(11, 5, -1234.5); }, "    1.50000 -1234.50000"},
      // At the start of a line, and after a blank or a comma, a full field stays as it is.
      {[](OutputText& o) { o.I(4, 1234); }, "1234"},
      {[](OutputText& o) { o.X(1).I(2, 10).put(',').I(2, 11); }, " 10,11"},
  };
  for (const Case& c : cases) {
    OutputText out;
    c.write(out);
    EXPECT_EQ(out.text(), c.expected);
  }
  // NaN and infinities are not printed: F stops with a fatal message naming the kind of value,
  // which fatal_message returns as text.
  OutputText out;
  EXPECT_NE(fatal_message([&] { out.F(14, 5, std::numeric_limits<float>::quiet_NaN()); }).find("NaN"),
            std::string::npos);
  EXPECT_NE(fatal_message([&] { out.F(14, 5, -std::numeric_limits<float>::infinity()); }).find("Infinity"),
            std::string::npos);
}

// The quick path prints exactly what the run-time's fixed format prints, whenever that fits.
TEST(OutputText, NumbersThatFitArePrintedAsTheFixedFormatPrintsThem) {
  // Signed zero, values that round at the fifth decimal either way, and a value too small to show
  // are the cases where a quick path most easily differs from the fixed format.
  const double specials[] = {0.0, -0.0, -0.000004, 0.000005, 1.0, -1.5, 0.125, 2.5e-6, 123.456789, -99999.5};
  std::vector<double> values(std::begin(specials), std::end(specials));
  // A linear congruential generator with a fixed seed gives the same 2000 values on every run; s
  // >> 8 is below 2^24, so the integer lies in [-1000000, 999999] and converts to float exactly,
  // and dividing by 2^(s % 17), which is 1 to 65536, keeps the value exact.
  std::uint32_t s = 12345;
  for (int i = 0; i < 2000; ++i) {
    s = s * 1103515245u + 12345u;
    const float f = float(int(s >> 8) % 2000000 - 1000000) / float(1 << (s % 17));
    values.push_back(f);
  }
  // Each pair is a field width and a number of decimals.
  const int fields[][2] = {{8, 5}, {10, 6}, {11, 5}, {13, 5}, {14, 5}, {10, 5}};
  for (double v : values)
    for (const auto& wd : fields) {
      const std::string fixed = rt::format_F(wd[0], wd[1], v);
      // Only values the fixed format fits with a leading blank are compared; full or starred
      // fields follow OutputText's own widening rule, tested above.
      if (fixed.front() != ' ' || fixed.find('*') != std::string::npos) continue;
      OutputText out;
      out.F(wd[0], wd[1], v);
      EXPECT_EQ(out.text(), fixed) << v;
      OutputText ints;
      // The integer path is checked on the same values, with the cast truncating toward zero.
      ints.I(wd[0], (long long)v);
      EXPECT_EQ(ints.text(), rt::format_I(wd[0], (long long)v)) << v;
    }
}

TEST(OutputText, ListsWrapAfterTheirLineLength) {
  OutputText out;
  std::vector<std::int32_t> v(1001, 1);
  // Field width 5 with 1001 values: the first line ends at offset 5000, so it holds 1000 fields,
  // and the 1001st goes alone on a second line that also ends in CR LF.
  out.list(5, v);
  const std::string& t = out.text();
  const std::size_t first_end = t.find("\r\n");
  EXPECT_EQ(first_end, 5000u);
  EXPECT_EQ(t.substr(first_end), "\r\n    1\r\n");

  OutputText values;
  std::vector<float> f(20, 0.5f);
  // Nine values per line: 20 values give lines of 9, 9 and 2.
  values.list(13, 5, f, 9);
  const std::string line = "      0.50000";
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += line;
  EXPECT_EQ(values.text(), nine + "\r\n" + nine + "\r\n" + line + line + "\r\n");
}

// Below ten alleles each allele is one digit, genes on one chromosome run together and a blank
// separates chromosomes ("12 12 1"); with a gene of ten or more alleles each allele takes two
// columns and a comma, and each chromosome, empty ones included, ends with a blank (" 1, 2,10,  3,
// 1, ").
TEST_F(OutputFiles, AlleleRowsTakeTheDigitLayoutBelowTenAllelesAndTheCommaLayoutFromTen) {
  struct Case {
    std::vector<int> chromosomes, alleles, row;
    std::string expected;
  } cases[] = {
      {{1, 1, 2, 2, 2}, {2, 2, 2, 2, 2}, {1, 2, 1, 2, 1}, "12 121"},
      {{1, 1, 2, 2, 3}, {2, 2, 2, 2, 2}, {1, 2, 1, 2, 1}, "12 12 1"},
      {{1, 1, 1, 2, 2}, {2, 3, 10, 3, 2}, {1, 2, 10, 3, 1}, " 1, 2,10,  3, 1, "},
      // Gene 1 on chromosome 2: the empty chromosome 1 leaves its blank.
      {{2, 2}, {12, 2}, {11, 1}, " 11, 1, "},
  };
  for (const Case& c : cases) {
    build_genes(c.chromosomes, c.alleles);
    // The writer is built after build_genes for each case, because the layout depends on the
    // current system.
    const engine::AlleleRowWriter rows(ge_system());
    std::vector<std::int8_t> alleles(c.row.begin(), c.row.end());
    OutputText out;
    // The row holds one allele per gene, in gene order, as signed bytes.
    rows.write(out, alleles.data());
    EXPECT_EQ(out.text(), c.expected + "\r\n");
  }
}

// A G-E system file in the engine's layout is written back byte for byte from what the library
// read from it: every section, comment and column of the writer.
TEST_F(OutputFiles, TheGESystemFileIsWrittenInTheLayoutTheLibraryReads) {
  for (const char* name : {"full.ges", "ten_alleles.ges"}) {
    // The system is closed before each read, so the second fixture is read into an empty system.
    BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
    BRLIB_READGESYSTEM(fixture(std::string("ges/") + name));
    // The text the writer builds from what was read must equal the fixture file byte for byte.
    EXPECT_EQ(engine::ges_file_text(), read_all(fixture(std::string("ges/") + name))) << name;
  }
}

// Values too wide for their columns are written so that the reader takes back what was held.
TEST_F(OutputFiles, WideValuesReadBackAsHeld) {
  // Each value below is too wide for its column; the exact equality checks after reading back
  // require the writer to print every digit the float holds.
  BRLIB_READGESYSTEM(fixture("ges/full.ges"));
  GESystem& sys = ge_system();
  sys.GESeed = 2147483646;
  sys.NumModels = 1234567;
  sys.Traits(1).ErrorTable(1, 1) = 123456789.0f;
  sys.Traits(1).ErrorTable(2, 2) = -98765.4375f;
  sys.Genes(2).GenoValue(1, 1, 3) = -1234567.5f;
  sys.Networks(1).NetValues(5) = 1.0e9f;
  sys.BestValue(1, 3) = -1.0e10f;
  engine::write_ges_file("wide.ges");
  // Closing the system before reading back means the values checked can only come from wide.ges.
  BRLIB_CLOSEDOWN(int(RecordPart::GESystemRecord));
  BRLIB_READGESYSTEM(std::string("wide.ges"));
  EXPECT_EQ(sys.GESeed, 2147483646);
  EXPECT_EQ(sys.NumModels, 1234567);
  EXPECT_EQ(sys.Traits(1).ErrorTable(1, 1), 123456789.0f);
  EXPECT_EQ(sys.Traits(1).ErrorTable(2, 2), -98765.4375f);
  EXPECT_EQ(sys.Genes(2).GenoValue(1, 1, 3), -1234567.5f);
  EXPECT_EQ(sys.Networks(1).NetValues(5), 1.0e9f);
  EXPECT_EQ(sys.BestValue(1, 3), -1.0e10f);
}

TEST_F(OutputFiles, AGESystemFileThatCannotBeWrittenOrReadBackFailsNamingTheFile) {
  BRLIB_READGESYSTEM(fixture("ges/full.ges"));
  // A folder that does not exist makes the write fail, with the path in the message.
  const std::string missing_folder = fatal_message([] { engine::write_ges_file("no/such/folder/x.ges"); });
  EXPECT_NE(missing_folder.find("no/such/folder/x.ges"), std::string::npos) << missing_folder;

  // A NaN in the system makes the write fail, naming both the file and NaN, and no nan.ges is left
  // on disk.
  ge_system().Traits(1).ErrorTable(2, 1) = std::numeric_limits<float>::quiet_NaN();
  const std::string nan = fatal_message([] { engine::write_ges_file("nan.ges"); });
  EXPECT_NE(nan.find("nan.ges"), std::string::npos) << nan;
  EXPECT_NE(nan.find("NaN"), std::string::npos) << nan;
  EXPECT_FALSE(std::filesystem::exists("nan.ges"));
}

// A population defined by gene frequencies, all at the library's default settings.
Population frequency_population(int size, int seed) {
  // Size and seed are set before the frequency tables are made; every caller builds the G-E system
  // first.
  Population pop;
  pop.PopSize = size;
  pop.PopSeed = seed;
  BRLIB_INITIALISE(int(RecordPart::GeneFrequencies), pop);
  return pop;
}

Population specified_population(int size) {
  // Genotype and name tables are made for size individuals; callers fill them in.
  Population pop;
  pop.PopSize = size;
  BRLIB_INITIALISE(int(RecordPart::Genotypes), pop);
  BRLIB_INITIALISE(int(RecordPart::IndividualNames), pop);
  return pop;
}

TEST_F(OutputFiles, PopulationFilesOfTheThreeTypes) {
  // Chromosomes 1, 1, 2, 2, 3 give allele rows of the form "12 12 3".
  build_genes({1, 1, 2, 2, 3}, {2, 2, 2, 2, 3});
  Population pop = specified_population(2);
  // Genotype(i, g, h) is individual i, gene g and haplotype h; each individual writes one row per
  // haplotype.
  const int rows[2][2][5] = {{{1, 2, 1, 2, 3}, {2, 1, 1, 2, 1}}, {{2, 2, 2, 2, 2}, {1, 1, 1, 1, 1}}};
  for (int i = 1; i <= 2; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= 5; ++g) pop.Genotype(i, g, h) = std::int8_t(rows[i - 1][h - 1][g - 1]);
  pop.IndName(1) = fit("First", 12);
  pop.IndName(2) = fit("Second", 12);

  // The three file types share head and middle and differ only in their type number line and body.
  const std::string head = crlf({"*** Version 2.2.04  - 27th June 2003 ***", "",
                                 "! Population Type (1=alleles; 2= allele frequency; 3= specified)"});
  const std::string middle = crlf({"", "! Population name", "BRINDLE engine population", "",
                                   "! Compatiblity Check (see if population fits the g-e system)",
                                   "!     Row 1: Number of genes", "!     Row 2: Number of alleles per gene",
                                   "   5", "  2  2  2  2  3", "", "! Population size", "    2", ""});

  OutputText alleles;
  engine::write_population_text(alleles, pop, engine::PopFileType::Alleles);
  // Each individual's two rows are followed by a blank line; the specified type also puts a name
  // line first, padded to 12 columns.
  EXPECT_EQ(alleles.text(), head + crlf({"  1"}) + middle +
                                crlf({"! Population structure", "12 12 3", "21 12 1", "", "22 22 2", "11 11 1", ""}));

  OutputText specified;
  engine::write_population_text(specified, pop, engine::PopFileType::Specified);
  EXPECT_EQ(specified.text(), head + crlf({"  3"}) + middle +
                                  crlf({"! Genotype names & structure", "First       ", "12 12 3", "21 12 1", "",
                                        "Second      ", "22 22 2", "11 11 1", ""}));

  Population drawn = frequency_population(100, 12345);
  drawn.GeneFreq(5).AlleleFreq(1) = 0.2f;
  drawn.GeneFreq(5).AlleleFreq(2) = 0.3f;
  drawn.GeneFreq(5).AlleleFreq(3) = 0.5f;
  // Only gene 5 copies another gene, and it shows as a 1 in the sixth column.
  drawn.GeneFreq(5).CopyGene = 1;
  for (int g = 1; g <= 4; ++g) drawn.GeneFreq(g).AlleleFreq(1) = 0.25f;
  OutputText frequencies;
  engine::write_population_text(frequencies, drawn, engine::PopFileType::Frequencies);
  // One frequency fewer than the gene's alleles is written: two of gene 5's three, and one for
  // each two-allele gene.
  const std::string body = crlf({"! Population structure", "   1   2   2   1   1   0   0.25000",
                                 "   2   2   2   1   1   0   0.25000", "   3   2   2   1   1   0   0.25000",
                                 "   4   2   2   1   1   0   0.25000", "   5   2   2   1   1   1   0.20000   0.30000"});
  std::string sized = middle;
  // The frequency population has 100 individuals, so the 7-character size line "    2\r\n" becomes
  // "  100\r\n"; its type line is followed by a seed line.
  sized.replace(sized.find("    2\r\n"), 7, "  100\r\n");
  EXPECT_EQ(frequencies.text(), head + crlf({"  2", "     12345       ! Random Seed"}) + sized + body);
  // Both populations are closed down, releasing their tables.
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), pop);
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), drawn);
}

TEST_F(OutputFiles, PopulationsReadBackAsWritten) {
  // Twelve alleles at gene 2 put every row into the comma layout.
  for (int many : {3, 12}) {
    build_genes({1, 1, 2}, {2, many, 2});
    // Setting the population-names flag makes the files carry PopName, which is checked after
    // reading back, leading blanks included.
    ge_system().PopNamesDefined = 1;
    Population pop = specified_population(3);
    pop.PopName = fit("  Named population", kPopNameLength);
    for (int i = 1; i <= 3; ++i) {
      pop.IndName(i) = fit("ind " + std::to_string(i), kIndNameLength);
      for (int g = 1; g <= 3; ++g)
        for (int h = 1; h <= 2; ++h) pop.Genotype(i, g, h) = std::int8_t(1 + (i * g + h) % ge_system().Genes(g).NumAlleles);
    }
    for (auto type : {engine::PopFileType::Alleles, engine::PopFileType::Specified}) {
      engine::write_population_file("back.pop", pop, type);
      Population back;
      BRLIB_READPOPULATION(back, std::string("back.pop"));
      // PopType read back equals the enum's value, so each enum value is the file's type number.
      EXPECT_EQ(back.PopType, int(type));
      EXPECT_EQ(back.PopName, pop.PopName);
      ASSERT_EQ(back.PopSize, 3);
      for (int i = 1; i <= 3; ++i) {
        // Only the specified type carries individual names; the alleles type is compared on
        // genotypes alone.
        if (type == engine::PopFileType::Specified) {
          EXPECT_EQ(back.IndName(i), pop.IndName(i));
        }
        for (int g = 1; g <= 3; ++g)
          for (int h = 1; h <= 2; ++h) EXPECT_EQ(back.Genotype(i, g, h), pop.Genotype(i, g, h)) << i << g << h;
      }
      BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), back);
    }
    // An allele the reader would refuse is never written.
    pop.Genotype(2, 3, 1) = 0;
    const std::string message = fatal_message([&] { engine::write_population_file("bad.pop", pop, engine::PopFileType::Alleles); });
    EXPECT_NE(message.find("bad.pop"), std::string::npos) << message;
    EXPECT_NE(message.find("individual 2"), std::string::npos) << message;
    BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), pop);
  }
}

TEST_F(OutputFiles, FrequenciesReadBackAsWritten) {
  // Genes have 3, 2 and 1 alleles, so they write two, one and no frequencies.
  build_genes({1, 2, 2}, {3, 2, 1});
  Population pop = frequency_population(50, 2147483646);
  pop.GeneFreq(1).AlleleFreq(1) = 0.125f;
  pop.GeneFreq(1).AlleleFreq(2) = 0.5f;
  // The order, sampling, zygosity and LD settings and CopyGene are changed on some genes, so all
  // five per-gene fields are checked through the round trip.
  pop.GeneFreq(1).AlleleOrderType = 1;
  pop.GeneFreq(1).SamplingType = 1;
  pop.GeneFreq(2).AlleleFreq(1) = 0.75f;
  pop.GeneFreq(2).ZygosityType = 2;
  pop.GeneFreq(2).LDType = 2;
  pop.GeneFreq(3).AlleleFreq(1) = 1.0f;
  engine::write_population_file("f.pop", pop, engine::PopFileType::Frequencies);
  Population back;
  BRLIB_READPOPULATION(back, std::string("f.pop"), 1);
  EXPECT_EQ(back.PopType, 2);
  EXPECT_EQ(back.PopSeed, 2147483646);
  EXPECT_EQ(back.PopSize, 50);
  for (int g = 1; g <= 3; ++g) {
    const GeneFrequencyRecord& a = pop.GeneFreq(g);
    const GeneFrequencyRecord& b = back.GeneFreq(g);
    EXPECT_EQ(std::vector<int>({a.AlleleOrderType, a.SamplingType, a.ZygosityType, a.LDType, a.CopyGene}),
              std::vector<int>({b.AlleleOrderType, b.SamplingType, b.ZygosityType, b.LDType, b.CopyGene}));
  }
  // The unwritten last frequency is read back as the remainder: 1 - 0.125 - 0.5 = 0.375 for gene
  // 1, 1 - 0.75 = 0.25 for gene 2, and 1.0 for the one-allele gene 3.
  EXPECT_EQ(std::vector<float>(back.GeneFreq(1).AlleleFreq.begin(), back.GeneFreq(1).AlleleFreq.end()),
            std::vector<float>({0.125f, 0.5f, 0.375f}));
  EXPECT_EQ(back.GeneFreq(2).AlleleFreq(2), 0.25f);
  EXPECT_EQ(back.GeneFreq(3).AlleleFreq(1), 1.0f);
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), pop);
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), back);
}

}  // namespace
