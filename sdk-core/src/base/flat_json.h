// A flat JSON object read without a value tree.
//
// The gateway's pushed reports are objects whose values are all scalars.
// Reading one into a `Json` tree costs a map node and a key per member;
// `FlatObject` keeps the members in one reused vector instead, keys and
// strings as views of the text, other scalars as plain values, sorted as the
// tree sorts them.
//
// `read_flat_object` takes only what it can give exactly as the tree would:
// an object whose keys are written without escapes and appear once, and whose
// values are null, booleans, numbers or strings. For anything else (a nested
// value, an escaped or repeated key, a syntax error) it says no and reads
// nothing, and the caller takes the tree's way, which also gives the errors.
// For a text it takes, every reading below equals the same reading of the
// tree that `JsonStream::next` would give for the same value.
//
// Thread rules: plain values; the text must outlive the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace zelan {

// Whether key `a` comes before key `b` in byte order (as unsigned bytes, the
// order of a tree's keys). Keys are a few bytes long: compared in line rather
// than by a call.
inline bool key_before(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(a[k]);
    const auto y = static_cast<unsigned char>(b[k]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Whether two keys are the same bytes, compared in line.
inline bool key_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}

class FlatObject {
 public:
  struct Member {
    std::string_view key;  // as written (it has no escapes)
    // A string: its value, a view of the text when it is written without
    // escapes (most strings are only copied once, into a record), else a
    // view of the object's own copy.
    bool is_string = false;
    std::string_view string;
    // Every other scalar: its type as a tree would hold it (null, boolean,
    // number_integer, number_unsigned or number_float) and its value.
    Json::value_t type = Json::value_t::null;
    union Scalar {
      bool boolean;
      std::int64_t integer;
      std::uint64_t unsigned_integer;
      double real;
    } scalar{};
    // The value's text when it is already the writer's text (a string without
    // escapes, quotes included; an integer; null, true, false); empty
    // otherwise.
    std::string_view canonical;

    // The value as a tree would hold it (a string is copied).
    Json json() const;
  };

  FlatObject() = default;
  // Members may view the object's own copies of strings: moved, never copied.
  FlatObject(const FlatObject&) = delete;
  FlatObject& operator=(const FlatObject&) = delete;
  FlatObject(FlatObject&&) noexcept = default;
  FlatObject& operator=(FlatObject&&) noexcept = default;

  // The members in ascending byte order of their keys.
  std::span<const Member> members() const { return members_; }
  // The member under `key`; nullptr when there is none.
  const Member* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Appends the text `append_json` gives for the same object as a tree.
  void append_json(std::string& out) const;

  // Empties the object, keeping its room for the next reading (and the key
  // order it last found).
  void clear() {
    members_.clear();
    in_text_order_.clear();
    unescaped_.clear();
  }

 private:
  friend bool read_flat_object(std::string_view text, std::size_t& offset, FlatObject& out);

  // Puts the members read into `in_text_order_` into `members_` in key
  // order; false when a key is repeated.
  bool put_in_key_order();
  // Whether the members read have the keys of the last object put in order,
  // in the same text order.
  bool keys_as_last() const;

  std::vector<Member> members_;  // plain values: sorting and clearing cost no calls
  std::vector<Member> in_text_order_;  // the members as read, before they are ordered
  std::deque<std::string> unescaped_;  // strings written with escapes (stable addresses)
  // Reports of one kind come with the same keys in the same order: the last
  // key order found is kept, and an object with the same keys takes it
  // without sorting. Its keys in text order (joined, and each one's length),
  // and for each place in key order, the member's place in text order. Empty
  // when no order is kept.
  std::string last_keys_;
  std::vector<std::size_t> last_key_sizes_;
  std::vector<std::size_t> last_order_;
};

// An object whose members are all flat objects, such as the body of an
// order's reply ({"TASystem":{...},"TAStatus":{...},"XBFTXORD":{...}}), read
// on the same terms as one flat object: keys written without escapes, each
// once, and every member a flat object. Reading again into the same object
// reuses the room of its members.
class FlatObjects {
 public:
  FlatObjects() = default;
  FlatObjects(const FlatObjects&) = delete;
  FlatObjects& operator=(const FlatObjects&) = delete;
  FlatObjects(FlatObjects&&) noexcept = default;
  FlatObjects& operator=(FlatObjects&&) noexcept = default;

  // The member under `key`; nullptr when there is none.
  const FlatObject* find(std::string_view key) const;
  std::size_t size() const { return size_; }

 private:
  friend bool read_flat_objects(std::string_view text, std::size_t& offset, FlatObjects& out);
  struct Entry {
    std::string_view key;
    FlatObject value;
  };
  std::vector<Entry> entries_;  // the first `size_` in text order; the rest keep their room
  std::size_t size_ = 0;
};

// Reads the object that starts at `text[offset]` after optional whitespace,
// as `JsonStream::next` would from there, into `out` (emptied first). On
// success `offset` is just past the closing brace. False when the value there
// is not such a flat object (see above); `offset` and `out` then say nothing.
bool read_flat_object(std::string_view text, std::size_t& offset, FlatObject& out);

// Reads the object of flat objects that starts at `text[offset]` after
// optional whitespace, as `JsonStream::next` would from there, into `out`.
// On success `offset` is just past its closing brace. False when the value
// there is not such an object (a member that is not a flat object, an
// escaped or repeated key, a syntax error); `offset` and `out` then say
// nothing, and the caller takes the tree's way.
bool read_flat_objects(std::string_view text, std::size_t& offset, FlatObjects& out);

}  // namespace zelan
