// The five generation operations on the flow fixture's system: test locations and the ".16"
// items, the gathering rules of each operation, the family order, the parents the plants carry,
// the pedigree strings, and seed sources 0 and 1 side by side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BulkFiles.h"
#include "FileTables.h"
#include "GESystem.h"
#include "GenerationFrame.h"
#include "GenerationTestSystem.h"
#include "Tallis_CrossingAndSelection.h"
#include "Tallis_PropagationAndSelection.h"
#include "Tallis_PropagationAndSelectionCB.h"
#include "Tallis_PropagationAndSelectionSS0.h"
#include "Tallis_PropagationAndSelectionSS1.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace {

using namespace gentest;
using brlib::Population;
using tallis::CrossNumberArray;
using tallis::Families;
using tallis::PedigreeArray;

std::vector<int> values(const CrossNumberArray& a) { return std::vector<int>(a.begin(), a.end()); }

std::vector<std::string> strings(const PedigreeArray& p) {
  std::vector<std::string> out;
  for (const tallis::PedigreeString& s : p) out.emplace_back(brlib::trim_right(s.view()));
  return out;
}

std::vector<int> sizes(const Families& f) {
  std::vector<int> out;
  for (int i = 1; i <= f.count(); ++i) out.push_back(f.PopSize(i));
  return out;
}

class Operations : public ::testing::Test {
protected:
  void SetUp() override {
    load_flow_system();
    rt::open(tallis::kTestLocationsUnit, "run.16", rt::Status::Replace);
    num::RNSET(12345);
    crossing_block = random_population(6);
    tallis::make_cross_parents_table(table, 3);
    const int rows[3][6] = {{1, 2, 1, 3, 4, 5}, {3, 4, 3, 1, 2, 6}, {5, 6, 5, 2, 1, 3}};
    for (int c = 1; c <= 3; ++c)
      for (int k = 1; k <= 6; ++k) table(c, k) = rows[c - 1][k - 1];
    tallis::common_settings().SelectionHistoryOutput = 1;
  }
  void TearDown() override {
    rt::close(tallis::kTestLocationsUnit);
    tallis::release_strategy_set();
    brlib::BRLIB_CLOSEDOWN(9);
  }

  // Families of the given sizes drawn at random; family f carries the pair of cross f (rows
  // cycling), cross number f and pedigree "C" followed by f.
  void incoming(const std::vector<int>& family_sizes) {
    families.clear(brlib::ge_system().NumGenes);
    const int nf = int(family_sizes.size());
    crosses.make(1, nf);
    pedigrees.make(1, nf);
    for (int f = 1; f <= nf; ++f) {
      const int n = family_sizes[std::size_t(f - 1)];
      if (n == 0) {
        families.append_empty();
      } else {
        Population p = random_population(n);
        for (int j = 1; j <= n; ++j) {
          p.Parents(j, 1) = table(1 + (f - 1) % 3, 1) + (j - 1);  // only plant 1's pair must carry on
          p.Parents(j, 2) = table(1 + (f - 1) % 3, 2);
        }
        families.append(p);
      }
      crosses(f) = f;
      pedigrees(f) = tallis::first_pedigree('C', f);
    }
  }

  testsupport::TempDir dir;
  Population crossing_block;
  tallis::CrossParentsTable table;
  Families families;
  CrossNumberArray crosses;
  PedigreeArray pedigrees;
};

TEST_F(Operations, TestLocationsTakeGivenTypesOrDrawFromTheTPE) {
  // ETFreq 0.6 and 0.4: a draw equal to the cumulative 0.6 takes the next type.
  struct Case {
    float u;
    int type;
  };
  for (const Case& c : {Case{0.1f, 1}, Case{std::nextafter(0.6f, 0.0f), 1}, Case{0.6f, 2}, Case{0.99f, 2}})
    EXPECT_EQ(tallis::drawn_environment_type(c.u), c.type) << c.u;

  RoundSettings settings;
  settings.locations = {2, 1, 0};
  tallis::SelectionRound round = make_round(settings);
  tallis::fix_test_locations(round);
  EXPECT_EQ(round.UsedETs(1), 2);
  EXPECT_EQ(round.UsedETs(2), 1);
  EXPECT_TRUE(round.UsedETs(3) == 1 || round.UsedETs(3) == 2);
  EXPECT_EQ(rt::unit(tallis::kTestLocationsUnit).line_in_hand(), "   2   1   " + std::to_string(round.UsedETs(3)));

  brlib::ge_system().NumETs = 1;
  EXPECT_EQ(tallis::drawn_environment_type(0.99f), 1);
}

TEST_F(Operations, FirstRoundKeepsOrderParentsAndDropsEmptiedFamilies) {
  incoming({3, 0, 2, 1});
  RoundSettings settings;
  settings.propagation = "self";
  settings.advance = "pedigree";
  settings.within = specification({{1, "TN", 2.0f}});
  tallis::SelectionRound round = make_round(settings);
  const Families before = families;
  tallis::TALLIS_PROPAGATIONANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, round, 6);

  // Every family selected: the three with plants go on, two plants each, one family per plant.
  EXPECT_EQ(sizes(families), std::vector<int>(6, 1));
  EXPECT_EQ(values(crosses), (std::vector<int>{1, 1, 3, 3, 4, 4}));
  EXPECT_EQ(strings(pedigrees), (std::vector<std::string>{"C    1-    1", "C    1-    2", "C    3-    1",
                                                          "C    3-    2", "C    4-    1", "C    4-    2"}));
  // Each plant carries the pair of its previous family's first plant.
  for (int f = 1; f <= families.count(); ++f) {
    const int from = crosses(f);
    EXPECT_EQ(families.Parents(f, 1, 1), before.Parents(from, 1, 1));
    EXPECT_EQ(families.Parents(f, 1, 2), before.Parents(from, 1, 2));
  }

  // A within-family selection that keeps no plant drops every family at the gathering, even
  // those the among-family selection keeps.
  incoming({3, 2});
  settings.within = specification({{1, "BN", 0.0f}});
  settings.advance = "bulk";
  round = make_round(settings);
  tallis::TALLIS_PROPAGATIONANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
  EXPECT_EQ(families.count(), 0);
  EXPECT_EQ(crosses.size(), 0u);
  EXPECT_EQ(pedigrees.size(), 0u);

  // Cross numbers that are not one per family are refused before anything is drawn.
  incoming({3, 2});
  crosses.make(1, 1);
  EXPECT_THROW(
      tallis::TALLIS_PROPAGATIONANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, round, 6),
      rt::Fatal);
}

TEST_F(Operations, FirstRoundSelectsFamiliesByTheirMeans) {
  incoming({2, 2, 2, 2, 2});
  RoundSettings settings;
  settings.propagation = "random";
  settings.advance = "bulk";
  settings.locations = {1, 2};
  settings.among = specification({{2, "TN", 2.0f}});
  tallis::SelectionRound round = make_round(settings);
  tallis::TALLIS_PROPAGATIONANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
  ASSERT_EQ(families.count(), 2);
  EXPECT_LT(crosses(1), crosses(2));  // families never reorder
  EXPECT_EQ(sizes(families), (std::vector<int>{12, 12}));
  EXPECT_EQ(strings(pedigrees)[0], "C    " + std::to_string(crosses(1)) + "-0  12");
  EXPECT_EQ(rt::unit(tallis::kTestLocationsUnit).line_in_hand(), "   1   2");
}

TEST_F(Operations, CrossingGenerationKeepsEmptiedFamiliesUnderBulk) {
  RoundSettings cb_settings;
  cb_settings.propagation = "clone";
  cb_settings.plots = 1;
  cb_settings.plants = 2;
  const tallis::SelectionRound cb_round = make_round(cb_settings);
  RoundSettings settings;
  settings.propagation = "singlecross";
  settings.advance = "bulk";
  settings.plots = 2;
  settings.plants = 2;
  settings.locations = {1, 2};
  tallis::SelectionRound round = make_round(settings);

  // Homozygous parents under "clone": every plant of a cross is the same single cross.
  for (int i = 1; i <= 6; ++i)
    for (int g = 1; g <= 7; ++g) crossing_block.Genotype(i, g, 2) = crossing_block.Genotype(i, g, 1);
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, cb_round, round);
  EXPECT_EQ(sizes(families), (std::vector<int>{8, 8, 8}));
  EXPECT_EQ(values(crosses), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(strings(pedigrees), (std::vector<std::string>{"C    1-0   8", "C    2-0   8", "C    3-0   8"}));
  for (int c = 1; c <= 3; ++c)
    for (int j = 1; j <= 8; ++j) {
      EXPECT_EQ(families.Parents(c, j, 1), table(c, 1));
      EXPECT_EQ(families.Parents(c, j, 2), table(c, 2));
      for (int g = 1; g <= 7; ++g) {
        EXPECT_EQ(families.Genotype(c, j, g, 1), crossing_block.Genotype(table(c, 1), g, 1));
        EXPECT_EQ(families.Genotype(c, j, g, 2), crossing_block.Genotype(table(c, 2), g, 1));
      }
    }

  // Emptied by within-family selection but flagged: kept as families of size 0.
  settings.within = specification({{1, "BN", 0.0f}});
  round = make_round(settings);
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, cb_round, round);
  EXPECT_EQ(sizes(families), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(strings(pedigrees), (std::vector<std::string>{"C    1-0   0", "C    2-0   0", "C    3-0   0"}));

  // Superbulk of the emptied families: no family at all.
  settings.advance = "superbulk";
  round = make_round(settings);
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, cb_round, round);
  EXPECT_EQ(families.count(), 0);

  // "self" stocks of homozygous parents give the same plants but take their draws.
  settings.within = {};
  settings.advance = "bulk";
  round = make_round(settings);
  num::RNSET(5);
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, cb_round, round);
  const Families cloned = families;
  const int after_clone = num::RNGET();
  RoundSettings self_settings = cb_settings;
  self_settings.propagation = "self";
  num::RNSET(5);
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, make_round(self_settings),
                                      round);
  EXPECT_EQ(families, cloned);
  EXPECT_NE(num::RNGET(), after_clone);

  // No crosses: no family, and the selection and advance run on nothing.
  tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 0, table, families, crosses, pedigrees, cb_round, round);
  EXPECT_EQ(families.count(), 0);
  EXPECT_EQ(crosses.size(), 0u);

  RoundSettings bad = cb_settings;
  bad.propagation = "random";
  try {
    tallis::TALLIS_CROSSINGANDSELECTION(crossing_block, 3, table, families, crosses, pedigrees, make_round(bad), round);
    ADD_FAILURE() << "no stop";
  } catch (const rt::Fatal& e) {
    EXPECT_EQ(std::string(e.what()), "Propagation Type for CB generation out of range!");
  }
}

TEST_F(Operations, CrossingBlockGenerationMakesAFamilyPerIndividual) {
  RoundSettings settings;
  settings.propagation = "clone";
  settings.advance = "bulk";
  settings.plots = 1;
  settings.plants = 3;
  tallis::SelectionRound round = make_round(settings);
  tallis::TALLIS_PROPAGATIONANDSELECTIONCB(crossing_block, families, crosses, pedigrees, round);
  EXPECT_EQ(values(crosses), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(strings(pedigrees)[5], "P    6-0   3");
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(families.Parents(i, j, 1), i);
      EXPECT_EQ(families.Parents(i, j, 2), i);
      for (int g = 1; g <= 7; ++g)
        for (int h = 1; h <= 2; ++h) EXPECT_EQ(families.Genotype(i, j, g, h), crossing_block.Genotype(i, g, h));
    }

  settings.propagation = "self";
  settings.advance = "superbulk";
  round = make_round(settings);
  tallis::TALLIS_PROPAGATIONANDSELECTIONCB(crossing_block, families, crosses, pedigrees, round);
  EXPECT_EQ(sizes(families), (std::vector<int>{18}));
  EXPECT_EQ(values(crosses), (std::vector<int>{0}));
  EXPECT_EQ(strings(pedigrees), (std::vector<std::string>{"P00000"}));
  EXPECT_EQ(families.Parents(1, 18, 1), 6);
}

TEST_F(Operations, SeedSourcesZeroAndOneAgreeOnTheSameFamilies) {
  incoming({3, 0, 2, 4, 1});
  RoundSettings settings;
  settings.propagation = "random";
  settings.locations = {2, 1};
  settings.within = specification({{1, "T", 0.5f}});
  settings.among = specification({{2, "TN", 3.0f}});
  const Families start = families;
  const CrossNumberArray start_crosses = crosses;
  const PedigreeArray start_pedigrees = pedigrees;

  tallis::SelectionRound round = make_round(settings);
  num::RNSET(777);
  tallis::TALLIS_PROPAGATIONANDSELECTIONSS0(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
  const Families kept = families;
  const CrossNumberArray kept_crosses = crosses;
  const PedigreeArray kept_pedigrees = pedigrees;
  const int stream = num::RNGET();
  ASSERT_EQ(kept.count(), 3);

  families = start;
  crosses = start_crosses;
  pedigrees = start_pedigrees;
  tallis::write_bulk_file(tallis::bulk_file_name(tallis::BulkFile::Before), families);
  round = make_round(settings);
  num::RNSET(777);
  tallis::TALLIS_PROPAGATIONANDSELECTIONSS1(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
  EXPECT_EQ(families, kept);
  EXPECT_EQ(values(crosses), values(kept_crosses));
  EXPECT_EQ(strings(pedigrees), strings(kept_pedigrees));
  EXPECT_EQ(num::RNGET(), stream);

  // "bulkafter" holds every entry (the empty one as size 0); "bulkbefore" the kept ones in order,
  // each the 6 of 12 progeny that within-family selection kept.
  tallis::BulkFileReader after(tallis::bulk_file_name(tallis::BulkFile::After));
  ASSERT_EQ(after.read_count(), 5);
  std::vector<int> after_sizes;
  Population p;
  for (int k = 1; k <= 5; ++k) {
    p.PopSize = after.read_size();
    after_sizes.push_back(p.PopSize);
    if (p.PopSize > 0) after.read_genotypes(p);
  }
  EXPECT_EQ(after_sizes, (std::vector<int>{6, 0, 6, 6, 6}));
  tallis::BulkFileReader before(tallis::bulk_file_name(tallis::BulkFile::Before));
  ASSERT_EQ(before.read_count(), 3);
  for (int k = 1; k <= 3; ++k) {
    const int n = before.read_size();
    EXPECT_EQ(n, kept.PopSize(k) == 0 ? 0 : 6);
    p.PopSize = n;
    if (n > 0) before.read_genotypes(p);
  }
}

TEST_F(Operations, SeedSourceOneCarriesEmptyEntriesFromRoundToRound) {
  incoming({2, 0, 3});
  RoundSettings settings;
  settings.propagation = "clone";
  settings.within = specification({{1, "BN", 0.0f}});  // every progeny emptied
  tallis::write_bulk_file(tallis::bulk_file_name(tallis::BulkFile::Before), families);
  for (int r = 2; r <= 3; ++r) {
    tallis::SelectionRound round = make_round(settings);
    tallis::TALLIS_PROPAGATIONANDSELECTIONSS1(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
    ASSERT_EQ(families.count(), 3) << "round " << r;
    EXPECT_EQ(dir.read(tallis::bulk_file_name(tallis::BulkFile::Before)), " 3\r\n 0\r\n 0\r\n 0\r\n");
  }
  // In round 3 every seed is empty: nothing is propagated, and the families stay as they were.
  EXPECT_EQ(sizes(families), (std::vector<int>{2, 0, 3}));

  // A bulk file that does not match the families array is refused with its name and line.
  dir.write(tallis::bulk_file_name(tallis::BulkFile::Before), " 2\r\n 0\r\n 0\r\n");
  tallis::SelectionRound round = make_round(settings);
  try {
    tallis::TALLIS_PROPAGATIONANDSELECTIONSS1(crossing_block, 3, table, families, crosses, pedigrees, round, 6);
    ADD_FAILURE() << "no stop";
  } catch (const rt::Fatal& e) {
    EXPECT_EQ(std::string(e.what()), "Error reading file 'bulkbefore.dna', line 1: 2 entries for 3 families");
  }
}

}  // namespace
