#include "Tallis_WithinFamilySelection.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Brlibm_Initialise.h"
#include "Tallis_SelectionProcedure.h"

namespace tallis {

namespace {

constexpr int kGenotypes = static_cast<int>(brlib::RecordPart::Genotypes);

// Copies plant `from` of one population into row `to` of another: both homologues, both parents.
void copy_plant(const brlib::Population& source, int from, brlib::Population& target, int to) {
  for (int h = 1; h <= 2; ++h) {
    const auto src = source.Genotype.homologue(from, h);
    const auto dst = target.Genotype.homologue(to, h);
    std::memcpy(dst.data(), src.data(), std::min(src.size(), dst.size()));
  }
  target.Parents(to, 1) = source.Parents(from, 1);
  target.Parents(to, 2) = source.Parents(from, 2);
}

}  // namespace

void TALLIS_WITHINFAMILYSELECTION(brlib::Population& family, int first_value_column, const ValueTable& values,
                                  const SelectionSpecification& specification) {
  const int n = family.PopSize;
  std::vector<std::int32_t> flags(std::size_t(std::max(n, 0)), 1);
  selection_procedure(n, first_value_column, values, flags, specification);
  const int s = int(std::count(flags.begin(), flags.end(), 1));

  if (s == 0) {
    brlib::BRLIB_CLOSEDOWN(kGenotypes, family);
    family.PopSize = 0;
    return;
  }
  // Every plant survives: the family already stands as it would be rebuilt.
  if (s == n) return;

  brlib::Population work;
  work.PopSize = s;
  brlib::BRLIB_INITIALISE(kGenotypes, work);
  int j = 0;
  for (int i = 1; i <= n; ++i)
    if (flags[std::size_t(i - 1)] == 1) copy_plant(family, i, work, ++j);
  // The survivors' arrays become the family's; the family's old arrays leave with the work record.
  std::swap(family.Genotype, work.Genotype);
  std::swap(family.Parents, work.Parents);
  family.PopSize = s;
  brlib::BRLIB_CLOSEDOWN(kGenotypes, work);
}

}  // namespace tallis
