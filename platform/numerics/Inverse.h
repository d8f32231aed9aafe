#pragma once
// Inverse of a general real matrix.

namespace num {

// Inverts the n x n matrix a (column-major, leading dimension lda) into ainv (leading dimension
// ldainv; ainv may be a). The work is done in double by LU factorisation with partial pivoting.
// Errors (see Errors.h): a zero pivot is fatal (the matrix is singular) and leaves ainv as it
// was; an estimated reciprocal condition number (1-norm) not above AMACH(4) is a warning (the
// matrix is too ill-conditioned for the inverse to be trusted), and the inverse is still stored.
void LINRG(int n, const float* a, int lda, float* ainv, int ldainv);

}  // namespace num
