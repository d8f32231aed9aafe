#include "Brlibm_ReadPopulation.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "Brlibm_CheckVersion.h"
#include "Brlibm_Closedown.h"
#include "Brlibm_CreatePopulationGF.h"
#include "Brlibm_Initialise.h"
#include "Brlibm_NextInput.h"
#include "FileTables.h"
#include "GESystem.h"
#include "Population.h"
#include "ReadChecks.h"
#include "Text.h"
#include "numerics/Random.h"
#include "runtime/ListRead.h"
#include "runtime/Stop.h"
#include "runtime/Units.h"

namespace brlib {

namespace {

constexpr int kPopulationUnit = 22;
constexpr int kPopulationFileKind = 2;
// Largest genotype and parent tables a frequencies file may ask to draw.
constexpr std::int64_t kDrawnPopulationBytes = std::int64_t(1) << 30;

// How a population file gives its population (PopType).
enum class PopFileType : std::int32_t { Alleles = 1, Frequencies = 2, NamedIndividuals = 3 };

// Closes the population unit when a read ends the program half-way, so the unit is free again.
struct UnitGuard {
  ~UnitGuard() {
    if (armed) rt::close(kPopulationUnit);
  }
  bool armed = true;
};

int largest_allele_count() {
  const GESystem& ges = ge_system();
  int m = 0;
  for (int g = 1; g <= ges.NumGenes; ++g) m = std::max(m, int(ges.Genes(g).NumAlleles));
  return m;
}

// One allele row into homologue h of individual i: digits when every gene has fewer than 10
// alleles, free-format otherwise. Every allele must be one of its gene's: a later table lookup
// by an allele outside the gene would read outside the table.
void read_allele_row(Population& population, rt::Unit& unit, int i, int h, bool digits, Array1<int>& row) {
  const GESystem& ges = ge_system();
  std::span<int> items(row.data(), row.size());
  if (digits)
    rt::read_digits(unit, items);
  else
    rt::read_list(unit, items);
  for (int g = 1; g <= ges.NumGenes; ++g) {
    const int allele = row(g);
    const int n = ges.Genes(g).NumAlleles;
    if (allele < 1 || allele > n)
      unit.read_error(unit.line(), "individual " + std::to_string(i) + ", gene " + std::to_string(g) +
                                       ", homologue " + std::to_string(h) + ": allele " +
                                       std::to_string(allele) + " outside 1.." + std::to_string(n));
    population.Genotype(i, g, h) = std::int8_t(allele);
  }
}

// The bodies of types 1 and 3 differ only in the name record before the rows.
void read_individuals(Population& population, int unit_number, bool named) {
  const GESystem& ges = ge_system();
  rt::Unit& unit = rt::unit(unit_number);
  const bool digits = largest_allele_count() < 10;
  allocating(unit, [&] {
    BRLIB_INITIALISE(int(RecordPart::Genotypes), population);
    if (named) BRLIB_INITIALISE(int(RecordPart::IndividualNames), population);
  });
  Array1<int> row;
  row.make(1, ges.NumGenes);
  for (int i = 1; i <= population.PopSize; ++i) {
    BRLIB_NEXTINPUT(unit_number);
    if (named) population.IndName(i) = rt::read_name(unit, kIndNameLength);
    read_allele_row(population, unit, i, 1, digits, row);
    read_allele_row(population, unit, i, 2, digits, row);
  }
}

}  // namespace

void BRLIB_READPOPULATION(Population& population, const std::optional<std::string>& name,
                          std::optional<int> nocreate) {
  BRLIB_CLOSEDOWN(int(RecordPart::WholePopulation), population);

  std::string file;
  if (name) {
    // A passed name is taken whole (callers pass names with their folders).
    file = std::string(trim_right(*name));
  } else {
    const FileTables& tables = file_tables();
    // Without a settings file there is no name, and so no file to open.
    if (tables.PopulationFileNames.made() && tables.PopulationFileNames.size() >= 1)
      file = trim_name(tables.PopulationFileNames(1));
  }

  if (file.empty() || !rt::try_open(kPopulationUnit, file, rt::Status::Old))
    rt::stop("Population input file does not exist!");
  UnitGuard guard;

  int unit = kPopulationUnit;
  int kind = kPopulationFileKind;
  BRLIB_CHECKVERSION(unit, kind);
  BRLIB_READPOPULATION0(population, unit);
  switch (static_cast<PopFileType>(population.PopType)) {
    case PopFileType::Alleles:
      BRLIB_READPOPULATION1(population, unit);
      break;
    case PopFileType::Frequencies:
      BRLIB_READPOPULATION2(population, unit);
      break;
    case PopFileType::NamedIndividuals:
      BRLIB_READPOPULATION3(population, unit);
      break;
    default:
      break;  // no body
  }
  guard.armed = false;
  rt::close(kPopulationUnit, rt::Disposition::Keep);

  if (static_cast<PopFileType>(population.PopType) == PopFileType::Frequencies && !nocreate) {
    // Drawn under the population's own seed; the run stream resumes where it stood.
    FileTables& tables = file_tables();
    num::RNGET(tables.RunSeed);
    num::RNSET(population.PopSeed);
    BRLIB_CREATEPOPULATIONGF(population);
    num::RNGET(population.PopSeed);
    num::RNSET(tables.RunSeed);
  }
}

void BRLIB_READPOPULATION0(Population& population, int unit_number) {
  const GESystem& ges = ge_system();
  rt::Unit& unit = rt::unit(unit_number);

  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, population.PopType);
  if (static_cast<PopFileType>(population.PopType) == PopFileType::Frequencies)
    rt::read_list(unit, population.PopSeed);

  BRLIB_NEXTINPUT(unit_number);
  population.PopName = rt::read_name(unit, kPopNameLength);

  BRLIB_NEXTINPUT(unit_number);
  int n = 0;
  rt::read_list(unit, n);
  // The gene count is compared with the system's before the allele counts are made for it.
  if (n != ges.NumGenes) rt::stop("Population not compatible with g-e system");
  Array1<int> counts;
  counts.make(1, n);
  // Starts on the record after the gene count, even when the list is empty.
  rt::read_list(unit, std::span<int>(counts.data(), counts.size()));
  bool compatible = true;
  for (int g = 1; compatible && g <= ges.NumGenes; ++g) compatible = counts(g) == ges.Genes(g).NumAlleles;
  if (!compatible) rt::stop("Population not compatible with g-e system");
  counts.release();

  BRLIB_NEXTINPUT(unit_number);
  rt::read_list(unit, population.PopSize);
  // Individuals read from the file take two allele rows each (and a name record when named).
  const auto type = static_cast<PopFileType>(population.PopType);
  if (type == PopFileType::Alleles || type == PopFileType::NamedIndividuals)
    expect_count(unit, unit.line(), population.PopSize, records_left(unit) / 2, "the population size");
  // Individuals drawn from frequencies have no records behind them: their tables (two alleles per
  // gene and two parents each) are held to a budget instead.
  if (type == PopFileType::Frequencies)
    expect_count(unit, unit.line(), population.PopSize, largest_drawn_population(ges.NumGenes), "the population size");
}

std::int64_t largest_drawn_population(int genes) {
  const std::int64_t bytes_each = 2 * std::int64_t(std::max(genes, 0)) + 8;
  return kDrawnPopulationBytes / bytes_each;
}

void BRLIB_READPOPULATION1(Population& population, int unit) { read_individuals(population, unit, false); }

void BRLIB_READPOPULATION3(Population& population, int unit) { read_individuals(population, unit, true); }

void BRLIB_READPOPULATION2(Population& population, int unit_number) {
  const GESystem& ges = ge_system();
  rt::Unit& unit = rt::unit(unit_number);
  // The genotypes of PopSize individuals to draw, which no record backs: an allocation that cannot
  // be met ends the read here.
  allocating(unit, [&] { BRLIB_INITIALISE(int(RecordPart::GeneFrequencies), population); });
  BRLIB_NEXTINPUT(unit_number);
  for (int g = 1; g <= ges.NumGenes; ++g) {
    GeneFrequencyRecord& record = population.GeneFreq(g);
    const int n = ges.Genes(g).NumAlleles;
    int gene_number = 0;  // read and not used
    {
      rt::ListRead read(unit);
      read >> gene_number >> record.AlleleOrderType >> record.SamplingType >> record.ZygosityType >>
          record.LDType >> record.CopyGene;
      for (int a = 1; a <= n - 1; ++a) read >> record.AlleleFreq(a);
    }
    if (n < 1) continue;
    double s = 0.0;
    for (int a = 1; a <= n; ++a) s += double(record.AlleleFreq(a));
    if (s > double(1.001f)) rt::stop("Allele frequencies greater than 1.0");
    // Within the tolerance above 1 the last allele is absent, never negative: a negative
    // frequency would give negative genotype counts in the exact draw.
    record.AlleleFreq(n) = s > 1.0 ? 0.0f : float(1.0 - s);
  }
}

}  // namespace brlib
