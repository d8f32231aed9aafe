#pragma once
// One- and two-way frequency tables.
//
// Option 1 (the one supported), for a variable with K classes, low L and high H,
// w = (H - L) / (K - 2): class 1 takes the values <= L, class K the values > H, class
// k = 2..K-1 the values x with L + (k - 2) w < x <= L + (k - 1) w. Class marks: L - w / 2,
// L + (k - 1.5) w, H + w / 2. Counts are reals. K must be at least 3 and L below H.
// The class half-width arguments are not used by option 1.

namespace num {

enum class FrequencyOption : int {
  OpenEnds = 1,
};

// One-way table of x(1..nobs): class marks div(1..k), counts table(1..k).
void OWFRQ(int nobs, const float* x, int k, int iopt, float xlo, float xhi, float clhw, float* div,
           float* table);

// Two-way table of the pairs (x(i), y(i)): class marks divx(1..kx) and divy(1..ky); counts of
// cell (i, j), i = 1..kx, j = 1..ky, at table[(i - 1) * row_length + (j - 1)] (row-major, as a
// brlib Array2 made (1:kx, 1:ky) with row_length = ky). row_length must be at least ky.
void TWFRQ(int nobs, const float* x, const float* y, int kx, int ky, int iopt, float xlo, float ylo,
           float xhi, float yhi, float xlhw, float ylhw, float* divx, float* divy, float* table,
           int row_length);

}  // namespace num
