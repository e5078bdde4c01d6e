#include "base/flat_json.h"

#include <algorithm>

namespace zelan {

const FlatObject::Member* FlatObject::find(std::string_view key) const {
  const auto it = std::lower_bound(members_.begin(), members_.end(), key,
                                   [](const Member& m, std::string_view k) { return m.key < k; });
  if (it == members_.end() || it->key != key) return nullptr;
  return &*it;
}

void FlatObject::append_json(std::string& out) const {
  out += '{';
  bool first = true;
  for (const Member& member : members_) {
    if (!first) out += ',';
    first = false;
    // A key without escapes, control characters or broken UTF-8 is written
    // as it was read.
    out += '"';
    out += member.key;
    out += "\":";
    if (member.canonical.empty()) {
      zelan::append_json(out, member.value);
    } else {
      out += member.canonical;
    }
  }
  out += '}';
}

}  // namespace zelan
