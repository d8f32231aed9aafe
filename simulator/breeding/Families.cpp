/*
 * Keeps the plants of all families in one pool: alleles_ holds 2 x num_genes bytes per plant,
 * parents_ two numbers per plant, and sizes_ with first_ give each family its run of the pool.
 * append and append_empty add families at the end and copy_to copies one back into a Population.
 * retain moves the kept families' plants to the front of the pool, while split_plants and
 * pool_plants only rewrite sizes_ and first_. clear must set the number of genes before families
 * are appended, since append refuses a population made for another number.
 */
#include "Families.h"

#include <algorithm>
#include <cstring>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "runtime/Stop.h"

namespace tallis {

using brlib::Population;
using brlib::RecordPart;

PedigreeString::PedigreeString(std::string_view text) : PedigreeString() {
  // Text beyond 80 characters is cut; a shorter text leaves the rest blank from the default
  // constructor.
  std::copy_n(text.begin(), std::min(text.size(), text_.size()), text_.begin());
}

void PedigreeString::extend(std::string_view marker, std::string_view number) {
  std::size_t end = text_.size();
  while (end > 0 && text_[end - 1] == ' ') --end;
  for (std::string_view part : {marker, number})
    for (char c : part) {
      // Writing stops quietly at 80 characters, so a marker or number may go in only in part: "C
      // 12" extended by "- " and "3" gives "C 12- 3".
      if (end == text_.size()) return;
      text_[end++] = c;
    }
}

// vector::clear keeps each vector's capacity for the next generation.
void Families::clear(int num_genes) {
  num_genes_ = num_genes;
  sizes_.clear();
  first_.clear();
  alleles_.clear();
  parents_.clear();
}

void Families::release() {
  *this = Families{};
}

void Families::append(const Population& family) {
  const int n = family.PopSize;
  // A negative PopSize is taken as an empty family, as 0 is.
  if (n < 1) {
    append_empty();
    return;
  }
  // The array must be made for this number of genes and hold at least n individuals.
  if (family.Genotype.num_genes() != num_genes_ || family.Genotype.pop_size() < n)
    rt::stop("*** Error in the families array *** : family made for another number of genes");
  // A new family's first plant is the pool's plant count before it is added.
  first_.push_back(total_plants());
  sizes_.push_back(n);
  // Genotype rows of a population are its individuals' two homologues side by side, as here.
  const std::int8_t* genotypes = family.Genotype.homologue(1, 1).data();
  // Copies n x row() bytes at once: 5 plants of 20 genes are 200 bytes.
  alleles_.insert(alleles_.end(), genotypes, genotypes + std::size_t(n) * row());
  for (int j = 1; j <= n; ++j) {
    parents_.push_back(family.Parents(j, 1));
    parents_.push_back(family.Parents(j, 2));
  }
}

void Families::append_empty() {
  first_.push_back(total_plants());
  sizes_.push_back(0);
}

void Families::copy_to(int f, Population& out) const {
  const int n = PopSize(f);
  // PopSize is set first, for empty and non-empty families alike.
  out.PopSize = n;
  if (n < 1) {
    brlib::BRLIB_CLOSEDOWN(int(RecordPart::Genotypes), out);
    return;
  }
  brlib::BRLIB_INITIALISE(int(RecordPart::Genotypes), out);
  out.Genotype.overwrite(n);
  const std::size_t first = first_[index(f)];
  // Family f's plants start at byte first x row() of the pool.
  std::memcpy(out.Genotype.homologue(1, 1).data(), alleles_.data() + first * row(), std::size_t(n) * row());
  for (int j = 1; j <= n; ++j) {
    out.Parents(j, 1) = parents_[(first + std::size_t(j) - 1) * 2];
    out.Parents(j, 2) = parents_[(first + std::size_t(j) - 1) * 2 + 1];
  }
}

void Families::retain(std::span<const std::uint8_t> keep) {
  // There must be exactly one flag per family.
  if (keep.size() != sizes_.size())
    rt::stop("*** Error in the families array *** : selection flags do not match the families");
  std::size_t kept = 0, plants = 0;
  for (std::size_t f = 0; f < sizes_.size(); ++f) {
    if (!keep[f]) continue;
    const std::size_t n = std::size_t(sizes_[f]);
    // Kept plants only move towards the front, so the copies never overwrite a later family.
    if (first_[f] != plants) {
      // memmove, because a family's old and new places may overlap. With sizes {3, 0, 2} and keep
      // {0, 1, 1}, the empty family goes to pool 0 and the last family's two plants move from pool
      // index 3 to 0, leaving sizes {0, 2}, first {0, 0} and 2 plants.
      std::memmove(alleles_.data() + plants * row(), alleles_.data() + first_[f] * row(), n * row());
      std::memmove(parents_.data() + plants * 2, parents_.data() + first_[f] * 2, n * 2 * sizeof(std::int32_t));
    }
    sizes_[kept] = sizes_[f];
    first_[kept] = plants;
    ++kept;
    plants += n;
  }
  sizes_.resize(kept);
  first_.resize(kept);
  // What lay past the last kept plant is dropped from both pools.
  alleles_.resize(plants * row());
  parents_.resize(plants * 2);
}

void Families::renumber(std::size_t family_count) {
  // Only the family division is reset; the pool of plants is left untouched.
  sizes_.assign(family_count, 0);
  first_.assign(family_count, 0);
}

void Families::split_plants() {
  const std::size_t plants = total_plants();
  renumber(plants);
  // Plant k of the pool founds family k + 1; the pool is in family then plant order because append
  // and retain keep it so.
  for (std::size_t k = 0; k < plants; ++k) {
    sizes_[k] = 1;
    first_[k] = k;
  }
}

void Families::pool_plants() {
  const std::size_t plants = total_plants();
  renumber(plants > 0 ? 1 : 0);
  // The one family starts at pool index 0, which first_ already holds.
  if (plants > 0) sizes_[0] = std::int32_t(plants);
}

}  // namespace tallis
