#include "Engine_ReadPopulations.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Brlibm_Initialise.h"
#include "Brlibm_NextInput.h"
#include "Brlibm_ReadPopulation.h"
#include "Engine_JobData.h"
#include "Engine_Log.h"
#include "Engine_ReadSupport.h"
#include "GESystem.h"
#include "Population.h"
#include "numerics/Random.h"

namespace engine {

namespace {

// Creation types: 2 keeps frequencies and a seed; above 2 the individuals are written out.
constexpr int kFrequenciesType = 2;
constexpr int kHighestDiagnosticLevel = 2;
constexpr std::size_t kAlleleScanWidth = 10000;

void initialise(brlib::RecordPart part, brlib::Population& population) {
  brlib::BRLIB_INITIALISE(static_cast<int>(part), population);
}

// One gene line of a population defined by gene frequencies; returns false when the job failed.
// `same_for_all` is set when the line's gene column is 0.
bool read_gene_line(brlib::Population& population, int g, bool& same_for_all, JobStatus& status) {
  const brlib::Gene& gene = brlib::ge_system().Genes(g);
  brlib::GeneFrequencyRecord& record = population.GeneFreq(g);
  const int alleles = std::max(int(gene.NumAlleles), 0);
  std::span<float> given(record.AlleleFreq.data(), std::size_t(std::max(alleles - 1, 0)));
  int column = 0;
  if (!read_free(status, 146, g, column, record.AlleleOrderType, record.SamplingType, record.ZygosityType,
                 record.LDType, record.CopyGene, given))
    return false;
  // Only the creation settings the population creation defines, and no negative frequency.
  const brlib::GESystem& sys = brlib::ge_system();
  if (!within(record.AlleleOrderType, 1, 3, status, 178, g) || !within(record.SamplingType, 1, 2, status, 178, g) ||
      !within(record.ZygosityType, 1, 2, status, 178, g) || !within(record.LDType, 1, 2, status, 178, g) ||
      !within(record.CopyGene, 0, sys.NumGenes, status, 178, g))
    return false;
  if (std::any_of(given.begin(), given.end(), [](float f) { return !(f >= 0.0f); })) return fail_job(status, 178, g);
  double sum = 0.0;
  for (float f : given) sum += f;
  if (sum > 1.0) return fail_job(status, 146, g);
  if (alleles >= 1) record.AlleleFreq(alleles) = float(1.0 - sum);
  same_for_all = column == 0;
  return true;
}

// The settings and the whole frequency list of gene g go to every gene from the second on; a
// gene with fewer alleles cannot take the list.
bool copy_to_all_genes(brlib::Population& population, int g, JobStatus& status) {
  const brlib::GESystem& sys = brlib::ge_system();
  const brlib::GeneFrequencyRecord& from = population.GeneFreq(g);
  for (int g2 = 2; g2 <= sys.NumGenes; ++g2) {
    if (g2 == g) continue;
    brlib::GeneFrequencyRecord& to = population.GeneFreq(g2);
    if (to.AlleleFreq.size() < from.AlleleFreq.size()) return fail_job(status, 146, g2);
    to.AlleleOrderType = from.AlleleOrderType;
    to.SamplingType = from.SamplingType;
    to.ZygosityType = from.ZygosityType;
    to.LDType = from.LDType;
    to.CopyGene = from.CopyGene;
    std::copy(from.AlleleFreq.begin(), from.AlleleFreq.end(), to.AlleleFreq.begin());
  }
  return true;
}

// A digit-form allele line: one digit per gene; blanks and the digit 0 are passed over, and
// after the last allele nothing but blanks may stand. False for any other line.
bool parse_digit_row(const std::string& line, std::span<int> alleles) {
  std::size_t pos = 0;
  for (int& allele : alleles) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '0')) ++pos;
    if (pos >= line.size() || line[pos] < '1' || line[pos] > '9') return false;
    allele = line[pos++] - '0';
  }
  return line.find_first_not_of(' ', pos) == std::string::npos;
}

void read_digit_row(std::span<int> alleles) {
  rt::Unit& unit = input_unit();
  const std::string& line = unit.next_record();
  if (!parse_digit_row(line, alleles)) unit.read_error(unit.line(), "not an allele row of digits");
}

// The highest allele number met per gene, for the check after all individuals.
struct HighestAlleles {
  std::vector<int> highest;
  explicit HighestAlleles(int genes) : highest(std::size_t(genes), INT_MIN) {}
  void add(std::span<const int> row) {
    for (std::size_t g = 0; g < row.size(); ++g) highest[g] = std::max(highest[g], row[g]);
  }
};

// Stores one homologue; numbers beyond a byte are held at the byte's limit (the range check
// sees the numbers as read).
void store_homologue(brlib::Population& population, int i, int h, std::span<const int> row) {
  auto homologue = population.Genotype.homologue(i, h);
  for (std::size_t g = 0; g < row.size(); ++g)
    homologue.data()[g] = std::int8_t(std::clamp(row[g], -128, 127));
}

}  // namespace

void ENGINE_READPOPULATIONS(JobStatus& status) {
  const brlib::GESystem& sys = brlib::ge_system();
  EngineJobData& data = engine_job_data();
  ENGINE_LOG(0);
  ENGINE_LOG(22);
  skip_comments();
  if (!read_free(status, 160, 0, data.NumPopulations)) return;
  if (data.NumPopulations == 0) {
    ENGINE_LOG(0);
    ENGINE_LOG(23);
    return;
  }
  skip_comments();
  if (!read_free(status, 161, 0, data.ErrorPopulation)) return;
  if (data.ErrorPopulation > data.NumPopulations) {
    fail_job(status, 161, 0);
    return;
  }
  if (!within(data.NumPopulations, INT32_MIN, records_left(), status, 173)) return;
  data.Populations.make(1, data.NumPopulations);
  data.PopulationPrefixes.make(1, data.NumPopulations, brlib::blanks(kPrefixLength));

  for (int p = 1; p <= data.NumPopulations; ++p) {
    brlib::Population& population = data.Populations(p);
    skip_comments();
    ENGINE_LOG(5, p);
    if (!read_number_record(status, 143, p)) return;
    if (!read_prefix(status, 143, 174, p, data.PopulationPrefixes(p))) return;
    if (!read_name_if(sys.PopNamesDefined, status, 144, p, population.PopName, brlib::kPopNameLength)) return;
    // The population reader would pass over the name as a comment line.
    if (sys.PopNamesDefined == 1 && brlib::is_comment_line(population.PopName)) {
      fail_job(status, 175, p);
      return;
    }
    if (!read_free(status, 145, p, population.PopSize)) return;
    if (!read_free(status, 145, p, population.PopType)) return;
    if (population.PopType == kFrequenciesType && !read_free(status, 145, p, population.PopSeed)) return;
    // Specified individuals take records of their own (a name and allele rows); the genotypes of
    // all are held to the budget of the population reader, which draws a population again.
    const std::int64_t most = population.PopType > kFrequenciesType
                                  ? std::min(records_left() / 2, brlib::largest_drawn_population(sys.NumGenes))
                                  : brlib::largest_drawn_population(sys.NumGenes);
    if (!within(population.PopSize, 0, most, status, 176, p)) return;
    if (population.PopType == kFrequenciesType && !within(population.PopSeed, 0, num::kLargestSeed, status, 176, p))
      return;

    if (population.PopType > kFrequenciesType) {
      ENGINE_READSPECIFIED(status, p);
      if (status == JobStatus::Failed) return;
      continue;
    }
    initialise(brlib::RecordPart::GeneFrequencies, population);
    skip_comments();
    for (int g = 1; g <= sys.NumGenes; ++g) {
      bool same_for_all = false;
      if (!read_gene_line(population, g, same_for_all, status)) return;
      if (same_for_all) {
        if (!copy_to_all_genes(population, g, status)) return;
        break;
      }
    }
  }
}

void ENGINE_READSPECIFIED(JobStatus& status, int p) {
  const brlib::GESystem& sys = brlib::ge_system();
  brlib::Population& population = engine_job_data().Populations(p);
  initialise(brlib::RecordPart::Genotypes, population);
  initialise(brlib::RecordPart::IndividualNames, population);

  const int genes = std::max(sys.NumGenes, 0);
  std::vector<int> row(std::size_t(genes), 0);
  HighestAlleles range(genes);
  rt::Unit& unit = input_unit();
  for (int i = 1; i <= population.PopSize; ++i) {
    skip_comments();
    if (!read_number_record(status, 147, i)) return;
    skip_comments();
    if (!read_text(status, 147, i, population.IndName(i), brlib::kIndNameLength)) return;
    // Cut to its width, a name may be left blank: the population reader would pass it over.
    if (brlib::is_comment_line(population.IndName(i))) {
      fail_job(status, 179, i);
      return;
    }
    skip_comments();
    // The first allele line decides the form: a comma in it means free-format rows.
    bool comma_form = false;
    if (!checked(status, 147, i, [&] {
          const std::string& line = unit.next_record();
          comma_form = line.find(',') < kAlleleScanWidth;
          unit.step_back();
        }))
      return;
    for (int h = 1; h <= 2; ++h) {
      if (!comma_form && h == 2) skip_comments();
      // A null value of the comma form leaves 0, which is no allele.
      std::fill(row.begin(), row.end(), 0);
      const bool read = checked(status, 147, i, [&] {
        if (comma_form) {
          rt::read_list(unit, std::span<int>(row));
        } else {
          read_digit_row(row);
        }
      });
      if (!read) return;
      // An allele number below 1 is no allele.
      if (std::any_of(row.begin(), row.end(), [](int a) { return a < 1; })) {
        fail_job(status, 147, i);
        return;
      }
      range.add(row);
      store_homologue(population, i, h, row);
    }
    if (!comma_form) skip_comments();
  }
  for (int g = 1; g <= genes; ++g) {
    if (range.highest[std::size_t(g - 1)] > sys.Genes(g).NumAlleles) {
      fail_job(status, 148, g);
      return;
    }
  }
}

void ENGINE_READDIAGNOSTICS(JobStatus& status) {
  EngineJobData& data = engine_job_data();
  ENGINE_LOG(0);
  ENGINE_LOG(33);
  skip_comments();
  if (!read_free(status, 166, 0, data.GEDiagnosticLevel, data.PopDiagnosticLevel)) return;
  if (data.GEDiagnosticLevel > kHighestDiagnosticLevel || data.PopDiagnosticLevel > kHighestDiagnosticLevel)
    fail_job(status, 166, 0);
}

}  // namespace engine
