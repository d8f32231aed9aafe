/*
 * Writes one population as a text file: a version line, the type, the population name, a
 * compatibility block with the gene count and each gene's allele count, the population size, and
 * then a body chosen by type. Types 1 and 3 go through write_individuals, which first runs
 * check_alleles over every individual and both homologues and then writes each homologue as a row
 * through AlleleRowWriter; type 3 also puts the individual's name first. Type 2 writes one
 * frequency record per gene. write_population_file opens the output and turns a fatal stop raised
 * while writing into one that names the path.
 */
#include "PopulationFile.h"

#include <algorithm>
#include <span>
#include <vector>

#include "AlleleRows.h"
#include "GESystem.h"
#include "GESystemFile.h"
#include "runtime/Stop.h"

namespace engine {

namespace {

using brlib::GESystem;
using brlib::Population;

// Every allele of a written individual must be one of its gene's: the reader refuses others.
void check_alleles(const GESystem& sys, const Population& pop) {
  // Allele counts are taken once per gene, with gene g at index g-1; a negative gene count gives
  // an empty table, and the loops below then do nothing.
  std::vector<int> alleles(std::size_t(std::max(sys.NumGenes, 0)));
  for (int g = 1; g <= sys.NumGenes; ++g) alleles[std::size_t(g - 1)] = sys.Genes(g).NumAlleles;
  for (int i = 1; i <= pop.PopSize; ++i)
    for (int h = 1; h <= 2; ++h) {
      // A homologue row holds one signed byte per gene, with gene g at index g-1.
      const std::int8_t* row = pop.Genotype.homologue(i, h).data();
      for (int g = 1; g <= sys.NumGenes; ++g) {
        const int allele = row[g - 1];
        // Valid alleles run from 1 to the gene's count, so for a gene with 3 alleles both 0 and 4
        // stop the write.
        if (allele < 1 || allele > alleles[std::size_t(g - 1)])
          rt::stop("individual " + std::to_string(i) + " carries allele " + std::to_string(allele) +
                   " of gene " + std::to_string(g) + ", which has " + std::to_string(sys.Genes(g).NumAlleles) +
                   " alleles");
      }
    }
}

void write_individuals(OutputText& out, const GESystem& sys, const Population& pop, bool named) {
  // The whole population is checked before any individual row is appended, so a bad allele stops
  // the write before the first row.
  check_alleles(sys, pop);
  const AlleleRowWriter rows(sys);
  for (int i = 1; i <= pop.PopSize; ++i) {
    // Each individual is an optional name line, homologue 1, homologue 2 and a blank line.
    if (named) out.line(pop.IndName(i));
    rows.write(out, pop.Genotype.homologue(i, 1).data());
    rows.write(out, pop.Genotype.homologue(i, 2).data());
    out.empty_line();
  }
}

void write_frequencies(OutputText& out, const GESystem& sys, const Population& pop) {
  for (int g = 1; g <= sys.NumGenes; ++g) {
    const brlib::GeneFrequencyRecord& r = pop.GeneFreq(g);
    // Gene number and five type fields, four columns each, open the record line.
    out.I(4, g).I(4, r.AlleleOrderType).I(4, r.SamplingType).I(4, r.ZygosityType).I(4, r.LDType).I(4, r.CopyGene);
    // Only NumAlleles-1 frequencies are written: a gene with 4 alleles writes 3 values.
    const int written = sys.Genes(g).NumAlleles - 1;
    for (int a = 1; a <= written; ++a) {
      // Values run 100 to a line: the line breaks before value 101.
      if (a > 1 && (a - 1) % 100 == 0) out.end_line();
      // A frequency array that was not made, or that ends before a, writes 0.0 there, so each
      // record keeps the gene's full count of values.
      out.F(10, 5, r.AlleleFreq.made() && a <= r.AlleleFreq.upper() ? r.AlleleFreq(a) : 0.0f);
    }
    out.end_line();
  }
}

}  // namespace

// Any type of 3 or more becomes Specified and 2 becomes Frequencies; everything else, 0 and
// negatives included, is written as Alleles.
PopFileType written_type(std::int32_t pop_type) {
  if (pop_type >= 3) return PopFileType::Specified;
  if (pop_type == 2) return PopFileType::Frequencies;
  return PopFileType::Alleles;
}

void write_population_text(OutputText& out, const Population& pop, PopFileType type) {
  const GESystem& sys = brlib::ge_system();
  out.line(version_line()).empty_line();
  out.line("! Population Type (1=alleles; 2= allele frequency; 3= specified)");
  // The enum's value, 1 to 3, is the number written.
  out.I(3, int(type)).end_line();
  if (type == PopFileType::Frequencies) out.I(10, pop.PopSeed).A("       ! Random Seed").end_line();
  out.empty_line();
  out.line("! Population name");
  // When population names are not defined, a fixed name is written in place of PopName.
  out.line(sys.PopNamesDefined == 1 ? std::string_view(pop.PopName) : std::string_view("BRINDLE engine population"));
  out.empty_line();
  out.line("! Compatiblity Check (see if population fits the g-e system)");
  out.line("!     Row 1: Number of genes");
  out.line("!     Row 2: Number of alleles per gene");
  out.I(4, sys.NumGenes).end_line();
  for (int g = 1; g <= sys.NumGenes; ++g) {
    // Allele counts run 1000 to a line: gene 1001 starts the second.
    if (g > 1 && (g - 1) % 1000 == 0) out.end_line();
    out.I(3, sys.Genes(g).NumAlleles);
  }
  out.end_line().empty_line();
  out.line("! Population size");
  out.I(5, pop.PopSize).end_line().empty_line();
  switch (type) {
    case PopFileType::Alleles:
      out.line("! Population structure");
      write_individuals(out, sys, pop, false);
      break;
    case PopFileType::Frequencies:
      out.line("! Population structure");
      write_frequencies(out, sys, pop);
      break;
    case PopFileType::Specified:
      out.line("! Genotype names & structure");
      write_individuals(out, sys, pop, true);
      break;
  }
}

void write_population_file(const std::string& path, const Population& pop, PopFileType type) {
  OutputText out(path);
  try {
    write_population_text(out, pop, type);
  } catch (const rt::Fatal& e) {
    rt::stop("Cannot write the population file '" + path + "': " + e.what());
  }
  out.finish();
}

}  // namespace engine
