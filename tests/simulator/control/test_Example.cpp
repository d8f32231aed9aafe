// The simulator example run as a process: every output byte for byte against its golden file
// (the run log's clock lines aside), the same files from a second run, and the checks that tie
// the result files to each other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_ReadGESystem.h"
#include "Brlibm_Cross.h"
#include "Brlibm_CrossCommon.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_ReadPopulation.h"
#include "Brlibm_UpdateGESystem.h"
#include "GESystem.h"
#include "SimulatorTestSupport.h"
#include "StrategySet.h"
#include "Tallis_FindGPValues.h"
#include "Tallis_ReadZMP.h"
#include "TempDir.h"
#include "numerics/Random.h"
#include "runtime/Units.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

const fs::path kExample = fs::path(BRINDLE_EXAMPLES_DIR) / "simulator";

// The run log's lines that hold the clock.
bool clock_line(const std::string& line) {
  return line.starts_with(" Tallis starts at") || line.starts_with(" Tallis ends at") ||
         line.starts_with(" CPU_TIME taken") || line.find("hours;") != std::string::npos;
}

std::string without_clock(const std::string& text) {
  std::string out;
  for (const std::string& line : testsupport::crlf_lines(text))
    if (!clock_line(line)) out += line + "\n";
  return out;
}

constexpr const char* kInputs[] = {"Tallis.mio", "example.ges", "crossing-block.pop", "strategies.zmp"};

// Runs an example in the current folder: its own settings and strategy file, the G-E system and
// crossing block of examples/simulator. Returns the program's exit status.
int run_example(const fs::path& example = kExample) {
  for (const char* input : kInputs) {
    const fs::path own = example / input;
    fs::copy_file(fs::exists(own) ? own : kExample / input, input, fs::copy_options::overwrite_existing);
  }
  const std::string command = std::string("\"") + TALLIS_PROGRAM + "\" < /dev/null > console.txt 2>&1";
  return WEXITSTATUS(std::system(command.c_str()));
}

// Every file of the folder that the run made.
std::set<std::string> outputs(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  for (const char* input : kInputs) names.erase(input);
  return names;
}

// The fields of a result row (16 characters unless said), blanks stripped.
std::vector<std::string> fields(const std::string& row, std::size_t width = 16) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k + width <= row.size(); k += width) {
    std::string f = row.substr(k, width);
    const auto first = f.find_first_not_of(' ');
    out.push_back(first == std::string::npos ? "" : f.substr(first));
  }
  return out;
}

class SimulatorExample : public ::testing::TestWithParam<const char*> {};

TEST_P(SimulatorExample, EveryOutputMatchesItsGoldenFileAndASecondRunRepeatsIt) {
  TempDir dir;
  const fs::path example = fs::path(BRINDLE_EXAMPLES_DIR) / GetParam();
  ASSERT_EQ(run_example(example), 0) << dir.read("console.txt");
  const fs::path golden = example / "golden";
  std::set<std::string> expected;
  for (const auto& entry : fs::directory_iterator(golden)) expected.insert(entry.path().filename().string());
  EXPECT_EQ(outputs(dir.path()), expected);
  std::map<std::string, std::string> first;
  for (const std::string& name : expected) {
    const std::string produced = dir.read(name);
    std::ifstream in(golden / name, std::ios::binary);
    const std::string wanted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name == "example.err") {
      EXPECT_EQ(without_clock(produced), without_clock(wanted)) << name;
    } else {
      EXPECT_EQ(produced, wanted) << name;
    }
    first[name] = produced;
  }

  ASSERT_EQ(run_example(example), 0);
  for (const auto& [name, text] : first) {
    if (name == "example.err") continue;
    EXPECT_EQ(dir.read(name), text) << name << " differs in the second run";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, SimulatorExample, ::testing::Values("simulator", "simulator-all-outputs"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// How many plants get a non-zero composite 102, the example's marker-assisted index, over F2
// families of 40 plants (the selfs of the F1 of crossing-block individuals k and k + 1, k = 1..10:
// within them linkage ties the marker to the genes near it), under a G-E system (model 1's gene
// effects) and its crossing block, and the example's strategy file with its composite lines
// replaced by `composites` (when given).
long long marker_assisted_plants(const fs::path& ges, const fs::path& crossing_block,
                                 const std::string& composites = "") {
  testsupport::SimulatorFolder dir;
  std::string zmp = dir.read((kExample / "strategies.zmp").string());
  if (!composites.empty()) {
    const std::size_t from = zmp.find(" 2  2  2\n"), to = zmp.find(" 2  4  1  0  1.0  1.0\n") + 22;
    zmp.replace(from, to - from, composites);
  }
  dir.write("strategies.zmp", zmp);
  brlib::BRLIB_READGESYSTEM(ges.string());
  brlib::BRLIB_UPDATEGESYSTEM();
  rt::open(23, "strategies.zmp", rt::Status::Old);
  rt::open(40, "log.err");
  std::int32_t flag = -1;
  tallis::TALLIS_READZMP(flag);
  EXPECT_EQ(flag, 0) << dir.read("log.err");

  brlib::Population block, f1, f2;
  brlib::BRLIB_READPOPULATION(block, crossing_block.string());
  tallis::SelectionRound round;
  round.PlotsPerLocation = 1;
  round.PlantsPerPlot = 40;
  round.NumTestLocations = 1;
  round.TestLocationETs.make(1, 1, 1);
  round.UsedETs.make(1, 1, 1);
  num::RNSET(9999);
  long long plants = 0;
  for (int k = 1; k <= 10; ++k) {
    f1.PopSize = 1;
    brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), f1);
    f1.Parents(1, 1) = k;
    f1.Parents(1, 2) = k + 1;
    brlib::BRLIB_CROSS(block, f1, int(brlib::CrossMode::TwoParent));
    f2.PopSize = round.PlantsPerPlot;
    brlib::BRLIB_INITIALISE(int(brlib::RecordPart::Genotypes), f2);
    brlib::BRLIB_CROSSCOMMON(f1, f2, int(brlib::MatingDesign::Selfing));
    tallis::ValueTable genotypic, phenotypic;
    tallis::TALLIS_FINDGPVALUES(f2, round, 0, genotypic, phenotypic);
    for (int i = 1; i <= f2.PopSize; ++i) plants += phenotypic(i, brlib::ge_system().NumTraits + 2) != 0.0f;
  }
  for (brlib::Population* p : {&block, &f1, &f2}) brlib::BRLIB_CLOSEDOWN(7, *p);
  return plants;
}

// The example's former composite 102, a marker-assisted index of the marker score itself on a
// marker without values, was 0 for every plant: its regression had a constant response (and a
// response equal to its own molecular score would leave the index's matrix singular). The
// example's index is of Yield, whose regression takes the marker in the families where the
// marker follows a gene of effect.
TEST(ExampleSystem, TheMarkerAssistedIndexIsAtWork) {
  const fs::path engine = fs::path(BRINDLE_EXAMPLES_DIR) / "engine" / "expected";
  EXPECT_EQ(marker_assisted_plants(engine / "example.ges", engine / "example_drawn.pop",
                                   " 2  2  3\n 1  1  1  2  0.5  0.5\n 2  4  0  1  2  1.0  1.0  1.0\n"),
            0);
  const long long plants = marker_assisted_plants(kExample / "example.ges", kExample / "crossing-block.pop");
  EXPECT_GT(plants, 0);
  EXPECT_EQ(plants % 40, 0);  // a family's index is made for all its plants or for none
}

class ExampleResults : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    ASSERT_EQ(run_example(), 0);
    brlib::BRLIB_READGESYSTEM((kExample / "example.ges").string());
  }
  static void TearDownTestSuite() {
    brlib::BRLIB_CLOSEDOWN(9);
    delete dir_;
  }
  static std::vector<std::string> rows(const std::string& name) { return testsupport::crlf_lines(dir_->read(name)); }
  static TempDir* dir_;
};
TempDir* ExampleResults::dir_ = nullptr;

// The Mean and StandardError rows of ".fit" are the mean and the divisor-n standard deviation of
// the per-record rows of the same strategy, cycle and environment, pooled over models and runs.
TEST_F(ExampleResults, MeanRowsAreRecomputedFromThePerRecordRows) {
  struct Pool {
    std::vector<std::vector<double>> values;
  };
  std::map<std::string, Pool> pools;  // key: strategy, cycle, environment
  std::map<std::string, std::vector<std::string>> means, errors;
  for (const std::string& row : rows("example.fit")) {
    const auto f = fields(row);
    if (f.size() < 6 || f[0] == "Model") continue;
    const std::string key = f[1] + "/" + f[3] + "/" + f[4];
    if (f[0] == "Mean") {
      means[key] = f;
    } else if (f[0] == "StandardError") {
      errors[key] = f;
    } else {
      std::vector<double> v;
      for (std::size_t k = 5; k < f.size(); ++k) v.push_back(std::stod(f[k]));
      pools[key].values.push_back(v);
    }
  }
  ASSERT_FALSE(pools.empty());
  for (const auto& [key, pool] : pools) {
    ASSERT_TRUE(means.count(key) && errors.count(key)) << key;
    const std::size_t n = pool.values.size();
    for (std::size_t k = 0; k < pool.values[0].size(); ++k) {
      double sum = 0, sq = 0;
      for (const auto& v : pool.values) {
        sum += v[k];
        sq += v[k] * v[k];
      }
      const double mean = sum / n;
      const double sd = std::sqrt(std::max(0.0, sq / n - mean * mean));
      // The rows hold values rounded to 4 decimals.
      EXPECT_NEAR(std::stod(means[key][5 + k]), mean, 1e-3) << key << " column " << k;
      EXPECT_NEAR(std::stod(errors[key][5 + k]), sd, 2e-3 + 1e-4 * std::abs(mean)) << key << " column " << k;
    }
  }
}

// Every record's TPE row is the frequency-weighted sum of its environment-type rows.
TEST_F(ExampleResults, TPERowIsTheFrequencyWeightedEnvironmentRows) {
  const brlib::GESystem& ges = brlib::ge_system();
  const auto fit = rows("example.fit");
  int checked = 0;
  for (std::size_t r = 1; r + ges.NumETs < fit.size(); ++r) {
    const auto tpe = fields(fit[r]);
    if (tpe.size() < 6 || tpe[4] != "TPE" || tpe[0] == "Mean" || tpe[0] == "StandardError") continue;
    for (int t = 0; t < ges.NumTraits; ++t) {
      double weighted = 0;
      for (int e = 1; e <= ges.NumETs; ++e) weighted += ges.ETs(e).ETFreq * std::stod(fields(fit[r + e])[5 + t]);
      EXPECT_NEAR(std::stod(tpe[5 + t]), weighted, 2e-4 * ges.NumETs + 1e-5 * std::abs(weighted)) << fit[r];
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The fixed and lost percentages follow from the allele frequencies of the same record.
TEST_F(ExampleResults, FixationAgreesWithTheAlleleFrequencies) {
  const brlib::GESystem& ges = brlib::ge_system();
  // The per-record rows of both files, in the same order (title lines and means left out).
  auto records = [](const std::vector<std::string>& all) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& row : all) {
      auto f = fields(row);
      if (!f.empty() && !f[0].empty() && std::isdigit(static_cast<unsigned char>(f[0][0]))) out.push_back(f);
    }
    return out;
  };
  const auto fre = records(rows("example.fre"));
  const auto fix = records(rows("example.fix"));
  ASSERT_EQ(fre.size(), fix.size());
  int checked = 0;
  for (std::size_t r = 0; r < fix.size(); ++r) {
    const auto& freqs = fre[r];
    const auto& fixation = fix[r];
    ASSERT_EQ(std::vector<std::string>(freqs.begin(), freqs.begin() + 4),
              std::vector<std::string>(fixation.begin(), fixation.begin() + 4));
    int fixed = 0, lost = 0;
    std::size_t column = 4;
    for (int g = 1; g <= ges.NumGenes; ++g) {
      const brlib::Gene& gene = ges.Genes(g);
      double rest = 1.0, interest = -1.0;
      for (int a = 1; a < gene.NumAlleles; ++a) {
        const double p = std::stod(freqs[column++]);
        rest -= p;
        if (a == gene.AlleleOfInterest) interest = p;
      }
      if (interest < 0) interest = rest;
      if (std::abs(interest - 1.0) < 1e-6) ++fixed;
      else if (std::abs(interest) < 1e-6) ++lost;
    }
    EXPECT_NEAR(std::stod(fixation[4]), 100.0 * fixed / ges.NumGenes, 1e-3) << "record " << r;
    EXPECT_NEAR(std::stod(fixation[5]), 100.0 * lost / ges.NumGenes, 1e-3) << "record " << r;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// A line that beats its better parent beats its mid-parent too.
TEST_F(ExampleResults, LinesBeyondTheBetterParentNeverOutnumberThoseBeyondTheMidParent) {
  std::vector<std::string> mid;
  int pairs = 0;
  for (const std::string& row : rows("example.rog")) {
    const std::size_t head = 6 * 16;
    if (row.size() <= head) continue;
    const std::string label = fields(row.substr(80, 16))[0];
    const std::vector<std::string> counts = fields(row.substr(head), 8);
    if (label == "Lines>MidP") mid = counts;
    if (label == "Lines>BetterP") {
      ASSERT_EQ(counts.size(), mid.size());
      for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_LE(std::stoi(counts[k]), std::stoi(mid[k])) << row;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 0);
}

}  // namespace
