#include "Tallis_MASIndex1.h"

#include <cstddef>

#include "Tallis_MolecularScore.h"
#include "Tallis_OneVariance.h"
#include "numerics/Errors.h"
#include "numerics/Inverse.h"

namespace tallis {

void TALLIS_MASINDEX1(int n, int nm, const brlib::Array2<std::int32_t>& X, std::span<const float> g,
                      std::span<const float> z, float w1, float w2, std::span<float> H, std::span<float> I) {
  const std::vector<float> M = begin_marker_index("Tallis_MASIndex1", n, nm, X, g, z, H, I);
  if (M.empty()) return;

  const float vz = ONEVARIANCE(n, z), vM = ONEVARIANCE(n, M), vg = ONEVARIANCE(n, g);
  // Rows (phenotype, molecular score); the covariance of the two is taken as the score's variance.
  const float P2[4] = {vz, vM, vM, vM};
  // Rows (phenotype, molecular score), columns (trait objective, molecular-score objective).
  // The phenotype's element for the molecular-score objective is 0 by design: only the score
  // itself carries that objective.
  const float G2[4] = {vg, vM, 0.0f, vM};
  float P2inv[4];
  num::ERSET(0, 0, 0);
  num::LINRG(2, P2, 2, P2inv, 2);
  if (num::N1RTY(1) != 0) return;

  float Q[4];
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 2; ++k)
      Q[j + 2 * k] = float(double(P2inv[j]) * double(G2[2 * k]) + double(P2inv[j + 2]) * double(G2[1 + 2 * k]));
  const float b1 = float(double(Q[0]) * double(w1) + double(Q[2]) * double(w2));
  const float b2 = float(double(Q[1]) * double(w1) + double(Q[3]) * double(w2));
  for (std::size_t i = 0; i < M.size(); ++i) {
    H[i] = float(double(b1) * double(g[i]) + double(b2) * double(M[i]));
    I[i] = float(double(b1) * double(z[i]) + double(b2) * double(M[i]));
  }
}

}  // namespace tallis
