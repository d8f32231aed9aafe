// Meiosis and the mating designs: exact draws and their order, and the genetics they must give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Cross.h"
#include "Brlibm_Cross2Populations.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"
#include "runtime/Stop.h"

namespace brlib {
namespace {

// This is the record-part code handed to BRLIB_INITIALISE for making genotype tables.
constexpr int kGenotypes = 1;
// This is the code handed to BRLIB_CLOSEDOWN in SetUp and TearDown to release the system between
// tests.
constexpr int kReleaseSystem = 9;

// Two-allele genes with the given recombination frequencies (to the gene before each).
void load_genes(const std::vector<float>& recomb) {
  // NumGenes is set before Genes.make so the table covers genes 1 to NumGenes. ge_system_changed
  // is called after the edits, and an empty vector gives a system with no genes.
  GESystem& ge = ge_system();
  ge.NumGenes = int(recomb.size());
  ge.Genes.make(1, ge.NumGenes);
  for (int g = 1; g <= ge.NumGenes; ++g) ge.Genes(g).RecombFreq = recomb[std::size_t(g - 1)];
  ge_system_changed();
}

// `chromosomes` chromosomes of `per_chromosome` genes: 0.5 at each first gene, r elsewhere.
std::vector<float> linkage_map(int chromosomes, int per_chromosome, float r) {
  // For example, linkage_map(2, 5, 0.01) gives 0.5, 0.01, 0.01, 0.01, 0.01, 0.5, 0.01, 0.01, 0.01,
  // 0.01.
  std::vector<float> map;
  for (int c = 0; c < chromosomes; ++c)
    for (int g = 0; g < per_chromosome; ++g) map.push_back(g == 0 ? 0.5f : r);
  return map;
}

Population make_population(int size) {
  Population p;
  p.PopSize = size;
  BRLIB_INITIALISE(kGenotypes, p);
  return p;
}

// Every individual carries `first` on homologue 1 and `second` on homologue 2 at every gene.
Population uniform_population(int size, std::int8_t first, std::int8_t second) {
  // Genotypes are set for the gene count of the system loaded at the time of the call.
  Population p = make_population(size);
  const int genes = ge_system().NumGenes;
  for (int i = 1; i <= size; ++i)
    for (int g = 1; g <= genes; ++g) {
      p.Genotype(i, g, 1) = first;
      p.Genotype(i, g, 2) = second;
    }
  return p;
}

// The stream's state after seeding with `seed` and drawing `count` uniforms.
std::int32_t state_after(std::int32_t seed, long count) {
  // Comparing RNGET after a call with this value checks how many uniforms the call consumed.
  num::RNSET(seed);
  for (long k = 0; k < count; ++k) num::rnun1();
  return num::RNGET();
}

// Fraction of heterozygous genes over all individuals and genes.
double heterozygosity(const Population& p) {
  const int genes = ge_system().NumGenes;
  long het = 0;
  for (int i = 1; i <= p.PopSize; ++i)
    for (int g = 1; g <= genes; ++g) het += p.Genotype(i, g, 1) != p.Genotype(i, g, 2);
  // Each individual and gene counts once, so an F1 heterozygous everywhere gives 1.0.
  return double(het) / (double(p.PopSize) * genes);
}

std::vector<std::int8_t> all_alleles(const Population& p) {
  // The alleles run by individual, then homologue, then gene, so equal vectors mean equal
  // populations.
  std::vector<std::int8_t> out;
  const int genes = ge_system().NumGenes;
  for (int i = 1; i <= p.PopSize; ++i)
    for (int h = 1; h <= 2; ++h)
      for (int g = 1; g <= genes; ++g) out.push_back(p.Genotype(i, g, h));
  return out;
}

class Cross : public ::testing::Test {
protected:
  // Closing down in SetUp as well removes a system that an earlier test may have left behind.
  void SetUp() override { BRLIB_CLOSEDOWN(kReleaseSystem); }
  void TearDown() override { BRLIB_CLOSEDOWN(kReleaseSystem); }
};

// ---------------------------------------------------------------- the draws and their order

// Two parents whose homologues differ at every gene, so that every phase change shows.
struct TwoParents {
  Population parents;
  // Parent 1 carries 1 and 2 and parent 2 carries 3 and 4, so each progeny allele names the parent
  // and homologue it came from.
  TwoParents() : parents(make_population(2)) {
    const int genes = ge_system().NumGenes;
    for (int g = 1; g <= genes; ++g) {
      parents.Genotype(1, g, 1) = 1;
      parents.Genotype(1, g, 2) = 2;
      parents.Genotype(2, g, 1) = 3;
      parents.Genotype(2, g, 2) = 4;
    }
  }
};

TEST_F(Cross, ModeOneDrawsEachGameteWholeFirstParentFirst) {
  // 21 genes: two blocks of eight and a tail of five, phases carried across each boundary.
  load_genes({0.5f, 0.3f, 0.1f, 0.5f, 0.45f, 0.2f, 0.0f, 0.35f, 0.4f, 0.05f, 0.5f,
              0.25f, 0.3f, 0.15f, 0.45f, 0.2f, 0.5f, 0.1f, 0.4f, 0.3f, 0.35f});
  constexpr int G = 21;
  TwoParents tp;
  Population progeny = make_population(5);
  // Both orders of a pair and selfings of each parent are included.
  const int pairs[5][2] = {{1, 2}, {2, 1}, {1, 1}, {2, 2}, {1, 2}};
  for (int i = 1; i <= 5; ++i) {
    progeny.Parents(i, 1) = pairs[i - 1][0];
    progeny.Parents(i, 2) = pairs[i - 1][1];
  }
  num::RNSET(2024);
  BRLIB_CROSS(tp.parents, progeny, 1);

  // The same rule applied to the stream drawn gene vector by gene vector.
  num::RNSET(2024);
  const GESystem& ge = ge_system();
  for (int i = 1; i <= 5; ++i) {
    // u[0] holds the G deviates of the gamete from Parents(i, 1), drawn whole before the G
    // deviates of the second gamete.
    std::vector<float> u[2] = {std::vector<float>(G), std::vector<float>(G)};
    num::RNUN(G, u[0].data());
    num::RNUN(G, u[1].data());
    for (int h = 1; h <= 2; ++h) {
      const int parent = progeny.Parents(i, h);
      int phase = 0;
      for (int g = 1; g <= G; ++g) {
        // The phase starts on homologue 1 and flips before gene g is read when the deviate is
        // below its RecombFreq. So gene 1's 0.5 gives a free start, and gene 7's 0.0 never flips.
        if (u[h - 1][std::size_t(g - 1)] < ge.Genes(g).RecombFreq) phase = 1 - phase;
        EXPECT_EQ(progeny.Genotype(i, g, h), tp.parents.Genotype(parent, g, 1 + phase))
            << "progeny " << i << " gene " << g << " homologue " << h;
      }
    }
  }
  // Five progeny with two gametes of 21 genes each take 210 uniforms.
  EXPECT_EQ(num::RNGET(), state_after(2024, 2L * G * 5));
}

TEST_F(Cross, DrawingGeneByGeneAlternatingWouldGiveOtherProgeny) {
  load_genes(std::vector<float>(40, 0.5f));
  TwoParents tp;
  Population progeny = make_population(1);
  progeny.Parents(1, 1) = 1;
  progeny.Parents(1, 2) = 2;
  num::RNSET(77);
  BRLIB_CROSS(tp.parents, progeny, 1);

  num::RNSET(77);
  int phase[2] = {0, 0};
  int differences = 0;
  // Here the draws alternate between the two homologues at every gene. With 40 genes at 0.5 this
  // order must disagree with the progeny somewhere.
  for (int g = 1; g <= 40; ++g)
    for (int h = 0; h < 2; ++h) {
      if (num::rnun1() < 0.5f) phase[h] = 1 - phase[h];
      differences += progeny.Genotype(1, g, h + 1) != tp.parents.Genotype(h + 1, g, 1 + phase[h]);
    }
  EXPECT_GT(differences, 0);
}

TEST_F(Cross, SameSeedSameProgenyAndHomozygousParentsStillDraw) {
  load_genes(linkage_map(3, 10, 0.1f));
  Population parents = uniform_population(4, 1, 1);
  parents.Genotype(2, 5, 2) = 2;  // one heterozygous gene in parent 2
  Population a = make_population(20);
  for (int i = 1; i <= 20; ++i) {
    // The parent numbers stay within 1 to 4, the parent population's size.
    a.Parents(i, 1) = 1 + i % 4;
    a.Parents(i, 2) = 1 + (i / 4) % 4;
  }
  Population b = make_population(20);
  for (int i = 1; i <= 20; ++i) {
    b.Parents(i, 1) = a.Parents(i, 1);
    b.Parents(i, 2) = a.Parents(i, 2);
  }
  num::RNSET(31415);
  BRLIB_CROSS(parents, a, 1);
  num::RNSET(31415);
  BRLIB_CROSS(parents, b, 1);
  EXPECT_EQ(all_alleles(a), all_alleles(b));
  // There are 30 genes and 20 progeny, so 1200 draws, the same count as with fully heterozygous
  // parents.
  EXPECT_EQ(num::RNGET(), state_after(31415, 2L * 30 * 20));

  // A parent homozygous at every gene gives its genotype whatever the draws.
  Population selfs = make_population(3);
  // Both gametes come from parent 1, which is 1/1 at every gene, yet 2 x 30 x 3 = 180 uniforms are
  // still drawn.
  for (int i = 1; i <= 3; ++i) selfs.Parents(i, 1) = selfs.Parents(i, 2) = 1;
  num::RNSET(5);
  BRLIB_CROSS(parents, selfs, 1);
  for (std::int8_t allele : all_alleles(selfs)) EXPECT_EQ(allele, 1);
  EXPECT_EQ(num::RNGET(), state_after(5, 2L * 30 * 3));
}

TEST_F(Cross, FreeStartAndNoRecombinationGivesWholeParentalHomologues) {
  // Only gene 1 can switch the phase, so each gamete is one whole parental homologue, chosen by
  // its first deviate.
  load_genes({0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  TwoParents tp;
  Population progeny = make_population(400);
  for (int i = 1; i <= 400; ++i) {
    progeny.Parents(i, 1) = 1;
    progeny.Parents(i, 2) = 2;
  }
  num::RNSET(99);
  BRLIB_CROSS(tp.parents, progeny, 1);
  int starts_on_second = 0;
  for (int i = 1; i <= 400; ++i) {
    for (int g = 2; g <= 8; ++g) {
      EXPECT_EQ(progeny.Genotype(i, g, 1), progeny.Genotype(i, 1, 1));
      EXPECT_EQ(progeny.Genotype(i, g, 2), progeny.Genotype(i, 1, 2));
    }
    // Homologue 1 comes from parent 1, which carries 1 and 2, so allele 2 there means the gamete
    // started on the second homologue.
    starts_on_second += progeny.Genotype(i, 1, 1) == 2;
  }
  EXPECT_NEAR(starts_on_second / 400.0, 0.5, 0.1);  // 4 standard errors
}

TEST_F(Cross, ModesOtherThanOneAndTwoChangeNothingAndDrawNothing) {
  load_genes({0.5f, 0.5f});
  TwoParents tp;
  for (int mode : {0, 3, -1, 12}) {
    // The progeny is preset to 7 and 8, alleles the parents do not carry, so any write would show.
    Population progeny = uniform_population(2, 7, 8);
    progeny.Parents(1, 1) = progeny.Parents(1, 2) = 1;
    progeny.Parents(2, 1) = progeny.Parents(2, 2) = 2;
    num::RNSET(4242);
    BRLIB_CROSS(tp.parents, progeny, mode);
    // The state is compared with the seed itself: with no draw taken, RNGET still reads what RNSET
    // set.
    EXPECT_EQ(num::RNGET(), 4242) << "mode " << mode;
    for (std::int8_t allele : all_alleles(progeny)) ASSERT_TRUE(allele == 7 || allele == 8);
  }
}

TEST_F(Cross, ParentNumbersOutsideTheParentPopulationEndTheProgram) {
  load_genes({0.5f, 0.5f});
  TwoParents tp;
  for (int bad : {0, 3, -1}) {
    Population progeny = make_population(2);
    progeny.Parents(1, 1) = progeny.Parents(1, 2) = 1;
    progeny.Parents(2, 1) = 2;
    // 0 and -1 lie below the parent numbers and 3 lies past PopSize 2.
    progeny.Parents(2, 2) = bad;
    EXPECT_THROW(BRLIB_CROSS(tp.parents, progeny, 1), rt::Fatal) << bad;
  }
  // This progeny has a size but no tables made.
  Population unmade;
  unmade.PopSize = 2;
  EXPECT_THROW(BRLIB_CROSS(tp.parents, unmade, 1), rt::Fatal);
  // Arrays keep their size when the system changes: a progeny made for 2 genes is refused for 3.
  Population progeny = make_population(1);
  progeny.Parents(1, 1) = progeny.Parents(1, 2) = 1;
  // tp and progeny were both made for two genes before the system grew to three.
  load_genes({0.5f, 0.5f, 0.5f});
  EXPECT_THROW(BRLIB_CROSS(tp.parents, progeny, 2), rt::Fatal);
}

TEST_F(Cross, ASystemWithoutGenesDrawsNothing) {
  load_genes({});
  Population parents = make_population(2);
  Population progeny = make_population(3);
  // The parent numbers alternate between 2 and 1.
  for (int i = 1; i <= 3; ++i) progeny.Parents(i, 1) = progeny.Parents(i, 2) = 1 + i % 2;
  for (int mode : {1, 2}) {
    num::RNSET(17);
    BRLIB_CROSS(parents, progeny, mode);
    EXPECT_EQ(num::RNGET(), 17) << mode;
  }
}

// ---------------------------------------------------------------- recombination against theory

// Recombinant gametes between gene a and gene b of an F1 (coupling: 1 1 ... / 2 2 ...).
double recombinant_fraction(const Population& progeny, int a, int b) {
  // In an F1 in coupling, a gamete is recombinant between a and b exactly when its alleles there
  // differ. The count is divided by the 2N gametes.
  long recombinant = 0;
  for (int i = 1; i <= progeny.PopSize; ++i)
    for (int h = 1; h <= 2; ++h) recombinant += progeny.Genotype(i, a, h) != progeny.Genotype(i, b, h);
  return double(recombinant) / (2.0 * progeny.PopSize);
}

TEST_F(Cross, RecombinantFractionEqualsRecombinationFrequency) {
  struct Case {
    float r1, r2;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.05f, 0.2f}, {0.2f, 0.3f}, {0.5f, 0.1f}, {0.35f, 0.5f}};
  const int n = 20000;  // 40000 gametes
  std::int32_t seed = 1001;
  for (const Case& c : cases) {
    // The three genes 7, 8 and 9 straddle the boundary of two blocks of eight genes.
    std::vector<float> map(16, 0.0f);
    // map[7] is gene 8's frequency (between genes 7 and 8) and map[8] is gene 9's; every other
    // gene after the first is fully linked.
    map[0] = 0.5f;
    map[7] = c.r1;
    map[8] = c.r2;
    load_genes(map);
    Population f1 = uniform_population(1, 1, 2);
    Population progeny = make_population(n);
    for (int i = 1; i <= n; ++i) progeny.Parents(i, 1) = progeny.Parents(i, 2) = 1;
    num::RNSET(seed++);
    BRLIB_CROSS(f1, progeny, 1);
    // Without interference a gamete is recombinant between 7 and 9 when exactly one interval
    // recombines: r1 + r2 - 2 r1 r2. For example, 0.05 and 0.2 give 0.23, and 0.5 and 0.1 give
    // 0.5.
    const double r13 = double(c.r1) + c.r2 - 2.0 * c.r1 * c.r2;
    // The tolerance is four binomial standard errors over 2n gametes; the 1e-12 lets r = 0 match
    // an exact zero.
    const auto tolerance = [&](double r) { return 4.0 * std::sqrt(r * (1.0 - r) / (2.0 * n)) + 1e-12; };
    EXPECT_NEAR(recombinant_fraction(progeny, 7, 8), c.r1, tolerance(c.r1)) << c.r1 << " " << c.r2;
    EXPECT_NEAR(recombinant_fraction(progeny, 8, 9), c.r2, tolerance(c.r2)) << c.r1 << " " << c.r2;
    EXPECT_NEAR(recombinant_fraction(progeny, 7, 9), r13, tolerance(r13)) << c.r1 << " " << c.r2;
    // Genes 1 to 7 and genes 9 to 16 are joined by frequency 0, so they can never recombine.
    EXPECT_EQ(recombinant_fraction(progeny, 1, 7), 0.0);
    EXPECT_EQ(recombinant_fraction(progeny, 9, 16), 0.0);
  }
}

TEST_F(Cross, FreeRecombinationAtChromosomeStartsAssortsChromosomesIndependently) {
  // The last gene of chromosome 1 and the first of chromosome 2 are unlinked.
  load_genes(linkage_map(2, 5, 0.01f));
  Population f1 = uniform_population(1, 1, 2);
  Population progeny = make_population(10000);
  for (int i = 1; i <= 10000; ++i) progeny.Parents(i, 1) = progeny.Parents(i, 2) = 1;
  num::RNSET(2718);
  BRLIB_CROSS(f1, progeny, 1);
  EXPECT_NEAR(recombinant_fraction(progeny, 5, 6), 0.5, 0.01);
  // Four intervals at 0.01 give an odd number of crossovers with probability (1 - 0.98^4) / 2,
  // about 0.0388. The standard error over 20000 gametes is about 0.0014.
  EXPECT_NEAR(recombinant_fraction(progeny, 1, 5), 4 * 0.01, 0.006);
}

// ---------------------------------------------------------------- doubled haploids

TEST_F(Cross, DoubledHaploidsAreHomozygousAndAnF1sSegregateOneToOne) {
  // Mode 2 makes one gamete from Parents(i, 1) and puts it on both homologues. This gives no
  // heterozygotes, and each gene shows allele 2 half the time because every chromosome starts on a
  // free phase.
  load_genes(linkage_map(4, 10, 0.2f));
  Population f1 = uniform_population(1, 1, 2);
  const int n = 5000;
  Population dh = make_population(n);
  for (int i = 1; i <= n; ++i) {
    dh.Parents(i, 1) = 1;
    dh.Parents(i, 2) = -7;  // not read by mode 2
  }
  num::RNSET(8080);
  BRLIB_CROSS(f1, dh, 2);
  EXPECT_EQ(heterozygosity(dh), 0.0);
  // Forty genes with one gamete per individual take 40n uniforms.
  EXPECT_EQ(num::RNGET(), state_after(8080, 40L * n));  // one gamete per individual
  for (int g = 1; g <= 40; ++g) {
    int second = 0;
    for (int i = 1; i <= n; ++i) second += dh.Genotype(i, g, 1) == 2;
    EXPECT_NEAR(second / double(n), 0.5, 4.0 * std::sqrt(0.25 / n)) << "gene " << g;
  }
}

TEST_F(Cross, DoubledHaploidIsTheFirstGameteOfModeOneOnBothHomologues) {
  load_genes({0.5f, 0.25f, 0.25f, 0.5f, 0.1f, 0.3f, 0.2f, 0.45f, 0.4f, 0.1f, 0.5f, 0.35f, 0.3f,
              0.05f, 0.25f, 0.4f, 0.3f, 0.2f, 0.5f});
  constexpr int G = 19;
  TwoParents tp;
  Population dh = make_population(6);
  // The first parent alternates between 2 and 1.
  for (int i = 1; i <= 6; ++i) dh.Parents(i, 1) = 1 + i % 2;
  num::RNSET(616);
  BRLIB_CROSS(tp.parents, dh, 2);
  num::RNSET(616);
  const GESystem& ge = ge_system();
  for (int i = 1; i <= 6; ++i) {
    std::vector<float> u(G);
    num::RNUN(G, u.data());
    int phase = 0;
    for (int g = 1; g <= G; ++g) {
      if (u[std::size_t(g - 1)] < ge.Genes(g).RecombFreq) phase = 1 - phase;
      // The expected allele follows the mode-one rule for a first gamete, using G deviates per
      // individual.
      const std::int8_t expected = tp.parents.Genotype(dh.Parents(i, 1), g, 1 + phase);
      EXPECT_EQ(dh.Genotype(i, g, 1), expected);
      EXPECT_EQ(dh.Genotype(i, g, 2), expected);
    }
  }
}

// ---------------------------------------------------------------- two parent populations

TEST_F(Cross, TwoPopulationsTakeTheFirstParentFromTheFirstAndDrawAsModeOne) {
  load_genes(linkage_map(2, 6, 0.15f));
  Population mothers = uniform_population(3, 1, 2);
  Population fathers = uniform_population(2, 3, 4);
  Population progeny = make_population(8);
  for (int i = 1; i <= 8; ++i) {
    // Column 1 indexes the three mothers and column 2 the two fathers, so homologue 1 must hold 1
    // or 2 and homologue 2 must hold 3 or 4.
    progeny.Parents(i, 1) = 1 + i % 3;
    progeny.Parents(i, 2) = 1 + i % 2;
  }
  num::RNSET(555);
  BRLIB_CROSS2POPULATIONS(mothers, fathers, progeny);
  const std::int32_t after = num::RNGET();
  for (int i = 1; i <= 8; ++i)
    for (int g = 1; g <= 12; ++g) {
      EXPECT_TRUE(progeny.Genotype(i, g, 1) == 1 || progeny.Genotype(i, g, 1) == 2);
      EXPECT_TRUE(progeny.Genotype(i, g, 2) == 3 || progeny.Genotype(i, g, 2) == 4);
    }

  // One population holding both sets of alleles, crossed by mode 1 with the same draws, gives
  // the same gametes.
  Population both = make_population(5);
  for (int g = 1; g <= 12; ++g)
    for (int i = 1; i <= 5; ++i) {
      // Individuals 1 to 3 copy the mothers and 4 and 5 copy the fathers, so father f becomes
      // parent 3 + f.
      both.Genotype(i, g, 1) = i <= 3 ? 1 : 3;
      both.Genotype(i, g, 2) = i <= 3 ? 2 : 4;
    }
  Population again = make_population(8);
  for (int i = 1; i <= 8; ++i) {
    again.Parents(i, 1) = progeny.Parents(i, 1);
    again.Parents(i, 2) = 3 + progeny.Parents(i, 2);
  }
  num::RNSET(555);
  BRLIB_CROSS(both, again, 1);
  EXPECT_EQ(all_alleles(again), all_alleles(progeny));
  EXPECT_EQ(num::RNGET(), after);

  // Parent numbers are bounded by their own population.
  progeny.Parents(1, 2) = 3;
  EXPECT_THROW(BRLIB_CROSS2POPULATIONS(mothers, fathers, progeny), rt::Fatal);
}

// ---------------------------------------------------------------- mating designs

std::vector<int> parent_column(const Population& p, int column) {
  std::vector<int> out;
  for (int i = 1; i <= p.PopSize; ++i) out.push_back(p.Parents(i, column));
  return out;
}

std::vector<int> rnund(int n, int k) {
  std::vector<int> out(static_cast<std::size_t>(n));
  // The n values are drawn uniformly from 1 to k.
  num::RNUND(n, k, out.data());
  return out;
}

TEST_F(Cross, RandomMatingDrawsTheFirstColumnThenTheSecondThenCrosses) {
  load_genes(linkage_map(2, 4, 0.2f));
  Population parents = uniform_population(7, 1, 2);
  Population progeny = make_population(25);
  num::RNSET(9001);
  // Design 1 draws the first parent column, then the second, then crosses by mode 1.
  BRLIB_CROSSCOMMON(parents, progeny, 1);

  num::RNSET(9001);
  const std::vector<int> first = rnund(25, 7);
  const std::vector<int> second = rnund(25, 7);
  EXPECT_EQ(parent_column(progeny, 1), first);
  EXPECT_EQ(parent_column(progeny, 2), second);
  Population expected = make_population(25);
  for (int i = 1; i <= 25; ++i) {
    expected.Parents(i, 1) = first[std::size_t(i - 1)];
    expected.Parents(i, 2) = second[std::size_t(i - 1)];
  }
  BRLIB_CROSS(parents, expected, 1);
  EXPECT_EQ(all_alleles(progeny), all_alleles(expected));
  // There are 25 draws per column and then 2 x 8 x 25 for the gametes, 450 in all, with each RNUND
  // value counting as one uniform.
  EXPECT_EQ(num::RNGET(), state_after(9001, 2L * 25 + 2L * 8 * 25));
}

TEST_F(Cross, SelfingWithoutCountSelfsOneDrawnParentPerProgeny) {
  load_genes({0.5f, 0.5f, 0.5f});
  Population parents = uniform_population(5, 1, 2);
  Population progeny = make_population(12);
  num::RNSET(1234);
  BRLIB_CROSSCOMMON(parents, progeny, 2);
  num::RNSET(1234);
  EXPECT_EQ(parent_column(progeny, 1), rnund(12, 5));
  // Selfing copies the drawn parent into column 2, so the stream takes 12 parent draws and then 2
  // x 3 x 12 for the cross.
  EXPECT_EQ(parent_column(progeny, 2), parent_column(progeny, 1));
  EXPECT_EQ(num::RNGET(), state_after(1234, 12L + 2L * 3 * 12));
}

TEST_F(Cross, SelfingWithCountGivesNProgenyPerParentInOrderAndDrawsOnlyForTheCross) {
  load_genes({0.5f, 0.5f});
  Population parents = uniform_population(3, 1, 2);
  Population progeny = make_population(8);
  // Every row is preset to parent 2 so the rows the design leaves alone still name a valid parent.
  for (int i = 1; i <= 8; ++i) progeny.Parents(i, 1) = progeny.Parents(i, 2) = 2;
  num::RNSET(50);
  BRLIB_CROSSCOMMON(parents, progeny, 2, 2);
  // Three parents with two progeny each fill rows 1 to 6 in order; rows 7 and 8 keep the preset 2.
  EXPECT_EQ(parent_column(progeny, 1), (std::vector<int>{1, 1, 2, 2, 3, 3, 2, 2}));
  EXPECT_EQ(parent_column(progeny, 2), (std::vector<int>{1, 1, 2, 2, 3, 3, 2, 2}));
  // No parent is drawn: the 32 uniforms are the two gametes of two genes for each of the eight
  // rows.
  EXPECT_EQ(num::RNGET(), state_after(50, 2L * 2 * 8));

  // n below 1 sets no row; the cross still runs over all rows.
  num::RNSET(50);
  BRLIB_CROSSCOMMON(parents, progeny, 2, 0);
  EXPECT_EQ(parent_column(progeny, 1), (std::vector<int>{1, 1, 2, 2, 3, 3, 2, 2}));
  EXPECT_EQ(num::RNGET(), state_after(50, 2L * 2 * 8));

  // More progeny asked for than the progeny holds: refused before anything is written.
  EXPECT_THROW(BRLIB_CROSSCOMMON(parents, progeny, 2, 3), rt::Fatal);
}

TEST_F(Cross, SelfedGenerationsHalveHeterozygosity) {
  load_genes(linkage_map(5, 10, 0.1f));
  Population f1 = uniform_population(200, 1, 2);
  Population f2 = make_population(4000);
  Population f3 = make_population(4000);
  num::RNSET(4711);
  // Each generation selfs randomly drawn parents: the F1 is heterozygous everywhere, so the F2
  // should be half heterozygous and the F3 a quarter.
  BRLIB_CROSSCOMMON(f1, f2, 2);
  BRLIB_CROSSCOMMON(f2, f3, 2);
  // 200000 gene samples each: standard errors near 0.003, correlated along a chromosome.
  EXPECT_NEAR(heterozygosity(f2), 0.5, 0.015);
  EXPECT_NEAR(heterozygosity(f3), 0.25, 0.015);
}

TEST_F(Cross, RandomMatingGivesHardyWeinbergProportions) {
  load_genes(std::vector<float>(20, 0.5f));
  // Allele 1 at frequency 0.3 but no heterozygotes: 30 AA and 70 aa.
  Population parents = make_population(100);
  for (int i = 1; i <= 100; ++i)
    for (int g = 1; g <= 20; ++g) parents.Genotype(i, g, 1) = parents.Genotype(i, g, 2) = i <= 30 ? 1 : 2;
  Population progeny = make_population(5000);
  num::RNSET(16807);
  BRLIB_CROSSCOMMON(parents, progeny, 1);
  long counts[3] = {0, 0, 0};
  for (int i = 1; i <= 5000; ++i)
    for (int g = 1; g <= 20; ++g) ++counts[progeny.Genotype(i, g, 1) + progeny.Genotype(i, g, 2) - 2];
  const double total = 5000.0 * 20;
  EXPECT_NEAR(counts[0] / total, 0.09, 0.01);
  EXPECT_NEAR(counts[1] / total, 0.42, 0.01);
  EXPECT_NEAR(counts[2] / total, 0.49, 0.01);
}

TEST_F(Cross, RandomMatingWithoutSelfingMovesTheFirstParentOfEqualPairsOn) {
  load_genes({0.5f});
  Population parents = uniform_population(3, 1, 2);
  Population selfing_allowed = make_population(60);
  num::RNSET(777);
  BRLIB_CROSSCOMMON(parents, selfing_allowed, 1);
  Population no_selfing = make_population(60);
  num::RNSET(777);
  BRLIB_CROSSCOMMON(parents, no_selfing, 3);
  // Same draws; nothing is redrawn, so the stream ends where design 1 leaves it.
  EXPECT_EQ(num::RNGET(), state_after(777, 2L * 60 + 2L * 60));
  int equal_pairs = 0;
  for (int i = 1; i <= 60; ++i) {
    const int p1 = selfing_allowed.Parents(i, 1), p2 = selfing_allowed.Parents(i, 2);
    EXPECT_EQ(no_selfing.Parents(i, 2), p2);
    // The first parent of an equal pair moves to the next number, wrapping round, while the second
    // is kept.
    EXPECT_EQ(no_selfing.Parents(i, 1), p1 == p2 ? p1 % 3 + 1 : p1);  // (3, 3) becomes (1, 3)
    EXPECT_NE(no_selfing.Parents(i, 1), no_selfing.Parents(i, 2));
    equal_pairs += p1 == p2;
  }
  // With three parents about a third of the 60 pairs, some 20, should be equal, so more than 5
  // shows the rule was tested.
  EXPECT_GT(equal_pairs, 5);

  // A one-individual parent population keeps the pair (1, 1).
  Population single = uniform_population(1, 1, 2);
  // With one parent, p % 1 + 1 is 1 again, so every pair stays (1, 1).
  Population selfs = make_population(4);
  BRLIB_CROSSCOMMON(single, selfs, 3);
  EXPECT_EQ(parent_column(selfs, 1), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(parent_column(selfs, 2), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(Cross, DesignsOtherThanOneToThreeChangeNothingAndDrawNothing) {
  load_genes({0.5f, 0.5f});
  Population parents = uniform_population(3, 1, 2);
  for (int design : {0, 4, -2}) {
    // The progeny alleles 5 and 6 and parents 9 are values no valid design run would leave, so any
    // write would show.
    Population progeny = uniform_population(4, 5, 6);
    for (int i = 1; i <= 4; ++i) progeny.Parents(i, 1) = progeny.Parents(i, 2) = 9;
    num::RNSET(321);
    BRLIB_CROSSCOMMON(parents, progeny, design, 2);
    EXPECT_EQ(num::RNGET(), 321);
    EXPECT_EQ(parent_column(progeny, 1), (std::vector<int>{9, 9, 9, 9}));
    for (std::int8_t allele : all_alleles(progeny)) ASSERT_TRUE(allele == 5 || allele == 6);
  }
}

}  // namespace
}  // namespace brlib
