#pragma once
// Allele rows: the alleles of every gene on one homologue, as the target genotypes of the G-E
// system file and the individuals of population files carry them. While every gene has fewer
// than 10 alleles a row is one digit per gene with a blank where the chromosome changes (the
// digit layout); otherwise each allele takes two columns and a comma, with a blank after each
// chromosome (the comma layout). The layout is chosen once per file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GESystem.h"
#include "OutputText.h"

namespace engine {

class AlleleRowWriter {
public:
  // The layout of the current G-E system's genes and chromosomes.
  explicit AlleleRowWriter(const brlib::GESystem& sys);

  bool digit_layout() const { return digits_; }

  // Appends the row of the alleles first[0], first[stride], ... (gene 1 first) and ends the
  // line. In the digit layout an allele outside 0..9 ends the write with a message naming it.
  void write(OutputText& out, const std::int8_t* first, std::ptrdiff_t stride = 1) const;

private:
  bool digits_ = true;
  int num_genes_ = 0;
  // Digit layout: true before each gene (0-based) that starts a new chromosome.
  std::vector<char> blank_before_;
  int blanks_ = 0;
  // Comma layout: the number of genes of each chromosome, chromosome 1 first.
  std::vector<int> chromosome_sizes_;
};

}  // namespace engine
