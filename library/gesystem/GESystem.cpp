/*
 * Holds the process's single G-E system and a revision counter that every reported change
 * increases.
 */
#include "GESystem.h"

namespace brlib {

namespace {
std::uint64_t g_revision = 0;
}  // namespace

GESystem& ge_system() {
  static GESystem system;
  return system;
}

void ge_system_changed() { ++g_revision; }

std::uint64_t ge_system_revision() { return g_revision; }

}  // namespace brlib
