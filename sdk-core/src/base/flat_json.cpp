#include "base/flat_json.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace zelan {

Json FlatObject::Member::json() const {
  if (is_string) return Json(std::string(string));
  switch (type) {
    case Json::value_t::boolean: return Json(scalar.boolean);
    case Json::value_t::number_integer: return Json(scalar.integer);
    case Json::value_t::number_unsigned: return Json(scalar.unsigned_integer);
    case Json::value_t::number_float: return Json(scalar.real);
    default: return Json(nullptr);
  }
}

bool FlatObject::keys_as_last() const {
  if (in_text_order_.size() != last_key_sizes_.size()) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < in_text_order_.size(); ++i) {
    const std::string_view key = in_text_order_[i].key;
    if (key.size() != last_key_sizes_[i] || !key_equal(key, std::string_view(last_keys_).substr(at, key.size())))
      return false;
    at += key.size();
  }
  return true;
}

bool FlatObject::put_in_key_order() {
  const std::size_t count = in_text_order_.size();
  if (!keys_as_last()) {
    // Found afresh; kept only once it is known to hold no repeated key.
    last_keys_.clear();
    last_key_sizes_.clear();
    last_order_.resize(count);
    for (std::size_t i = 0; i < count; ++i) last_order_[i] = i;
    std::sort(last_order_.begin(), last_order_.end(), [this](std::size_t a, std::size_t b) {
      return key_before(in_text_order_[a].key, in_text_order_[b].key);
    });
    // A repeated key: the tree keeps the last value; left to it.
    for (std::size_t k = 1; k < count; ++k) {
      if (key_equal(in_text_order_[last_order_[k - 1]].key, in_text_order_[last_order_[k]].key)) {
        last_order_.clear();
        return false;
      }
    }
    for (const Member& member : in_text_order_) {
      last_keys_ += member.key;
      last_key_sizes_.push_back(member.key.size());
    }
  }
  members_.resize(count);
  for (std::size_t k = 0; k < count; ++k) members_[k] = in_text_order_[last_order_[k]];
  return true;
}

const FlatObject::Member* FlatObject::find(std::string_view key) const {
  const auto it = std::lower_bound(members_.begin(), members_.end(), key,
                                   [](const Member& m, std::string_view k) { return key_before(m.key, k); });
  if (it == members_.end() || !key_equal(it->key, key)) return nullptr;
  return &*it;
}

const FlatObject* FlatObjects::find(std::string_view key) const {
  for (std::size_t i = 0; i < size_; ++i)
    if (key_equal(entries_[i].key, key)) return &entries_[i].value;
  return nullptr;
}

void FlatObject::append_json(std::string& out) const {
  // Values without a text of their own (a fraction, a string with escapes)
  // are written aside first; then the whole object is sized once and copied
  // in, piece by piece: a report's line costs no append per piece.
  thread_local std::string aside;
  thread_local std::vector<std::size_t> aside_sizes;
  aside.clear();
  aside_sizes.clear();
  std::size_t size = members_.empty() ? 2 : 1 + members_.size();  // braces, commas
  for (const Member& member : members_) {
    size += member.key.size() + 3;  // quotes and colon
    if (member.canonical.empty()) {
      const std::size_t before = aside.size();
      zelan::append_json(aside, member.json());
      aside_sizes.push_back(aside.size() - before);
    } else {
      size += member.canonical.size();
    }
  }
  size += aside.size();
  const std::size_t start = out.size();
  out.resize(start + size);
  char* at = out.data() + start;
  const auto put = [&at](std::string_view piece) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  };
  *at++ = '{';
  std::size_t aside_at = 0;
  std::size_t next_aside = 0;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const Member& member = members_[i];
    if (i != 0) *at++ = ',';
    // A key without escapes, control characters or broken UTF-8 is written
    // as it was read.
    *at++ = '"';
    put(member.key);
    *at++ = '"';
    *at++ = ':';
    if (member.canonical.empty()) {
      const std::size_t n = aside_sizes[next_aside++];
      put(std::string_view(aside).substr(aside_at, n));
      aside_at += n;
    } else {
      put(member.canonical);
    }
  }
  *at++ = '}';
}

}  // namespace zelan
