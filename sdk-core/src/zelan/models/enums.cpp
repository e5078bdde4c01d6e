/*
 * Out-of-line helpers for the enumeration tables: finding an enumeration by its JS name, the
 * mismatch message, and three gateway code helpers.
 */
#include "zelan/models/enums.h"

namespace zelan::enums {

const EnumInfo* find(std::string_view name) {
  // A linear scan in registration order; the first matching name wins, and the result is nullptr
  // when no name matches.
  for (const EnumInfo& info : all())
    if (info.name == name) return &info;
  return nullptr;
}

std::string mismatch_text(std::string_view enum_name, std::string_view text) {
  return fmt::format("value `{}` does not match any variant of enum `{}`", debug_quote(text),
                     enum_name);
}

}  // namespace zelan::enums

namespace zelan {

std::optional<std::string_view> session_code(FutOptMarketType value) {
  switch (value) {
    case FutOptMarketType::FutureNight:
    case FutOptMarketType::OptionNight:
      return to_wire(value);
    default:
      return std::nullopt;
  }
}

std::string_view futopt_direction_code(Direction value) {
  return value == Direction::Up ? "UT" : "DT";
}

std::string strip_fi_prefix(std::string_view text) {
  // The check is case-sensitive and removes one prefix only: "FIFI1" gives "FI1", while "F" or
  // "fi1" come back unchanged.
  if (text.size() >= 2 && text[0] == 'F' && text[1] == 'I') text.remove_prefix(2);
  return std::string(text);
}

}  // namespace zelan
