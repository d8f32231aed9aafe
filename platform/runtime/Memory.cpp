/*
 * Estimates the memory the process may use as the smallest of the physical memory, the
 * address-space and data-size limits and the control group's memory.max. A source that cannot be
 * read or sets no limit counts as the largest 64-bit value, so it never lowers the result.
 * saturating_product keeps size computations from wrapping, and mebibytes rounds up for messages.
 */
#include "runtime/Memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

namespace rt {

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::uint64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when a value is unknown, and that source then sets no bound.
  if (pages <= 0 || page_size <= 0) return kUnlimited;
  return saturating_product(std::uint64_t(pages), std::uint64_t(page_size));
}

std::uint64_t resource_limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
  return std::uint64_t(limit.rlim_cur);
}

// The control group's memory limit ("max" or no file: none).
std::uint64_t group_limit() {
  std::ifstream in("/sys/fs/cgroup/memory.max");
  std::string text;
  if (!(in >> text) || text == "max") return kUnlimited;
  try {
    // stoull throws on text that is not a number or does not fit; either case counts as no limit.
    return std::stoull(text);
  } catch (const std::exception&) {
    return kUnlimited;
  }
}

}  // namespace

std::uint64_t usable_memory() {
  return std::min({physical_memory(), resource_limit(RLIMIT_AS), resource_limit(RLIMIT_DATA), group_limit()});
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product;
  // The builtin reports the overflow instead of wrapping, so an oversized product compares as too
  // large against any limit.
  return __builtin_mul_overflow(a, b, &product) ? kUnlimited : product;
}

// Any remainder rounds up: 1 byte gives 1, 1048576 gives 1 and 1048577 gives 2.
std::uint64_t mebibytes(std::uint64_t bytes) { return bytes / (1u << 20) + (bytes % (1u << 20) != 0); }

}  // namespace rt
