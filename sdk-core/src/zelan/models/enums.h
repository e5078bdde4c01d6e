// The 26 exported enumerations and the generic functions over them.
//
// Each enumeration is a `zelan::<Name>` enum class whose value is the
// zero-based index of its variant; all of them, and every table below, are
// generated from enum_table.h. Towards JavaScript and in printed forms a
// variant is its name; towards the gateway it is its request code (to_wire)
// and, in replies, its integer reply codes (read by lenient.h).
//
// Thread rules: constant tables and pure functions; callable from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/result.h"
#include "zelan/models/enum_table.h"

namespace zelan::enums {

// The reply codes that read as one variant (at most kMax).
struct ReplyCodes {
  static constexpr std::size_t kMax = 8;
  std::array<std::int64_t, kMax> codes{};
  std::size_t count = 0;

  constexpr ReplyCodes() = default;
  constexpr ReplyCodes(std::initializer_list<std::int64_t> list) {
    for (std::int64_t c : list) codes[count++] = c;  // > kMax fails to compile
  }
  constexpr bool contains(std::int64_t code) const {
    for (std::size_t i = 0; i < count; ++i)
      if (codes[i] == code) return true;
    return false;
  }
};

// One row of an enumeration's table.
struct VariantInfo {
  std::string_view name;  // the variant's name: its JS string and printed form
  const char* wire;       // its request code; nullptr when it has none
  ReplyCodes replies;     // the reply codes that read as it
};

// One enumeration, type-erased (for the JS exports and readers).
struct EnumInfo {
  std::string_view name;  // the JS export name
  bool js_readable;       // false: never read from a JS value
  std::span<const VariantInfo> variants;  // in index order
};

template <class E>
struct Traits;  // specialised below for each enumeration

}  // namespace zelan::enums

namespace zelan {

#define ZELAN_ENUM_VARIANT_ID(name, wire, replies) name,
#define ZELAN_DECLARE_ENUM(Name, readable) \
  enum class Name : std::uint8_t { ZELAN_VARIANTS_##Name(ZELAN_ENUM_VARIANT_ID) };
ZELAN_ENUM_LIST(ZELAN_DECLARE_ENUM)
#undef ZELAN_DECLARE_ENUM
#undef ZELAN_ENUM_VARIANT_ID

}  // namespace zelan

namespace zelan::enums {

#define ZELAN_ENUM_VARIANT_INFO(name, wire, replies) VariantInfo{#name, wire, replies},
#define ZELAN_ENUM_TRAITS(Name, readable)                                            \
  template <>                                                                        \
  struct Traits<::zelan::Name> {                                                     \
    static constexpr std::string_view name = #Name;                                  \
    static constexpr bool js_readable = readable;                                    \
    static constexpr VariantInfo variants[] = {                                      \
        ZELAN_VARIANTS_##Name(ZELAN_ENUM_VARIANT_INFO)};                             \
  };
ZELAN_ENUM_LIST(ZELAN_ENUM_TRAITS)
#undef ZELAN_ENUM_TRAITS
#undef ZELAN_ENUM_VARIANT_INFO

// Every enumeration of the table.
template <class E>
concept Enumeration = requires { Traits<E>::variants; };

template <Enumeration E>
constexpr std::span<const VariantInfo> variants() {
  return Traits<E>::variants;
}

// True when every variant has a request code.
template <Enumeration E>
constexpr bool has_wire() {
  for (const VariantInfo& v : variants<E>())
    if (v.wire == nullptr) return false;
  return true;
}

// Index of the variant with this name; nullopt when none has it.
constexpr std::optional<std::size_t> index_of(std::span<const VariantInfo> table,
                                              std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return i;
  return std::nullopt;
}

// True when replies carry the enumeration as integer codes (lenient.h);
// such an enumeration has the two fallbacks UnSupported and UnDefined.
template <Enumeration E>
constexpr bool has_replies() {
  for (const VariantInfo& v : variants<E>())
    if (v.replies.count != 0) return true;
  return false;
}

// The 26 enumerations in registration order (the order of the exports).
#define ZELAN_ENUM_INFO(Name, readable) \
  EnumInfo{Traits<::zelan::Name>::name, readable, Traits<::zelan::Name>::variants},
inline constexpr EnumInfo kAll[] = {ZELAN_ENUM_LIST(ZELAN_ENUM_INFO)};
#undef ZELAN_ENUM_INFO

constexpr std::span<const EnumInfo> all() { return kAll; }

// The enumeration with this JS name, or nullptr.
const EnumInfo* find(std::string_view name);

// "value `{}` does not match any variant of enum `{}`" with the text in its
// debug form (double-quoted, escaped) and the enumeration's name.
std::string mismatch_text(std::string_view enum_name, std::string_view text);

// How a reply code read.
enum class ReplyClass : std::uint8_t { Known, Unsupported, Undefined };

template <class E>
struct ReplyRead {
  E value;
  ReplyClass klass;
};

}  // namespace zelan::enums

namespace zelan {

// The enumeration's JS export name ("BSAction").
template <enums::Enumeration E>
constexpr std::string_view enum_name() {
  return enums::Traits<E>::name;
}

template <enums::Enumeration E>
constexpr std::size_t variant_count() {
  return enums::variants<E>().size();
}

// The variant's name: its JS string and its printed form. A value outside
// the table (never made by this system) gives the empty text.
template <enums::Enumeration E>
constexpr std::string_view variant_name(E value) {
  auto table = enums::variants<E>();
  auto i = static_cast<std::size_t>(value);
  return i < table.size() ? table[i].name : std::string_view{};
}

// The variant named exactly `name` (case-sensitive, no trimming).
template <enums::Enumeration E>
constexpr std::optional<E> variant_from_name(std::string_view name) {
  if (auto i = enums::index_of(enums::variants<E>(), name)) return static_cast<E>(*i);
  return std::nullopt;
}

// As variant_from_name; an unknown name is an error whose text is
// enums::mismatch_text.
template <enums::Enumeration E>
Result<E> parse_variant(std::string_view name) {
  if (auto v = variant_from_name<E>(name)) return *v;
  return Error::message(enums::mismatch_text(enum_name<E>(), name));
}

// The code a request body carries for the variant; UnSupported and UnDefined
// travel as their own names. Total.
template <enums::Enumeration E>
  requires(enums::has_wire<E>())
constexpr std::string_view to_wire(E value) {
  auto table = enums::variants<E>();
  auto i = static_cast<std::size_t>(value);
  return i < table.size() ? std::string_view(table[i].wire) : std::string_view{};
}

// The first variant, in table order, whose request code is `code`. Codes
// are shared by several variants (MarketType "20": Odd, IntradayOdd,
// EmgOdd), so this does not always give back what to_wire was given.
template <enums::Enumeration E>
  requires(enums::has_wire<E>())
constexpr std::optional<E> from_wire(std::string_view code) {
  auto table = enums::variants<E>();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (code == table[i].wire) return static_cast<E>(i);
  return std::nullopt;
}

// Classifies a reply code: a listed code gives its variant (Known, or
// Unsupported for the codes listed on UnSupported); any other gives
// UnDefined. Logs nothing (lenient.h logs).
template <enums::Enumeration E>
  requires(enums::has_replies<E>())
constexpr enums::ReplyRead<E> from_reply_code(std::int64_t code) {
  constexpr auto table = enums::variants<E>();
  constexpr auto unsupported = enums::index_of(table, "UnSupported");
  constexpr auto undefined = enums::index_of(table, "UnDefined");
  static_assert(unsupported && undefined, "reply codes need UnSupported and UnDefined");
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].replies.contains(code))
      return {static_cast<E>(i),
              i == *unsupported ? enums::ReplyClass::Unsupported : enums::ReplyClass::Known};
  }
  return {static_cast<E>(*undefined), enums::ReplyClass::Undefined};
}

// Session code of a night market: "31" FutureNight, "32" OptionNight;
// nothing for the others.
std::optional<std::string_view> session_code(FutOptMarketType value);

// Direction in the futures and options trailing-profit content: "UT", "DT".
std::string_view futopt_direction_code(Direction value);

// Drops one leading "FI" (capital letters) from a symbol; any other text is
// returned unchanged.
std::string strip_fi_prefix(std::string_view text);

}  // namespace zelan

// Every enumeration prints as its variant name.
template <zelan::enums::Enumeration E>
struct fmt::formatter<E> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(E value, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(zelan::variant_name(value), ctx);
  }
};
