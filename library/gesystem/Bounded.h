#pragma once
// Arrays with a lower bound per dimension and a "made" flag. The system numbers genes,
// individuals and environment types from 1, traits from 0 and output entries from 0; the offset
// lives here and nowhere else. An array that has not been made is absent: consumers go by the
// counts and the release routines test made().
//
// Storage is row-major: the last index varies fastest. Every build checks the bounds: an index out
// of range raises an index fault (runtime/IndexFault.h) instead of touching memory. A hot loop
// checks its range once before it starts and then works on the raw storage.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "runtime/IndexFault.h"

namespace brlib {

namespace detail {
// Number of elements of a dimension lo..hi; a range with hi < lo is empty.
inline std::size_t extent(int lo, int hi) { return hi < lo ? 0 : std::size_t(long(hi) - lo + 1); }

inline std::size_t offset(int i, int lo, std::size_t n) {
  const long k = long(i) - lo;
  if (k < 0 || std::size_t(k) >= n) [[unlikely]]
    rt::index_fault(i, lo, long(lo) + long(n) - 1);
  return std::size_t(k);
}
}  // namespace detail

// The rows of a table from its first one, reached by their stride without a check each: what a
// hot loop works on once it has checked its range against the table.
template <class T>
struct StridedRows {
  T* first;
  std::size_t stride;
  int lower = 1;
  T* operator[](int i) const { return first + std::size_t(i - lower) * stride; }
};

template <class T>
class Array1 {
public:
  void make(int lo, int hi, const T& fill = T()) {
    lo_ = lo;
    n_ = detail::extent(lo, hi);
    v_.assign(n_, fill);
    made_ = true;
  }
  void release() {
    std::vector<T>().swap(v_);
    n_ = 0;
    made_ = false;
  }
  bool made() const { return made_; }
  int lower() const { return lo_; }
  int upper() const { return lo_ + int(n_) - 1; }
  std::size_t size() const { return n_; }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

  T& operator()(int i) { return v_[detail::offset(i, lo_, n_)]; }
  const T& operator()(int i) const { return v_[detail::offset(i, lo_, n_)]; }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

private:
  std::vector<T> v_;
  int lo_ = 1;
  std::size_t n_ = 0;
  bool made_ = false;
};

template <class T>
class Array2 {
public:
  void make(int lo1, int hi1, int lo2, int hi2, const T& fill = T()) {
    lo1_ = lo1;
    lo2_ = lo2;
    n1_ = detail::extent(lo1, hi1);
    n2_ = detail::extent(lo2, hi2);
    v_.assign(n1_ * n2_, fill);
    made_ = true;
  }
  void release() {
    std::vector<T>().swap(v_);
    n1_ = n2_ = 0;
    made_ = false;
  }
  bool made() const { return made_; }
  int lower(int dim) const { return dim == 1 ? lo1_ : lo2_; }
  int upper(int dim) const { return dim == 1 ? lo1_ + int(n1_) - 1 : lo2_ + int(n2_) - 1; }
  std::size_t extent(int dim) const { return dim == 1 ? n1_ : n2_; }
  std::size_t size() const { return v_.size(); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

  T& operator()(int i, int j) { return v_[index(i, j)]; }
  const T& operator()(int i, int j) const { return v_[index(i, j)]; }
  // The contiguous row i (second index from its lower bound).
  T* row(int i) { return v_.data() + detail::offset(i, lo1_, n1_) * n2_; }
  const T* row(int i) const { return v_.data() + detail::offset(i, lo1_, n1_) * n2_; }
  // Every row from the first (which must exist).
  StridedRows<T> rows() { return {row(lo1_), n2_, lo1_}; }
  StridedRows<const T> rows() const { return {row(lo1_), n2_, lo1_}; }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }

private:
  std::size_t index(int i, int j) const {
    return detail::offset(i, lo1_, n1_) * n2_ + detail::offset(j, lo2_, n2_);
  }
  std::vector<T> v_;
  int lo1_ = 1, lo2_ = 1;
  std::size_t n1_ = 0, n2_ = 0;
  bool made_ = false;
};

template <class T>
class Array3 {
public:
  void make(int lo1, int hi1, int lo2, int hi2, int lo3, int hi3, const T& fill = T()) {
    lo1_ = lo1;
    lo2_ = lo2;
    lo3_ = lo3;
    n1_ = detail::extent(lo1, hi1);
    n2_ = detail::extent(lo2, hi2);
    n3_ = detail::extent(lo3, hi3);
    v_.assign(n1_ * n2_ * n3_, fill);
    made_ = true;
  }
  void release() {
    std::vector<T>().swap(v_);
    n1_ = n2_ = n3_ = 0;
    made_ = false;
  }
  bool made() const { return made_; }
  int lower(int dim) const { return dim == 1 ? lo1_ : dim == 2 ? lo2_ : lo3_; }
  int upper(int dim) const {
    return dim == 1 ? lo1_ + int(n1_) - 1 : dim == 2 ? lo2_ + int(n2_) - 1 : lo3_ + int(n3_) - 1;
  }
  std::size_t extent(int dim) const { return dim == 1 ? n1_ : dim == 2 ? n2_ : n3_; }
  std::size_t size() const { return v_.size(); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

  T& operator()(int i, int j, int k) { return v_[index(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return v_[index(i, j, k)]; }
  // The contiguous run (i, j, lower3..upper3).
  T* run(int i, int j) { return v_.data() + (detail::offset(i, lo1_, n1_) * n2_ + detail::offset(j, lo2_, n2_)) * n3_; }
  const T* run(int i, int j) const {
    return v_.data() + (detail::offset(i, lo1_, n1_) * n2_ + detail::offset(j, lo2_, n2_)) * n3_;
  }
  // The runs (i, j) of every i from the first (which must exist).
  StridedRows<T> runs(int j) { return {run(lo1_, j), n2_ * n3_, lo1_}; }
  StridedRows<const T> runs(int j) const { return {run(lo1_, j), n2_ * n3_, lo1_}; }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }

private:
  std::size_t index(int i, int j, int k) const {
    return (detail::offset(i, lo1_, n1_) * n2_ + detail::offset(j, lo2_, n2_)) * n3_ +
           detail::offset(k, lo3_, n3_);
  }
  std::vector<T> v_;
  int lo1_ = 1, lo2_ = 1, lo3_ = 1;
  std::size_t n1_ = 0, n2_ = 0, n3_ = 0;
  bool made_ = false;
};

// A small array that always exists, with compile-time bounds Lo..Hi (switch lists, the four
// design II components): no made flag, checked like the others.
template <class T, int Lo, int Hi>
class FixedArray1 {
public:
  static_assert(Hi >= Lo, "FixedArray1 needs at least one element");
  FixedArray1() : v_{} {}
  FixedArray1(std::initializer_list<T> values) : v_{} {
    std::copy_n(values.begin(), std::min(values.size(), kSize), v_);
  }
  static constexpr int lower() { return Lo; }
  static constexpr int upper() { return Hi; }
  static constexpr std::size_t size() { return kSize; }
  void fill(const T& value) { std::fill(std::begin(v_), std::end(v_), value); }

  T& operator()(int i) { return v_[detail::offset(i, Lo, kSize)]; }
  const T& operator()(int i) const { return v_[detail::offset(i, Lo, kSize)]; }

  T* data() { return v_; }
  const T* data() const { return v_; }
  T* begin() { return v_; }
  T* end() { return v_ + kSize; }
  const T* begin() const { return v_; }
  const T* end() const { return v_ + kSize; }
  bool operator==(const FixedArray1& other) const { return std::equal(begin(), end(), other.begin()); }

private:
  static constexpr std::size_t kSize = std::size_t(Hi - Lo + 1);
  T v_[kSize];
};

// Whether an array is made from 1 in every dimension and reaches at least the given extents.
template <class T>
bool covers(const Array1<T>& a, int n1) {
  return a.made() && a.lower() == 1 && a.upper() >= n1;
}
template <class T>
bool covers(const Array2<T>& a, int n1, int n2) {
  return a.made() && a.lower(1) == 1 && a.lower(2) == 1 && a.upper(1) >= n1 && a.upper(2) >= n2;
}
template <class T>
bool covers(const Array3<T>& a, int n1, int n2, int n3) {
  return a.made() && a.lower(1) == 1 && a.lower(2) == 1 && a.lower(3) == 1 && a.upper(1) >= n1 &&
         a.upper(2) >= n2 && a.upper(3) >= n3;
}

// The entries of a list from 1 that exist within its count: never below 0 nor past what is made.
template <class T>
int listed(const Array1<T>& list, int count) {
  return list.made() ? std::clamp(count, 0, std::max(list.upper(), 0)) : 0;
}

// The first largest and the first smallest of value(1..count) (1 when count < 2).
struct Extremes {
  int largest = 1;
  int smallest = 1;
};
template <class Value>
Extremes first_extremes(int count, Value value) {
  Extremes x;
  for (int i = 2; i <= count; ++i) {
    if (value(i) > value(x.largest)) x.largest = i;
    if (value(i) < value(x.smallest)) x.smallest = i;
  }
  return x;
}

}  // namespace brlib
