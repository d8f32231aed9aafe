// The families array's pooled storage (append, copy back, retain, split and pool) and the bulk
// files' layout, round trip and read errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BulkFiles.h"
#include "FileTables.h"
#include "Families.h"
#include "GenerationTestSystem.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using namespace gentest;
using brlib::Population;
using tallis::Families;

// Family f of `sizes`: plant j's allele at gene g on homologue h is a code of all four, and
// its parents are (100 f + j, 200 f + j).
Population coded_family(int f, int size) {
  // Gene 3 on homologue 2 gives f x 16 + j x 4 + 5; for f = 3 and j = 2 that is 61, which origins
  // reads back. Families 1 to 4 of at most 3 plants give codes of at most 81, within int8.
  Population p = make_population(size);
  for (int j = 1; j <= size; ++j) {
    for (int g = 1; g <= 3; ++g)
      for (int h = 1; h <= 2; ++h) p.Genotype(j, g, h) = std::int8_t(f * 16 + j * 4 + g + h);
    p.Parents(j, 1) = 100 * f + j;
    p.Parents(j, 2) = 200 * f + j;
  }
  return p;
}

// clear(3) matches the three genes of the fixture. A size of 0 goes through append_empty, so the
// family keeps its place.
Families coded_families(const std::vector<int>& sizes) {
  Families families;
  families.clear(3);
  for (std::size_t f = 0; f < sizes.size(); ++f) {
    if (sizes[f] == 0)
      families.append_empty();
    else
      families.append(coded_family(int(f) + 1, sizes[f]));
  }
  return families;
}

// Each plant as (its original family, plant), read back from its code.
std::vector<std::pair<int, int>> origins(const Families& families) {
  std::vector<std::pair<int, int>> out;
  for (int f = 1; f <= families.count(); ++f)
    for (int j = 1; j <= families.PopSize(f); ++j) {
      // parent / 100 gives the family and parent % 100 the plant, which holds while families stay
      // under 100 plants. The second parent is 200 f + j, that is the first plus 100 f.
      const int parent = families.Parents(f, j, 1);
      EXPECT_EQ(families.Parents(f, j, 2), parent + 100 * (parent / 100));
      EXPECT_EQ(families.Genotype(f, j, 3, 2), std::int8_t((parent / 100) * 16 + (parent % 100) * 4 + 5));
      out.emplace_back(parent / 100, parent % 100);
    }
  return out;
}

class FamiliesTest : public ::testing::Test {
protected:
  // Each test starts from three unlinked genes and shuts the library down afterwards.
  void SetUp() override { load_genes(3); }
  void TearDown() override { brlib::BRLIB_CLOSEDOWN(9); }
};

TEST_F(FamiliesTest, CopiesBackWhatWasAppended) {
  const Families families = coded_families({2, 0, 3});
  ASSERT_EQ(families.count(), 3);
  // 2 + 0 + 3 plants.
  EXPECT_EQ(families.total_plants(), 5u);
  Population out = make_population(7);
  // copy_to resizes the target from 7 to the family's 3 plants. For family 3, plant 3, the second
  // parent is 200 x 3 + 3 = 603.
  families.copy_to(3, out);
  const Population expected = coded_family(3, 3);
  EXPECT_EQ(out.PopSize, 3);
  EXPECT_EQ(alleles(out), alleles(expected));
  EXPECT_EQ(out.Parents(3, 2), 603);
  // Copying an empty family leaves PopSize 0 and no genotype array made.
  families.copy_to(2, out);
  EXPECT_EQ(out.PopSize, 0);
  EXPECT_FALSE(out.Genotype.made());
}

TEST_F(FamiliesTest, RetainSplitAndPoolKeepThePlantOrder) {
  Families families = coded_families({2, 0, 3, 1});
  const std::vector<std::uint8_t> keep{1, 1, 0, 1};
  // Keep flags are per family: family 3 goes, and family 2 stays with 0 plants.
  families.retain(keep);
  ASSERT_EQ(families.count(), 3);
  EXPECT_EQ(families.PopSize(2), 0);
  EXPECT_EQ(origins(families), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {4, 1}}));

  Families split = families;
  // One family per plant: the three plants give three families, and the empty family drops out.
  split.split_plants();
  ASSERT_EQ(split.count(), 3);
  for (int f = 1; f <= 3; ++f) EXPECT_EQ(split.PopSize(f), 1);
  EXPECT_EQ(origins(split), origins(families));

  families.pool_plants();
  ASSERT_EQ(families.count(), 1);
  EXPECT_EQ(families.PopSize(1), 3);
  EXPECT_EQ(origins(families), origins(split));

  // Pooling families that are all empty yields no family at all, not a single empty one.
  Families none = coded_families({0, 0});
  none.pool_plants();
  EXPECT_EQ(none.count(), 0);
}

TEST_F(FamiliesTest, PedigreeStringsExtendAndCutAt80) {
  tallis::PedigreeString s("C00000");
  // The separator and the field are appended after the text, and the string is padded to 80
  // characters.
  s.extend("- ", "   3");
  EXPECT_EQ(std::string(brlib::trim_right(s.view())), "C00000-    3");
  EXPECT_EQ(s.view().size(), 80u);
  tallis::PedigreeString full(std::string(78, 'x'));
  // Only 2 characters fit after 78, so the separator is kept and the field is cut.
  full.extend("-0", "  12");
  EXPECT_EQ(full.str(), std::string(78, 'x') + "-0");
}

// ---------------------------------------------------------------- bulk files

class BulkFilesTest : public FamiliesTest {
protected:
  testsupport::TempDir dir;
};

TEST_F(BulkFilesTest, LayoutIsPlantFastestThenGeneThenHomologue) {
  load_genes(2);
  Population p = make_population(3);
  // Rows written in order: h1 g1 (1 2 1), h1 g2 (2 2 1), h2 g1 (1 1 2), h2 g2 (2 1 1).
  const int values[2][2][3] = {{{1, 2, 1}, {2, 2, 1}}, {{1, 1, 2}, {2, 1, 1}}};  // [h][g][i]
  for (int h = 1; h <= 2; ++h)
    for (int g = 1; g <= 2; ++g)
      for (int i = 1; i <= 3; ++i) p.Genotype(i, g, h) = std::int8_t(values[h - 1][g - 1][i - 1]);
  tallis::BulkFileWriter out("one.dna");
  out.write_count(1);
  out.write_entry(p);
  out.close();
  // The entry count, the plant count, then all 12 alleles, each with a leading blank and CRLF
  // endings.
  EXPECT_EQ(dir.read("one.dna"), " 1\r\n 3\r\n 1 2 1 2 2 1 1 1 2 2 1 1\r\n");
}

TEST_F(BulkFilesTest, RoundTripKeepsEntriesOfSizeZeroInPlace) {
  num::RNSET(7);
  Families families;  // 45 x 3 x 2 values wrap over lines
  families.clear(3);
  families.append(random_population(2));
  families.append_empty();
  families.append(random_population(45));
  tallis::write_bulk_file("b.dna", families);
  tallis::BulkFileReader in("b.dna");
  ASSERT_EQ(in.read_count(), 3);
  Population p;
  for (int f = 1; f <= 3; ++f) {
    p.PopSize = in.read_size();
    ASSERT_EQ(p.PopSize, families.PopSize(f));
    // A size of 0 is followed by no genotypes, so the reader moves on to the next entry.
    if (p.PopSize == 0) continue;
    in.read_genotypes(p);
    for (int j = 1; j <= p.PopSize; ++j)
      for (int g = 1; g <= 3; ++g)
        for (int h = 1; h <= 2; ++h) EXPECT_EQ(p.Genotype(j, g, h), families.Genotype(f, j, g, h));
  }
}

TEST_F(BulkFilesTest, ReadErrorsNameTheFileAndLine) {
  load_genes(2);
  struct Case {
    std::string contents;
    std::string message;
  };
  const std::vector<Case> cases{
      {" 1\r\n 2\r\n 1 2 1 1\r\n 2 3 1 1\r\n", "Error reading file 'bad.dna', line 4: allele 3 of gene 1 is out of range"},
      {" 1\n 2\n 1 2 1 1\n 2 1 1          \n", "Error reading file 'bad.dna', line 5: end of file"},
      // An entry larger than the file is refused before its genotypes are made.
      {" 1\n 2\n 1 2 1 1\n",
       "Error reading file 'bad.dna', line 2: the 2 plants of the entry need more alleles than the rest of the file "
       "holds"},
      {" 1\n 2000000000\n 1 2\n",
       "Error reading file 'bad.dna', line 2: the 2000000000 plants of the entry need more alleles than the rest of "
       "the file holds"},
      {" 1\n x\n", "Error reading file 'bad.dna', line 2: 'x' is not an integer"},
      {" 1\n -1\n", "Error reading file 'bad.dna', line 2: the number of plants -1 is out of range"},
  };
  for (const Case& c : cases) {
    dir.write("bad.dna", c.contents);
    tallis::BulkFileReader in("bad.dna");
    in.read_count();
    Population p;
    try {
      p.PopSize = in.read_size();
      in.read_genotypes(p);
      ADD_FAILURE() << "no error for " << c.contents;
    } catch (const rt::Fatal& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A missing file fails when the reader is constructed.
  EXPECT_THROW(tallis::BulkFileReader("missing.dna"), rt::Fatal);
}

TEST_F(BulkFilesTest, NamesFollowTheOutputBaseName) {
  brlib::reset_file_tables();
  // With an empty base name the file names are bare; a base name adds a prefix and a dot.
  EXPECT_EQ(tallis::bulk_file_name(tallis::BulkFile::Before), "bulkbefore.dna");
  brlib::file_tables().OutputBaseName = brlib::fit("out/run1", brlib::kFileNameLength);
  EXPECT_EQ(tallis::bulk_file_name(tallis::BulkFile::Before), "out/run1.bulkbefore.dna");
  EXPECT_EQ(tallis::bulk_file_name(tallis::BulkFile::After), "out/run1.bulkafter.dna");

  brlib::file_tables().OutputBaseName = brlib::fit("run1", brlib::kFileNameLength);
  dir.write("run1.bulkbefore.dna", " 0\r\n");
  dir.write("run1.bulkafter.dna", " 0\r\n");
  dir.write("bulkbefore.dna", " 0\r\n");
  // Only files under the current base name are removed.
  tallis::remove_bulk_files();
  EXPECT_FALSE(rt::file_exists("run1.bulkbefore.dna"));
  EXPECT_FALSE(rt::file_exists("run1.bulkafter.dna"));
  EXPECT_TRUE(rt::file_exists("bulkbefore.dna"));  // another run's files stay
  brlib::reset_file_tables();
}

}  // namespace
