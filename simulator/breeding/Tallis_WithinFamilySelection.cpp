#include "Tallis_WithinFamilySelection.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Brlibm_Closedown.h"
#include "Tallis_SelectionProcedure.h"

namespace tallis {

namespace {
constexpr int kGenotypes = static_cast<int>(brlib::RecordPart::Genotypes);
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

  // The survivors move up in place, so the family keeps its storage for the next one made in it.
  const std::size_t row = 2 * std::size_t(family.Genotype.num_genes());
  brlib::Array2<std::int32_t> parents;
  parents.make(1, s, 1, 2);
  int j = 0;
  for (int i = 1; i <= n; ++i) {
    if (flags[std::size_t(i - 1)] != 1) continue;
    ++j;
    if (j != i && row > 0)
      std::memcpy(family.Genotype.homologue(j, 1).data(), family.Genotype.homologue(i, 1).data(), row);
    parents(j, 1) = family.Parents(i, 1);
    parents(j, 2) = family.Parents(i, 2);
  }
  family.Genotype.shrink(s);
  family.Parents = std::move(parents);
  family.PopSize = s;
}

}  // namespace tallis
