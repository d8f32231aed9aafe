/*
 * LINRG inverts a column-major float matrix by LU factorisation in double. The input is copied and
 * widened, factorised, and checked for a zero pivot. The condition is then estimated and the
 * inverse is narrowed back into ainv.
 */
#include "numerics/Inverse.h"

#include <Eigen/LU>
#include <limits>
#include <string>

#include "numerics/Errors.h"

namespace num {

void LINRG(int n, const float* a, int lda, float* ainv, int ldainv) {
  begin_call();
  if (n < 1) {
    report_error(Severity::Terminal, "LINRG",
                 "The order of the matrix, " + std::to_string(n) + ", must be at least 1.");
    return;
  }
  if (lda < n || ldainv < n) {
    report_error(Severity::Terminal, "LINRG",
                 "The leading dimensions " + std::to_string(lda) + " and " +
                     std::to_string(ldainv) + " must be at least the order " +
                     std::to_string(n) + ".");
    return;
  }
  using Matrix = Eigen::MatrixXd;
  // The map reads column by column with stride lda. The cast makes m its own double matrix, which
  // lets ainv share storage with a.
  const Matrix m =
      Eigen::Map<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>(a, n, n, Eigen::OuterStride<>(lda))
          .cast<double>();
  const Eigen::PartialPivLU<Matrix> lu(m);
  // Partial pivoting meets a zero pivot only when the whole remaining column is zero.
  for (int k = 0; k < n; ++k) {
    // A zero on the diagonal of U means the factorisation gives no inverse.
    if (lu.matrixLU()(k, k) == 0.0) {
      report_error(Severity::Fatal, "LINRG", "The input matrix is singular.");
      // Returns before any write, so ainv keeps its old contents.
      return;
    }
  }
  const double rcond = lu.rcond();
  const Matrix inverse = lu.inverse();
  Eigen::Map<Eigen::MatrixXf, 0, Eigen::OuterStride<>>(ainv, n, n, Eigen::OuterStride<>(ldainv)) =
      inverse.cast<float>();
  // Written so that a NaN condition estimate counts as ill-conditioned.
  if (!(rcond > double(std::numeric_limits<float>::epsilon()))) {
    // Reported after the store, so the caller still gets the inverse. The threshold is the float
    // epsilon that AMACH(4) returns.
    report_error(Severity::Warning, "LINRG",
                 "The input matrix is too ill-conditioned; its reciprocal condition number is " +
                     std::to_string(rcond) + ". The inverse might not be accurate.");
  }
}

}  // namespace num
