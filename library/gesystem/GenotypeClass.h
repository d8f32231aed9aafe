#pragma once
// The genotype class of one gene in one individual: every value table of the G-E system (gene
// values, TPE tables, marker values, and network values through a combination of classes) is
// indexed by it.

namespace brlib {

// Largest number of alleles a gene may carry.
inline constexpr int kMaxAlleles = 50;

// Number of genotype classes of a gene with n alleles: n(n+1)/2.
constexpr int class_count(int n) { return n * (n + 1) / 2; }

// Classes that precede the row of lower allele lo beyond the plain (lo-1)*n: (lo-1)(lo-2)/2.
constexpr int class_offset(int lo) { return (lo - 1) * (lo - 2) / 2; }

// Position of the unordered pair (a1, a2) in (1,1), (1,2), ..., (1,n), (2,2), ..., (n,n).
constexpr int genotype_class(int a1, int a2, int n) {
  const int lo = a1 < a2 ? a1 : a2;
  const int hi = a1 < a2 ? a2 : a1;
  return (lo - 1) * n - class_offset(lo) + (hi - lo) + 1;
}

// The inverse of genotype_class: the (lower, higher) allele pair of class c of a gene with n alleles.
struct AllelePair {
  int lo;
  int hi;
};
constexpr AllelePair class_alleles(int c, int n) {
  int lo = 1;
  int first = 1;  // class of (lo, lo)
  while (lo < n && c >= first + (n - lo + 1)) {
    first += n - lo + 1;
    ++lo;
  }
  return {lo, lo + (c - first)};
}

// The two-allele rule (AlleleModel 0): equals genotype_class for genes with at most two alleles.
constexpr int genotype_class_two_alleles(int a1, int a2) { return a1 + a2 - 1; }

static_assert(class_alleles(genotype_class(2, 3, 4), 4).lo == 2 && class_alleles(genotype_class(3, 2, 4), 4).hi == 3);

}  // namespace brlib
