// Parsed<T>: the value of a read of encoded data, or the format error that
// ended it. A format error carries one reason and no text.
//
// Thread rules: plain values.
#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#include <variant>

namespace zelan::p12 {

enum class FormatError : std::uint8_t {
  EndOfData,
  DataLeftOver,
  IntegerOutOfRange,
  NestingTooDeep,
  Invalid,
};

struct Unit {};

template <class T>
class [[nodiscard]] Parsed {
 public:
  Parsed(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Parsed(FormatError error) : v_(std::in_place_index<1>, error) {}    // NOLINT

  bool ok() const { return v_.index() == 0; }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  FormatError error() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, FormatError> v_;
};

}  // namespace zelan::p12

#define P12_CONCAT_INNER(a, b) a##b
#define P12_CONCAT(a, b) P12_CONCAT_INNER(a, b)

// `lhs = value of expr` (a Parsed), or returns its format error.
#define P12_TRY(lhs, expr) P12_TRY_IMPL(P12_CONCAT(p12_parsed_, __LINE__), lhs, expr)
#define P12_TRY_IMPL(tmp, lhs, expr)            \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return tmp.error();            \
  lhs = std::move(tmp).value()

// Returns the format error of `expr` (a Parsed) if it has one.
#define P12_CHECK(expr)                                             \
  do {                                                              \
    auto p12_check_ = (expr);                                       \
    if (!p12_check_.ok()) return p12_check_.error();                \
  } while (0)
