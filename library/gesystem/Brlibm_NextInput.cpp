#include "Brlibm_NextInput.h"

#include <algorithm>
#include <string_view>

#include "runtime/Units.h"

namespace brlib {

namespace {

// Only the first 128 characters decide; a tab is not blank.
constexpr std::size_t kLookedAtColumns = 128;

}  // namespace

bool is_comment_line(std::string_view record) {
  const std::string_view head = record.substr(0, std::min(record.size(), kLookedAtColumns));
  if (!head.empty() && head.front() == '!') return true;
  return std::all_of(head.begin(), head.end(), [](char c) { return c == ' '; });
}

void BRLIB_NEXTINPUT(int unit) {
  rt::Unit& u = rt::unit(unit);
  while (true) {
    const auto record = u.read_record();
    if (!record) {
      u.step_back();  // stays at the end: the caller's next read meets end of file
      return;
    }
    if (!is_comment_line(*record)) {
      u.step_back();
      return;
    }
  }
}

}  // namespace brlib
