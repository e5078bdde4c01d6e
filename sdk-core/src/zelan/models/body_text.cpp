#include <algorithm>

#include "zelan/models/request_fields.h"

namespace zelan::req {

void BodyText::finish(std::string& out) {
  // The tree keeps its members in key order (byte order), a later value
  // replacing an earlier one of the same key: a stable sort keeps the puts
  // of one key in order, and the last of them is written.
  std::stable_sort(members_.begin(), members_.end(),
                   [](const Member& a, const Member& b) { return a.key < b.key; });
  out += '{';
  bool first = true;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const Member& m = members_[i];
    if (i + 1 < members_.size() && members_[i + 1].key == m.key) continue;
    if (!first) out += ',';
    first = false;
    append_json_string(out, m.key);
    out += ':';
    out.append(values_, m.begin, m.end - m.begin);
  }
  out += '}';
}

}  // namespace zelan::req
