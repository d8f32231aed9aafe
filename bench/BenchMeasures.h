#pragma once
// What the benchmarks measure besides wall time: the thread CPU time (so that other work on a
// shared machine does not enter the ratios) and the heap in use with its peak, counted by a
// replacement of the global allocation functions. Include in exactly one source of a program.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>

namespace benchmeasures {

inline std::atomic<long long> g_in_use{0};
inline std::atomic<long long> g_peak{0};

inline void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const long long now = g_in_use += (long long)malloc_usable_size(p);
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
inline void counted_free(void* p) {
  if (!p) return;
  g_in_use -= (long long)malloc_usable_size(p);
  std::free(p);
}

// Heap bytes in use now; the peak restarts from here.
inline long long restart_peak() {
  const long long now = g_in_use.load();
  g_peak = now;
  return now;
}
inline long long peak() { return g_peak.load(); }

inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace benchmeasures

void* operator new(std::size_t n) { return benchmeasures::counted_alloc(n); }
void* operator new[](std::size_t n) { return benchmeasures::counted_alloc(n); }
void operator delete(void* p) noexcept { benchmeasures::counted_free(p); }
void operator delete[](void* p) noexcept { benchmeasures::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { benchmeasures::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { benchmeasures::counted_free(p); }
