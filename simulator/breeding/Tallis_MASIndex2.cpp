#include "Tallis_MASIndex2.h"

#include <cstddef>

#include "Tallis_MolecularScore.h"

namespace tallis {

void TALLIS_MASINDEX2(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> g,
                      std::span<const float> z, float w1, float w2, std::span<float> H, std::span<float> I) {
  const std::vector<float> M = begin_marker_index("Tallis_MASIndex2", n, nm, X, g, z, H, I);
  if (M.empty()) return;
  for (std::size_t i = 0; i < M.size(); ++i) {
    H[i] = float(double(w1) * double(g[i]) + double(w2) * double(M[i]));
    I[i] = float(double(w1) * double(z[i]) + double(w2) * double(M[i]));
  }
}

}  // namespace tallis
