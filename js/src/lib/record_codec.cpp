/*
 * Converts field names to camel case. Underscores are dropped, and one that comes after the output
 * has begun capitalizes the next lowercase letter, so "_seq_no" becomes "seqNo".
 */
#include "lib/record_codec.h"

namespace zelan::js::detail {

std::string camel_case(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool upper = false;
  for (const char c : name) {
    if (c == '_') {
      upper = !out.empty();
      continue;
    }
    out += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

}  // namespace zelan::js::detail
