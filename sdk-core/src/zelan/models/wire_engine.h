// The one algorithm of record reading, shared by the value-tree reader
// (wire_reader.cpp) and the text reader (wire_text_reader.cpp). An adapter
// tells how a node of its input is looked at and where an error points:
//
//   bool is_object(node), is_array(node)
//   Status each_member(node, fn)        fn(key, value, where) in visiting order
//                                       (a member's value need not be a Node:
//                                       read_field takes it)
//   std::size_t size(node); const Node& element(node, i)
//   Status read_field(ops, index, record, node)
//   Error at_key(error, where); Error at_end(error, node)
//   Error not_a_record(node, expected)
//
// Internal to the framework.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "zelan/models/wire_reader.h"

namespace zelan::wire::detail {

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// The field whose key or alternative key is exactly `key`; kNoField if none.
std::size_t find_field(const RecordOps& ops, std::string_view key);

// `find_field` for the keys of one object in turn. Objects come with their
// keys in ascending byte order (a tree's map, a flat object), and so does
// the table's index: each key is then looked for from where the last one
// was found, one walk over the index for the whole object. A key out of
// that order is looked for from the start.
class FieldFinder {
 public:
  explicit FieldFinder(const RecordOps& ops)
      : ops_(ops), index_(ops.index != nullptr ? ops.index(ops) : nullptr) {}

  std::size_t find(std::string_view key) {
    if (index_ == nullptr) return find_field(ops_, key);
    const auto& keys = index_->keys;
    if (key_before(key, last_)) at_ = 0;
    last_ = key;
    while (at_ < keys.size() && key_before(keys[at_].first, key)) ++at_;
    return at_ < keys.size() && key_equal(keys[at_].first, key) ? keys[at_].second : kNoField;
  }

 private:
  const RecordOps& ops_;
  const FieldIndex* index_;
  std::size_t at_ = 0;      // no index key before it is after `last_`
  std::string_view last_;  // the key looked for last
};

// Which fields of a record were given: bits in place for up to 64 fields
// (every record so far), a vector beyond.
class SeenFields {
 public:
  explicit SeenFields(std::size_t count) {
    if (count > 64) more_.assign(count, false);
  }
  bool test(std::size_t i) const { return more_.empty() ? (bits_ >> i) & 1U : more_[i]; }
  void set(std::size_t i) {
    if (more_.empty()) {
      bits_ |= std::uint64_t{1} << i;
    } else {
      more_[i] = true;
    }
  }

 private:
  std::uint64_t bits_ = 0;
  std::vector<bool> more_;
};

template <class Node, class Adapter>
Status read_object(const Node& value, const RecordOps& ops, void* record, const Adapter& ad) {
  SeenFields seen(ops.count);
  FieldFinder fields(ops);
  Status visited = ad.each_member(value, [&](std::string_view key, const auto& v,
                                             const auto& where) -> Status {
    const std::size_t index = fields.find(key);
    if (index == kNoField) return ok_status();  // unknown key: skipped unread
    if (seen.test(index)) return ad.at_key(duplicate_field(ops.info(ops.table, index).key), where);
    seen.set(index);
    return ad.read_field(ops, index, record, v);
  });
  if (!visited.ok()) return visited;
  for (std::size_t i = 0; i < ops.count; ++i) {
    const ErasedField f = ops.info(ops.table, i);
    if (!seen.test(i) && f.presence == Presence::Required) return ad.at_end(missing_field(f.key), value);
  }
  return ok_status();
}

template <class Node, class Adapter>
Status read_array(const Node& value, const RecordOps& ops, void* record, const Adapter& ad) {
  const std::size_t length = ad.size(value);
  for (std::size_t i = 0; i < ops.count; ++i) {
    if (i < length) {
      ZELAN_RETURN_IF_ERROR(ad.read_field(ops, i, record, ad.element(value, i)));
      continue;
    }
    if (ops.info(ops.table, i).presence == Presence::Defaulted) continue;
    return ad.at_end(invalid_length(i, fmt::format("struct {} with {} element{}", ops.name,
                                                   ops.count, ops.count == 1 ? "" : "s")),
                     value);
  }
  if (length > ops.count) return ad.at_end(invalid_length(length, "fewer elements in array"), value);
  return ok_status();
}

template <class Node, class Adapter>
Status read_record_generic(const Node& value, const RecordOps& ops, void* record,
                           const Adapter& ad) {
  if (ad.is_object(value)) return read_object(value, ops, record, ad);
  if (ad.is_array(value)) return read_array(value, ops, record, ad);
  return ad.not_a_record(value, fmt::format("struct {}", ops.name));
}

}  // namespace zelan::wire::detail
