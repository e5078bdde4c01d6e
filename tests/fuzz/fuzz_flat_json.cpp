// The flat-object reader against the value tree: whatever text it takes, it
// must give what JsonStream::next gives for the same place in the text (the
// same written text, the same member values and kinds, the same end), for a
// first object and for one that follows it.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/flat_json.h"
#include "base/json.h"

namespace {

// Traps unless `flat`, read from `text` up to `end`, is the tree `tree`.
void check_same(const zelan::FlatObject& flat, const zelan::Json& tree) {
  if (!tree.is_object() || tree.size() != flat.members().size()) __builtin_trap();
  std::string flat_text;
  flat.append_json(flat_text);
  std::string tree_text;
  zelan::append_json(tree_text, tree);
  if (flat_text != tree_text || flat_text != zelan::write_json(tree)) __builtin_trap();
  for (const zelan::FlatObject::Member& member : flat.members()) {
    const auto it = tree.find(member.key);
    const zelan::Json value = member.json();
    if (it == tree.end() || it->type() != value.type() || *it != value) __builtin_trap();
    if (member.is_string != value.is_string()) __builtin_trap();
    if (member.is_string && member.string != value.get_ref<const std::string&>()) __builtin_trap();
    if (flat.find(member.key) != &member) __builtin_trap();
    if (!member.canonical.empty() && zelan::write_json(value) != member.canonical) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zelan::JsonStream stream(text);
  zelan::FlatObject flat;
  std::size_t at = 0;
  for (int round = 0; round < 2; ++round) {
    const std::size_t from = at;
    const bool taken = zelan::read_flat_object(text, at, flat);
    auto tree = stream.next();
    if (!taken) return 0;
    if (!tree.ok() || !tree.value().has_value()) __builtin_trap();
    check_same(flat, **tree);
    // The object ends just past its closing brace, where the stream stopped:
    // read from there on its own, the rest gives the stream's next value.
    if (at <= from || at > text.size() || text[at - 1] != '}') __builtin_trap();
    auto alone = zelan::parse_json(text.substr(from, at - from));
    if (!alone.ok() || *alone != **tree) __builtin_trap();
    zelan::JsonStream rest(text.substr(at));
    zelan::JsonStream ahead = stream;
    auto after_rest = rest.next();
    auto after_stream = ahead.next();
    if (after_rest.ok() != after_stream.ok()) __builtin_trap();
    if (after_rest.ok() && *after_rest != *after_stream) __builtin_trap();
  }
  return 0;
}
