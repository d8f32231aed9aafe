/*
 * Tests of the engine job reader on the general sections of a job file, from the version line
 * through the environment types, traits and genes to the populations and diagnostic options. Each
 * test starts from the sample file, read once, and changes it line by line with with_line, which
 * replaces a numbered line, and before_line, which inserts above one. run_steps runs the reader up
 * to a given step and read_all runs it to the end; the results are checked in the system record,
 * the job data and the progress log. Failures are checked with ends_with_failure against a code
 * and an item number. Tests that loop over cases call SetUp and TearDown themselves, so each case
 * starts with a fresh reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineJobTest.h"
#include "Engine_ReadGeneral.h"

namespace {

using enginetest::before_line;
using enginetest::with_line;
using engine::JobStatus;

// Loaded once at start-up, so every test begins from the same sample text.
const std::string kSample = enginetest::read_fixture("engine/sample.bdl");

class ReadGeneralTest : public enginetest::EngineJobTest {};

TEST_F(ReadGeneralTest, SampleFileSectionsOneToSeven) {
  ASSERT_EQ(run_steps(kSample, 7), JobStatus::GoOn);
  // Each section writes a tab-indented header and then the number of each element as it is read,
  // so the last line has no line end yet.
  EXPECT_EQ(log(),
            "\t\tReading G-E System filename...\r\n"
            "\t\tReading E(NK) model details...\r\n"
            "\t\tReading Environment type details...  1"
            "\r\n\t\tReading Trait details...  1"
            "\r\n\t\tReading Gene details...  1  2");
  // Names are held padded to a fixed width, so they are compared against fit, not against the bare
  // word.
  EXPECT_EQ(data().GEOutputPrefix, brlib::fit("demo", 30));
  const brlib::GESystem& s = sys();
  EXPECT_EQ(s.NumModels, 1);
  EXPECT_EQ(s.GESeed, 0);
  EXPECT_EQ(s.NumGenes, 2);
  EXPECT_EQ(s.NumETs, 1);
  EXPECT_EQ(s.NumTraits, 1);
  EXPECT_EQ(s.ETNamesDefined, 1);
  EXPECT_EQ(s.TraitNamesDefined, 1);
  EXPECT_EQ(s.GeneNamesDefined + s.AlleleNamesDefined + s.NetworkNamesDefined + s.PluginNamesDefined +
                s.PopNamesDefined,
            0);
  EXPECT_EQ(s.ETs(1).ETName, brlib::fit("Dry", 30));
  EXPECT_EQ(s.ETs(1).ETFreq, 1.0f);
  const brlib::Trait& yield = s.Traits(1);
  EXPECT_EQ(yield.TraitName, brlib::fit("Yield", 30));
  EXPECT_EQ(yield.WithinErrorType, 2);
  EXPECT_EQ(yield.AmongErrorType, 2);
  EXPECT_EQ(yield.MixtureErrorType, 2);
  EXPECT_EQ(yield.ErrorTable(1, 1), 4.0f);
  EXPECT_EQ(yield.ErrorTable(1, 2), 0.0f);
  EXPECT_EQ(yield.ErrorTable(1, 3), 0.0f);
  // Trait 0 exists and holds a blank name.
  EXPECT_EQ(s.Traits(0).TraitName, brlib::blanks(30));

  const brlib::Gene& qtl = s.Genes(1);
  EXPECT_EQ(qtl.GeneChromosome, 1);
  EXPECT_EQ(qtl.RecombFreq, 0.5f);
  EXPECT_EQ(qtl.NumAlleles, 2);
  EXPECT_EQ(qtl.NumGeneTraits, 1);
  EXPECT_EQ(qtl.GeneTraits(1), 1);
  EXPECT_EQ(qtl.EffectType(1, 1), 0);
  EXPECT_EQ(qtl.GeneNetwork(1, 1), 0);
  EXPECT_EQ(qtl.GenePlugin(1, 1), 0);
  EXPECT_EQ(qtl.GenoValue(1, 1, 1), 10.0f);
  EXPECT_EQ(qtl.GenoValue(1, 1, 2), 8.0f);
  EXPECT_EQ(qtl.GenoValue(1, 1, 3), 6.0f);
  EXPECT_EQ(qtl.MarkerType, 0);
  // A gene without a marker has no MarkerValue table at all; the marker gene below has three
  // values, all zero.
  EXPECT_FALSE(qtl.MarkerValue.made());

  const brlib::Gene& marker = s.Genes(2);
  EXPECT_EQ(marker.RecombFreq, 0.1f);
  EXPECT_EQ(marker.NumGeneTraits, 0);
  EXPECT_EQ(marker.MarkerType, 3);
  EXPECT_EQ(marker.MarkerInput, -1);
  ASSERT_EQ(marker.MarkerValue.size(), 3u);
  for (float v : marker.MarkerValue) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(s.NumNetworks, 0);
  EXPECT_EQ(s.NumPlugins, 0);
}

TEST_F(ReadGeneralTest, SampleFileToTheEnd) {
  ASSERT_EQ(read_all(kSample), JobStatus::GoOn);
  EXPECT_EQ(data().NumPopulations, 1);
  EXPECT_EQ(data().ErrorPopulation, 1);
  EXPECT_EQ(data().PopulationPrefixes(1), brlib::fit("base", 30));
  const brlib::Population& base = data().Populations(1);
  EXPECT_EQ(base.PopSize, 100);
  EXPECT_EQ(base.PopType, 1);
  EXPECT_EQ(base.PopName, brlib::blanks(45));
  for (int g = 1; g <= 2; ++g) {
    const brlib::GeneFrequencyRecord& r = base.GeneFreq(g);
    // Only the sum of the four settings is checked, together with CopyGene and the even
    // frequencies.
    EXPECT_EQ(r.AlleleOrderType + r.SamplingType + r.ZygosityType + r.LDType, 4);
    EXPECT_EQ(r.CopyGene, 0);
    EXPECT_EQ(r.AlleleFreq(1), 0.5f);
    EXPECT_EQ(r.AlleleFreq(2), 0.5f);
  }
  EXPECT_EQ(data().GEDiagnosticLevel, 0);
  EXPECT_EQ(data().PopDiagnosticLevel, 0);
}

TEST_F(ReadGeneralTest, CarriageReturnLineEndsReadAlike) {
  std::string crlf;
  // Each LF becomes CR LF; the reader must give the same prefix and names as with LF alone.
  for (char c : kSample) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(read_all(crlf), JobStatus::GoOn) << log();
  EXPECT_EQ(data().GEOutputPrefix, brlib::fit("demo", 30));
  EXPECT_EQ(sys().ETs(1).ETName, brlib::fit("Dry", 30));
  EXPECT_EQ(data().PopulationPrefixes(1), brlib::fit("base", 30));
}

struct FailCase {
  const char* what;
  std::string text;
  // code and item are passed to ends_with_failure; item is 0 for records before any numbered
  // element, and 1 for those of the first environment type or trait.
  int code;
  int item;
};

TEST_F(ReadGeneralTest, FailuresNameTheirRecord) {
  const FailCase cases[] = {
      {"comment before the version line", "! comment\n" + kSample, 201, 0},
      {"version 2.3", with_line(kSample, 1, "*** Version 2.3.00  - 27th June 2003 ***"), 201, 0},
      {"short first line", with_line(kSample, 1, "*** Version "), 201, 0},
      {"empty file", "", 201, 0},
      {"no prefix", enginetest::kVersionLine + "\n! only comments\n", 102, 0},
      {"models not a number", with_line(kSample, 4, "one"), 103, 0},
      {"seed a real", with_line(kSample, 5, "1.5"), 104, 0},
      {"file ends before the genes", kSample.substr(0, kSample.find("2\n1\n1\n1 1 0")), 105, 0},
      {"ETs a word", with_line(kSample, 7, "x"), 106, 0},
      {"traits a word", with_line(kSample, 8, "x"), 107, 0},
      {"six flags", with_line(kSample, 9, "1 1 0 0 0 0 x"), 153, 0},
      {"comment between ET number and frequency", before_line(kSample, 12, "! frequency"), 109, 1},
      {"ET frequency a word", with_line(kSample, 12, "dry"), 109, 1},
      {"trait number a word", with_line(kSample, 13, "x"), 110, 1},
      {"file ends before the trait name", kSample.substr(0, kSample.find("Yield")), 110, 1},
      {"error types", with_line(kSample, 15, "2 2 x"), 111, 1},
      {"error row", with_line(kSample, 16, "4.0 x 0.0"), 112, 1},
  };
  for (const FailCase& c : cases) {
    // The fixture prepares and cleans up only around the whole test, so each case resets it
    // explicitly.
    SetUp();
    // Four steps are enough to reach every failure here.
    EXPECT_EQ(run_steps(c.text, 4), JobStatus::Failed) << c.what;
    EXPECT_TRUE(ends_with_failure(c.code, c.item)) << c.what << "\n" << log();
    TearDown();
  }
}

TEST_F(ReadGeneralTest, VersionLinesAccepted) {
  // Versions 2.2.04, 2.2.99 and a bare "2.2" pass the first step, while 2.3 and a line cut short
  // fail with the code used for a bad version line.
  for (const char* version : {"*** Version 2.2.99  - 27th June 2003 ***", "*** Version 2.2"}) {
    SetUp();
    EXPECT_EQ(run_steps(with_line(kSample, 1, version), 1), JobStatus::GoOn) << version;
    TearDown();
  }
}

TEST_F(ReadGeneralTest, CommentsAndBlankLinesWhereTheRulesAllowThem) {
  // A comment after the number of models, comments before the seed, an empty line between an
  // environment type's number and its frequency.
  std::string text = with_line(kSample, 4, "1   ! models");
  text = before_line(text, 5, "! seed\n\n! still the seed");
  text = before_line(text, 15, "");  // the ET frequency, three lines further down
  ASSERT_EQ(run_steps(text, 7), JobStatus::GoOn) << log();
  EXPECT_EQ(sys().ETs(1).ETFreq, 1.0f);
  EXPECT_EQ(sys().Genes(1).GenoValue(1, 1, 3), 6.0f);
}

TEST_F(ReadGeneralTest, NamesKeepLeadingBlanksAndAreCut) {
  std::string text = with_line(kSample, 11, "   Dry");
  text = with_line(text, 14, "A trait name of forty characters exactly");
  ASSERT_EQ(run_steps(text, 4), JobStatus::GoOn);
  EXPECT_EQ(sys().ETs(1).ETName, brlib::fit("   Dry", 30));
  // Names are cut to 30 characters: the 40-character name keeps "A trait name of forty characte".
  EXPECT_EQ(sys().Traits(1).TraitName, "A trait name of forty characte");
}

TEST_F(ReadGeneralTest, OnlyAFlagOfOneSetsNames) {
  // Trait names flag 2: the trait is read without its name line.
  std::string text = with_line(kSample, 9, "1, 2, 0, 0, 0, 0, 0");
  text = with_line(text, 14, "", true);
  ASSERT_EQ(run_steps(text, 7), JobStatus::GoOn) << log();
  EXPECT_EQ(sys().TraitNamesDefined, 2);
  EXPECT_EQ(sys().Traits(1).TraitName, brlib::blanks(30));
  EXPECT_EQ(sys().Traits(1).ErrorTable(1, 1), 4.0f);
}

TEST_F(ReadGeneralTest, ElementsAreNumberedByPosition) {
  // The second environment type is numbered 7 in the file, yet it is stored at index 2: the number
  // written is not used as the index.
  const std::string text = enginetest::head(1, 2, 0, "1 0 0 0 0 0 0") + "1\nWet\n0.5\n7\nDry\n0.5\n";
  ASSERT_EQ(run_steps(text, 4), JobStatus::GoOn);
  EXPECT_EQ(sys().ETs(2).ETName, brlib::fit("Dry", 30));
}

TEST_F(ReadGeneralTest, WithoutEnvironmentTypesTraitsHaveNoErrorRows) {
  // Zero environment types and two traits: each trait record is a number and its error types, with
  // no error rows.
  const std::string text = enginetest::head(1, 0, 2) + "1\n2 2 2\n2\n1 1 1\n";
  ASSERT_EQ(run_steps(text, 4), JobStatus::GoOn);
  EXPECT_EQ(log(),
            "\t\tReading G-E System filename...\r\n\t\tReading E(NK) model details...\r\n"
            "\t\tReading Environment type details...\r\n\t\tReading Trait details...  1  2");
  EXPECT_EQ(sys().Traits(2).WithinErrorType, 1);
  EXPECT_EQ(sys().Traits(2).ErrorTable.size(), 0u);
}

TEST_F(ReadGeneralTest, NegativeCountsGiveEmptyTables) {
  // Counts of -1 and -2 still make the tables, which are left empty.
  ASSERT_EQ(run_steps(enginetest::head(1, -1, -2) + "1\n", 4), JobStatus::GoOn);
  EXPECT_TRUE(sys().ETs.made());
  EXPECT_EQ(sys().ETs.size(), 0u);
  EXPECT_EQ(sys().Traits.size(), 0u);
}

TEST_F(ReadGeneralTest, ErrorRowsWithTwoValuesPutTheFileOutOfStep) {
  // Two ETs, rows of two values: the first row takes the next row's first value.
  const std::string text = enginetest::head(1, 2, 1) + "1\n0.5\n2\n0.5\n1\n2 2 2\n1.0 2.0\n3.0 4.0\n5.0 6.0\n7.0 8.0\n";
  ASSERT_EQ(run_steps(text, 4), JobStatus::GoOn);
  EXPECT_EQ(sys().Traits(1).ErrorTable(1, 3), 3.0f);
  EXPECT_EQ(sys().Traits(1).ErrorTable(2, 1), 5.0f);
}

}  // namespace
