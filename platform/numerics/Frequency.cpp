/*
 * Sorts observations into open-ended frequency classes, one variable for OWFRQ or a pair for
 * TWFRQ. make_classes checks the option, the class count and the bounds, and builds an
 * OpenEndClasses for each variable. Each routine then writes the class marks, zeroes the counts
 * and adds 1 for each observation's class. When anything is refused, the error is reported and no
 * output is written.
 */
#include "numerics/Frequency.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numerics/Errors.h"

namespace num {
namespace {

// The classes of one variable under the open-ends option.
struct OpenEndClasses {
  int k;
  double lo, hi, width;

  // Class 1..k of x; the inner boundaries are lo + i w, formed the same way for every value.
  int class_of(float value) const {
    const double x = value;
    if (!(x > lo)) return 1;  // NaN falls here too, like a value at the bottom
    if (x > hi) return k;
    // The k - 2 inner classes cover (lo, hi] in steps of width; for lo 0, hi 10 and k 7, width is
    // 2.
    const int inner = k - 2;
    double guess = std::ceil((x - lo) / width);
    // The division only gives a starting guess. The walks that follow test the same lo + i w
    // boundaries that define the classes, so a value that rounds onto a boundary still lands in
    // the class the definition gives. For x 3: the guess is ceil(1.5) = 2, and 2 < 3 <= 4 holds,
    // so the result is class 3.
    int j = int(std::clamp(guess, 1.0, double(inner)));
    while (j > 1 && x <= lo + double(j - 1) * width) --j;
    while (j < inner && x > lo + double(j) * width) ++j;
    // Class 1 is the bottom open class, so inner class j is class j + 1; x = hi gives j 5, which
    // is class 6.
    return j + 1;
  }

  float mark(int c) const {
    if (c == 1) return float(lo - width / 2.0);
    if (c == k) return float(hi + width / 2.0);
    // The middle of class c: for c 3 with lo 0 and width 2, 1.5 w = 3, the centre of (2, 4].
    return float(lo + (double(c) - 1.5) * width);
  }
};

// Checks the option and the classes of one variable; false (after reporting) when refused.
bool make_classes(const char* routine, int iopt, int k, float lo, float hi, OpenEndClasses& out) {
  switch (FrequencyOption(iopt)) {
    case FrequencyOption::OpenEnds:
      break;
    default:
      report_error(Severity::Terminal, routine,
                   "Option IOPT = " + std::to_string(iopt) + " is not available; use 1.");
      return false;
  }
  // With k below 3 there are no inner classes, and the width would divide by zero or a negative
  // number.
  if (k < 3) {
    report_error(Severity::Terminal, routine,
                 "The number of classes " + std::to_string(k) + " must be at least 3.");
    return false;
  }
  // Written negated so that a NaN bound is refused as well.
  if (!(lo < hi)) {
    report_error(Severity::Terminal, routine, "The lower bound must be less than the upper bound.");
    return false;
  }
  out = OpenEndClasses{k, double(lo), double(hi), (double(hi) - double(lo)) / double(k - 2)};
  return true;
}

}  // namespace

void OWFRQ(int nobs, const float* x, int k, int iopt, float xlo, float xhi, float /*clhw*/,
           float* div, float* table) {
  begin_call();
  OpenEndClasses classes{};
  if (!make_classes("OWFRQ", iopt, k, xlo, xhi, classes)) return;
  for (int c = 1; c <= k; ++c) {
    div[c - 1] = classes.mark(c);
    table[c - 1] = 0.0f;
  }
  // Zero or negative nobs leaves every count at 0.
  for (int i = 0; i < nobs; ++i) table[classes.class_of(x[i]) - 1] += 1.0f;
}

void TWFRQ(int nobs, const float* x, const float* y, int kx, int ky, int iopt, float xlo, float ylo,
           float xhi, float yhi, float /*xlhw*/, float /*ylhw*/, float* divx, float* divy,
           float* table, int row_length) {
  begin_call();
  OpenEndClasses cx{}, cy{};
  if (!make_classes("TWFRQ", iopt, kx, xlo, xhi, cx)) return;
  if (!make_classes("TWFRQ", iopt, ky, ylo, yhi, cy)) return;
  // Checked only after both variables' classes are accepted; on any refusal divx, divy and table
  // are left as they were.
  if (row_length < ky) {
    report_error(Severity::Terminal, "TWFRQ",
                 "The row length " + std::to_string(row_length) + " of the table is less than KY = " +
                     std::to_string(ky) + ".");
    return;
  }
  for (int c = 1; c <= kx; ++c) divx[c - 1] = cx.mark(c);
  for (int c = 1; c <= ky; ++c) divy[c - 1] = cy.mark(c);
  // Only the first ky entries of each row are cleared, so any padding past ky in a row is not
  // touched.
  for (int i = 0; i < kx; ++i)
    for (int j = 0; j < ky; ++j) table[std::size_t(i) * std::size_t(row_length) + std::size_t(j)] = 0.0f;
  for (int n = 0; n < nobs; ++n) {
    const int i = cx.class_of(x[n]) - 1;
    const int j = cy.class_of(y[n]) - 1;
    table[std::size_t(i) * std::size_t(row_length) + std::size_t(j)] += 1.0f;
  }
}

}  // namespace num
