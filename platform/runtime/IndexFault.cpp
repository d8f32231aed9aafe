/*
 * Counts every index fault in a process-wide atomic counter, then either aborts with the message
 * on standard error or throws IndexFault. The abort setting is taken from the environment on first
 * use, and set_index_fault_aborts can change it at any time after.
 */
#include "runtime/IndexFault.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt {

namespace {

std::atomic<long> faults{0};

bool aborts_from_environment() {
  const char* value = std::getenv("BRINDLE_INDEX_FAULT");
  return value != nullptr && std::strcmp(value, "abort") == 0;
}

std::atomic<bool>& aborts() {
  // A function-local static reads the environment once, on first use, whether raising or setting
  // comes first.
  static std::atomic<bool> flag{aborts_from_environment()};
  return flag;
}

}  // namespace

void index_fault(long index, long lo, long hi) {
  // The fault is counted before aborting or throwing, so index_faults sees it even when a caller
  // catches the exception.
  faults.fetch_add(1, std::memory_order_relaxed);
  const std::string message =
      "index " + std::to_string(index) + " outside " + std::to_string(lo) + ".." + std::to_string(hi);
  if (aborts().load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "Index fault: %s\n", message.c_str());
    std::abort();
  }
  throw IndexFault(message);
}

long index_faults() { return faults.load(std::memory_order_relaxed); }

void set_index_fault_aborts(bool abort_on_fault) { aborts().store(abort_on_fault, std::memory_order_relaxed); }

}  // namespace rt
