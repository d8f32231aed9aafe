/*
 * Digits fill from the right, and the loop stops when n reaches 0, so 0 gives "   0".
 */
#include "Tallis_IntToString.h"

namespace tallis {

std::string TALLIS_INTTOSTRING(std::int32_t n) {
  constexpr int kWidth = 4;
  std::string text(kWidth, ' ');
  if (n < 0) return text;
  for (int pos = kWidth - 1; pos >= 0; --pos) {
    text[std::size_t(pos)] = char('0' + n % 10);
    n /= 10;
    if (n == 0) break;
  }
  return text;
}

}  // namespace tallis
