// The flat-object reader against the value tree: whatever text it takes, it
// must give what JsonStream::next gives for the same place in the text (the
// same written text, the same member values and kinds, the same end), for a
// first object and for the ones that follow it (read into the same object,
// which keeps the last key order it found). Read as a message header, the
// flat object must name the same waiting call as the tree's header reading,
// and any notify topic it names must be the tree's. An object of flat
// objects (a reply body) read from the start must be the tree's too.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/flat_json.h"
#include "base/json.h"
#include "zelan/types.h"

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

// Traps unless the flat header readings of `flat` agree with the tree's.
void check_same_header(const zelan::FlatObject& flat, const zelan::Json& tree) {
  std::optional<std::string> reply_to;
  std::optional<std::string> topic;
  if (auto headers = zelan::read_message_headers(tree); headers.ok()) {
    if (const auto* response = std::get_if<zelan::ResponseHeader>(&*headers)) {
      if (!response->content_type || *response->content_type != "text/html") reply_to = response->request_id;
    } else if (const auto* push = std::get_if<zelan::PushHeaders>(&*headers)) {
      if (const auto* notify = std::get_if<zelan::NotifyHeader>(push)) topic = notify->t;
    }
  }
  if (zelan::flat_reply_to(flat) != reply_to) __builtin_trap();
  // A topic is given only where no reply header was tried first; where it is
  // given, it is the tree's.
  const std::optional<std::string_view> flat_topic = zelan::flat_notify_topic(flat);
  if (flat_topic && (!topic || *flat_topic != *topic)) __builtin_trap();
}

// Traps unless an object of flat objects read from the start of `text`, when
// taken, is the stream's first value member by member and ends where it ends.
void check_flat_objects(std::string_view text) {
  zelan::FlatObjects objects;
  std::size_t at = 0;
  if (!zelan::read_flat_objects(text, at, objects)) return;
  zelan::JsonStream stream(text);
  auto tree = stream.next();
  if (!tree.ok() || !tree.value().has_value() || !(**tree).is_object()) __builtin_trap();
  if ((**tree).size() != objects.size()) __builtin_trap();
  for (const auto& [key, value] : (**tree).items()) {
    const zelan::FlatObject* member = objects.find(key);
    if (member == nullptr) __builtin_trap();
    check_same(*member, value);
  }
  if (at == 0 || at > text.size() || text[at - 1] != '}') __builtin_trap();
  auto alone = zelan::parse_json(text.substr(0, at));
  if (!alone.ok() || *alone != **tree) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_flat_objects(text);
  zelan::JsonStream stream(text);
  zelan::FlatObject flat;
  std::size_t at = 0;
  for (int round = 0; round < 4; ++round) {
    const std::size_t from = at;
    const bool taken = zelan::read_flat_object(text, at, flat);
    auto tree = stream.next();
    if (!taken) return 0;
    if (!tree.ok() || !tree.value().has_value()) __builtin_trap();
    check_same(flat, **tree);
    if (round == 0) check_same_header(flat, **tree);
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
