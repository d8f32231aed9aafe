// Whole simulations held against population-genetic theory: one additive trait of unlinked
// two-allele genes, every gene at frequency 0.5 in the crossing block, many replicate runs.
// Replicates come from models (without random models every model is the same system, but each
// draws its own first crosses) and runs; the tolerances come from the sample sizes. Every family
// has one plant, so the pick of the selected lines from the never reseeded run-time generator
// cannot make the results depend on the tests run before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "SimulatorInputs.h"
#include "SimulatorTestSupport.h"
#include "numerics/Random.h"
#include "runtime/Console.h"

namespace {

constexpr int kModels = 10;
constexpr int kRuns = 3;
constexpr int kReplicates = kModels * kRuns;
constexpr int kFieldWidth = 16;

// A crossing block of `size` individuals in which every gene carries allele 1 exactly `size`
// times among its 2 x size copies, paired at random: frequency 0.5 in Hardy-Weinberg proportions.
class CrossingBlock {
public:
  CrossingBlock(int size, int genes, std::uint32_t seed) : size_(size), alleles_(std::size_t(2 * size * genes)) {
    std::mt19937 draw(seed);
    for (int g = 0; g < genes; ++g) {
      int* copies = &alleles_[std::size_t(2 * size * g)];
      for (int c = 0; c < 2 * size; ++c) copies[c] = c < size ? 1 : 2;
      for (int c = 2 * size - 1; c > 0; --c) std::swap(copies[c], copies[draw() % std::uint32_t(c + 1)]);
    }
  }
  int allele(int i, int g, int h) const { return alleles_[std::size_t(2 * size_ * (g - 1) + 2 * (i - 1) + h - 1)]; }
  // Genotypic value of individual i when allele 1 adds 0.5 per copy at every gene.
  double value(int i, int genes) const {
    double v = 0;
    for (int g = 1; g <= genes; ++g) v += 0.5 * (allele(i, g, 1) == 1) + 0.5 * (allele(i, g, 2) == 1);
    return v;
  }

private:
  int size_;
  std::vector<int> alleles_;
};

struct Row {
  int model, strategy, run, cycle;
  std::vector<std::string> fields;  // the fields after the row start
};

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// The per-record rows of a result file (fixed fields of 16 characters); title lines are skipped.
std::vector<Row> record_rows(const std::string& text) {
  std::vector<Row> rows;
  for (const std::string& line : testsupport::crlf_lines(text)) {
    const std::string first = line.size() >= 4 * kFieldWidth ? trimmed(line.substr(0, kFieldWidth)) : "";
    if (first.empty() || first.find_first_not_of("0123456789") != std::string::npos) continue;
    Row row{};
    int* start[] = {&row.model, &row.strategy, &row.run, &row.cycle};
    for (int k = 0; k < 4; ++k) *start[k] = std::stoi(line.substr(std::size_t(k * kFieldWidth), kFieldWidth));
    for (std::size_t at = 4 * kFieldWidth; at < line.size(); at += kFieldWidth)
      row.fields.push_back(trimmed(line.substr(at, kFieldWidth)));
    rows.push_back(row);
  }
  return rows;
}

int replicate_of(const Row& r) { return (r.model - 1) * kRuns + r.run - 1; }

struct Moments {
  double mean, standard_error;
};
Moments moments(const std::vector<double>& x) {
  double sum = 0, sum_sq = 0;
  for (double v : x) sum += v;
  const double mean = sum / double(x.size());
  for (double v : x) sum_sq += (v - mean) * (v - mean);
  return {mean, std::sqrt(sum_sq / double(x.size() - 1) / double(x.size()))};
}

// Mean of the top k of n independent standard normal values: the selection intensity of a
// truncation selection of k out of n.
double expected_top_mean(int n, int k) {
  const double pi = 3.14159265358979323846;
  double total = 0;
  const double step = 1e-3;
  for (double x = -9; x <= 9; x += step) {
    const double cdf = 0.5 * std::erfc(-x / std::sqrt(2.0));
    const double density = std::exp(-0.5 * x * x) / std::sqrt(2 * pi);
    // P(at least n - k of the other n - 1 values lie below x): x then ranks among the top k.
    double in_top = 0;
    for (int below = n - k; below <= n - 1; ++below)
      in_top += std::exp(std::lgamma(n) - std::lgamma(below + 1) - std::lgamma(n - below) +
                         below * std::log(std::max(cdf, 1e-300)) +
                         (n - 1 - below) * std::log1p(-std::min(cdf, 1 - 1e-16)));
    total += x * density * double(n) * in_top * step;
  }
  return total / double(k);
}

// A strategy file up to its one strategy: no composites; kRuns runs, the crossing block replaced by
// the selected lines, no optional output, random parents.
std::string strategy_file_head(int cycles, int crosses, int matings, int mated_size) {
  return "! no composites\n 0\n"
         "! strategies runs cycles crosses update outputs x6 parents matings size\n 1 " +
         std::to_string(kRuns) + " " + std::to_string(cycles) + " " + std::to_string(crosses) +
         " 0 0 0 0 0 0 0 random " + std::to_string(matings) + " " + std::to_string(mated_size) + "\n";
}

class SelectionTheory : public ::testing::Test {
protected:
  // Writes name.ges (kModels models of `genes` genes, within-plot error variance `error`),
  // name.pop (the crossing block), name.zmp and the settings file; returns the crossing block.
  CrossingBlock write_inputs(const std::string& name, int size, int genes, float error, std::uint32_t seed,
                             const std::string& strategies) const {
    siminputs::GESystemLayout sys;
    sys.models = kModels;
    sys.genes = genes;
    sys.within_error = error;
    siminputs::write_ge_system(sys, name + ".ges");
    CrossingBlock block(size, genes, seed);
    siminputs::write_population(size, genes, [&](int i, int g, int h) { return block.allele(i, g, h); },
                                name + ".pop");
    dir.write(name + ".zmp", strategies);
    siminputs::write_settings(name + ".ges", name + ".pop", name + ".zmp", name);
    return block;
  }

  // Runs the simulation of the settings file from the run stream seed `seed`, its progress lines
  // kept off the console.
  void simulate(const std::string& name, std::int32_t seed) {
    std::ostringstream progress;
    rt::set_console(&progress);
    siminputs::start_simulator();
    num::RNSET(seed);
    const int simulated = siminputs::simulate_models();
    siminputs::close_simulator();
    rt::set_console(nullptr);
    ASSERT_EQ(simulated, kModels) << dir.read(name + ".err");
  }

  testsupport::SimulatorFolder dir;
};

// Random choice among 2N crosses keeps N of them each cycle: a population of N monoecious
// individuals that never self, Ne = N + 1/2. Frequencies drift without direction and the gene
// diversity 2pq falls as (1 - 1/2Ne)^t from 0.5.
TEST_F(SelectionTheory, RandomSelectionKeepsFrequenciesAndLosesHeterozygosityAsDrift) {
  constexpr int kSize = 20, kGenes = 100, kCycles = 10;
  write_inputs("drift", kSize, kGenes, 1.0f, 11,
               strategy_file_head(kCycles, 2 * kSize, 0, 0) +
                   "! random choice of half the single crosses of one plant\n"
                   " 1 'Random' 1\n"
                   " 1 0 CB clone pedigree 1 1 1 1\n 0\n 0\n"
                   " 1 0 Cross singlecross pedigree 1 1 1 1\n 1 1 RN " + std::to_string(kSize) + "\n 0\n");
  simulate("drift", 20261214);

  // frequency(replicate, cycle) over genes, and the gene diversity of every replicate and cycle.
  std::vector<std::vector<double>> diversity(kCycles + 1, std::vector<double>(kReplicates, -1));
  std::vector<double> frequency_sum(kCycles + 1, 0);
  const std::vector<Row> rows = record_rows(dir.read("drift.fre"));
  ASSERT_EQ(rows.size(), std::size_t(kReplicates * (kCycles + 1)));
  for (const Row& r : rows) {
    ASSERT_EQ(r.fields.size(), std::size_t(kGenes));
    double h = 0;
    for (const std::string& f : r.fields) {
      const double p = std::stod(f);
      frequency_sum[std::size_t(r.cycle)] += p;
      h += 2 * p * (1 - p);
    }
    diversity[std::size_t(r.cycle)][std::size_t(replicate_of(r))] = h / kGenes;
  }

  const double lambda = 1 - 1 / (2 * (kSize + 0.5));
  for (int t = 0; t <= kCycles; ++t) {
    SCOPED_TRACE("cycle " + std::to_string(t));
    // Per gene Var(p_t) = pq (1 - lambda^t), of which the first cycle's crosses, shared by the
    // runs of a model, hold about pq / 4N; genes are independent.
    const double variance = 0.25 * (1 - std::pow(lambda, t));
    const double shared = t == 0 ? 0 : 0.25 / (4 * kSize);
    const double se = std::sqrt(((variance - shared) / kReplicates + shared / kModels) / kGenes);
    const double mean_p = frequency_sum[std::size_t(t)] / (double(kReplicates) * kGenes);
    EXPECT_NEAR(mean_p, 0.5, 4 * se + 1e-4);

    const Moments h = moments(diversity[std::size_t(t)]);
    EXPECT_NEAR(h.mean, 0.5 * std::pow(lambda, t), 4 * h.standard_error + 1e-4);
  }
  // Drift has run its course far enough to tell Ne = N from N/2 or no drift at all.
  EXPECT_LT(moments(diversity[kCycles]).mean, 0.5 * std::pow(1 - 1.0 / (4 * kSize), kCycles) - 0.02);
}

// Truncation selection of the best N/5 clones on their phenotype G + E: the selected parents'
// random-mated progeny exceed the random-mated crossing block by i h^2 sigma_P.
TEST_F(SelectionTheory, TruncationSelectionRespondsAsTheBreedersEquationSays) {
  constexpr int kSize = 100, kKept = 20, kGenes = 40;
  constexpr float kErrorVariance = 5.0f;  // h^2 about 0.5: 40 genes of 2pq a^2 = 0.125
  const CrossingBlock block = write_inputs("select", kSize, kGenes, kErrorVariance, 23,
                                           strategy_file_head(1, 1, 1, 400) +
                                               "! one clone per crossing-block individual, the best kept\n"
                                               " 1 'Truncation' 0\n"
                                               " 1 0 CB clone pedigree 1 1 1 1\n 1 1 TN " +
                                               std::to_string(kKept) + "\n 0\n");
  simulate("select", 20261214);

  // The genetic variance of the crossing block as it stands, with divisor n.
  double sum = 0, sum_sq = 0;
  for (int i = 1; i <= kSize; ++i) {
    const double v = block.value(i, kGenes);
    sum += v;
    sum_sq += v * v;
  }
  const double genetic_variance = sum_sq / kSize - (sum / kSize) * (sum / kSize);
  const double sigma_p = std::sqrt(genetic_variance + kErrorVariance);
  const double expected = expected_top_mean(kSize, kKept) * (genetic_variance / sigma_p / sigma_p) * sigma_p;

  std::vector<double> mean_g(2 * kReplicates, 0);
  for (const Row& r : record_rows(dir.read("select.fit")))
    if (r.fields.at(0) == "TPE") mean_g[std::size_t(2 * replicate_of(r) + r.cycle)] = std::stod(r.fields.at(1));
  std::vector<double> response;
  for (int k = 0; k < kReplicates; ++k) response.push_back(mean_g[std::size_t(2 * k + 1)] - mean_g[std::size_t(2 * k)]);
  const Moments r = moments(response);
  EXPECT_NEAR(r.mean, expected, 4 * r.standard_error) << "h^2 " << genetic_variance / sigma_p / sigma_p;
  EXPECT_GT(expected, 10 * r.standard_error);  // the test can tell a response from none
}

}  // namespace
