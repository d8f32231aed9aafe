/*
 * Allocates, copies and frees the single byte block behind an allele table. A zero size keeps the
 * null pointer and size 0, so a copy of an empty buffer skips the memcpy and the destructor frees
 * null.
 */
#include "Population.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace brlib {

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
}

void AlleleBuffer::allocate(std::size_t size) {
  if (size == 0) return;
  if (size >= 4 * kHugePage) {
    // aligned_alloc needs a size that is a multiple of its alignment, so 5 MiB is rounded up to 6
    // MiB.
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    p_ = static_cast<std::int8_t*>(std::aligned_alloc(kHugePage, rounded));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (p_ != nullptr) madvise(p_, rounded, MADV_HUGEPAGE);  // only advice: failure changes nothing
#endif
  } else {
    p_ = static_cast<std::int8_t*>(std::malloc(size));
  }
  if (p_ == nullptr) throw std::bad_alloc();
  size_ = size;
}

AlleleBuffer::AlleleBuffer(std::size_t size) { allocate(size); }

AlleleBuffer::AlleleBuffer(const AlleleBuffer& other) {
  allocate(other.size_);
  if (size_ > 0) std::memcpy(p_, other.p_, size_);
}

AlleleBuffer::~AlleleBuffer() { std::free(p_); }

}  // namespace brlib
