#pragma once
// The families array of a breeding cycle: the families of one generation with their plants, and
// the parallel arrays of cross numbers and pedigree strings. The breeding cycle owns all three
// from generation to generation; the generation operations rebuild them.
//
// The plants of all families share one pool (each plant's two homologues side by side, as a
// population holds them), so a "pedigree" advance that makes a family of every selected plant
// costs no allocation per plant: it only renumbers the families.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Bounded.h"
#include "Population.h"

namespace tallis {

inline constexpr int kPedigreeLength = 80;

// One pedigree string: 80 characters, blank-padded, held inline (no allocation of its own).
class PedigreeString {
public:
  PedigreeString() { text_.fill(' '); }
  // The text cut or blank-padded to 80 characters.
  explicit PedigreeString(std::string_view text);

  std::string_view view() const { return {text_.data(), text_.size()}; }
  std::string str() const { return std::string(view()); }
  // The text without its trailing blanks, then `marker`, then `number`, cut at 80 characters.
  void extend(std::string_view marker, std::string_view number);

  bool operator==(const PedigreeString&) const = default;

private:
  std::array<char, kPedigreeLength> text_;
};

using CrossNumberArray = brlib::Array1<std::int32_t>;  // (1:number of families)
using PedigreeArray = brlib::Array1<PedigreeString>;    // (1:number of families)

class Families {
public:
  // Number of families.
  int count() const { return int(sizes_.size()); }
  int num_genes() const { return num_genes_; }
  // Plants of family f (1-based); 0 for an emptied family.
  int PopSize(int f) const { return sizes_[index(f)]; }
  // Plants of all families together.
  std::size_t total_plants() const { return parents_.size() / 2; }

  // Genotype(f, j, gene, homologue) and Parents(f, j, k) of plant j of family f, all 1-based.
  std::int8_t Genotype(int f, int j, int gene, int homologue) const {
    return alleles_[plant_offset(f, j) * row() + allele_offset(gene, homologue)];
  }
  std::int32_t Parents(int f, int j, int k) const {
    return parents_[plant_offset(f, j) * 2 + std::size_t(brlib::detail::offset(k, 1, 2))];
  }
  // Both homologues of plant j of family f: NumGenes alleles of homologue 1, then of homologue 2.
  std::span<const std::int8_t> plant(int f, int j) const {
    return {alleles_.data() + plant_offset(f, j) * row(), row()};
  }

  // No families, every plant gone; the storage is kept for the next generation.
  void clear(int num_genes);
  // Gives the storage back.
  void release();

  // Appends a copy of the population's PopSize plants (genotypes and parents) as the next
  // family; a population of size 0 appends an empty family.
  void append(const brlib::Population& family);
  // Appends an empty family.
  void append_empty();
  // Copies family f into the population: PopSize, then for a non-empty family its genotype and
  // parents arrays (made through BRLIB_INITIALISE); an empty family leaves PopSize 0 and its
  // genotype and parents arrays released.
  void copy_to(int f, brlib::Population& out) const;

  // Keeps the families whose entry of keep (1-based family order, keep[f - 1]) is true, in order.
  void retain(std::span<const std::uint8_t> keep);
  // Every plant becomes a family of one plant, in family then plant order.
  void split_plants();
  // All plants become one family, in family then plant order (no family when there is no plant).
  void pool_plants();

  bool operator==(const Families&) const = default;

private:
  std::size_t index(int f) const { return brlib::detail::offset(f, 1, sizes_.size()); }
  std::size_t row() const { return std::size_t(num_genes_) * 2; }
  std::size_t plant_offset(int f, int j) const {
    return first_[index(f)] + brlib::detail::offset(j, 1, std::size_t(sizes_[index(f)]));
  }
  std::size_t allele_offset(int gene, int homologue) const {
    return brlib::detail::offset(homologue, 1, 2) * std::size_t(num_genes_) +
           brlib::detail::offset(gene, 1, std::size_t(num_genes_));
  }
  void renumber(std::size_t family_count);

  int num_genes_ = 0;
  std::vector<std::int32_t> sizes_;
  std::vector<std::size_t> first_;     // pool index of each family's first plant
  std::vector<std::int8_t> alleles_;   // 2 x NumGenes per plant
  std::vector<std::int32_t> parents_;  // 2 per plant
};

}  // namespace tallis
