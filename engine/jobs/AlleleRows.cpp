/*
 * Formats the alleles of one homologue as a text row, with the layout fixed once, when the writer
 * is built from the G-E system. The constructor picks the digit or the comma layout and records
 * where chromosomes change. For the comma layout it also checks that the chromosomes list genes 1,
 * 2, 3, ... in order. write then walks the alleles by stride and uses only that stored layout.
 */
#include "AlleleRows.h"

#include <algorithm>
#include <climits>
#include <string>

#include "runtime/Stop.h"

namespace engine {

AlleleRowWriter::AlleleRowWriter(const brlib::GESystem& sys) : num_genes_(std::max(sys.NumGenes, 0)) {
  // Because the search starts from INT_MIN, a system with no genes keeps the digit layout.
  int most = INT_MIN;
  for (int g = 1; g <= sys.NumGenes; ++g) most = std::max(most, int(sys.Genes(g).NumAlleles));
  digits_ = most < 10;

  blank_before_.assign(std::size_t(num_genes_), 0);
  // Gene g gets a blank when its chromosome differs from the chromosome of gene g-1, so gene 1
  // never gets one.
  for (int g = 2; g <= sys.NumGenes; ++g)
    blank_before_[std::size_t(g - 1)] = sys.Genes(g).GeneChromosome != sys.Genes(g - 1).GeneChromosome;
  blanks_ = int(std::count(blank_before_.begin(), blank_before_.end(), 1));

  if (!digits_) {
    // Each chromosome lists consecutive genes in gene order, so a row needs only their counts;
    // a gene outside every chromosome would be lost from the row.
    int covered = 0;
    // If no Chromosomes array was made, nothing is covered. The comma layout always has at least
    // one gene, so the check below then stops at gene 1.
    for (int k = 1; k <= sys.NumChromosomes && sys.Chromosomes.made(); ++k) {
      const brlib::Chromosome& c = sys.Chromosomes(k);
      for (int j = 1; j <= c.NumChromGenes; ++j)
        if (c.ChromGenes(j) != covered + j)
          rt::stop("gene " + std::to_string(c.ChromGenes(j)) + " is out of chromosome order");
      covered += std::max(c.NumChromGenes, 0);
      chromosome_sizes_.push_back(std::max(c.NumChromGenes, 0));
    }
    if (covered != num_genes_)
      rt::stop("gene " + std::to_string(covered + 1) + " lies on no chromosome of the system");
  }
}

void AlleleRowWriter::write(OutputText& out, const std::int8_t* first, std::ptrdiff_t stride) const {
  if (digits_) {
    // Reserves exactly one character per gene plus one per blank. For example, genes on
    // chromosomes 1, 1, 2 with alleles 1, 2, 1 write "12 1".
    char* p = out.grow(std::size_t(num_genes_) + std::size_t(blanks_));
    for (int g = 0; g < num_genes_; ++g) {
      const int allele = first[g * stride];
      if (allele < 0 || allele > 9)
        rt::stop("allele " + std::to_string(allele) + " of gene " + std::to_string(g + 1) +
                 " does not fit the one-digit allele row");
      if (blank_before_[std::size_t(g)]) *p++ = ' ';
      *p++ = char('0' + allele);
    }
  } else {
    int g = 0;
    for (int size : chromosome_sizes_) {
      for (int j = 0; j < size; ++j, ++g) {
        out.I(2, first[g * stride]);
        out.put(',');
      }
      out.put(' ');
    }
  }
  out.end_line();
}

}  // namespace engine
