// Result<T>: the value of a fallible operation, or the one generic Error.
//
// Errors are values: no operation of the SDK lets an exception cross its
// boundary. A Result is moved from callee to caller; the error inside it is
// never copied implicitly.
#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error.h"

namespace zelan {

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT
  // Any error object that makes an Error (SdkError, CertError, Timeout, ...).
  template <class E, std::enable_if_t<std::is_constructible_v<Error, E&&> &&
                                          !std::is_same_v<std::decay_t<E>, Error> &&
                                          !std::is_constructible_v<T, E&&>,
                                      int> = 0>
  Result(E&& error) : v_(std::in_place_index<1>, Error(std::forward<E>(error))) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& { assert(!ok()); return std::get<1>(v_); }
  Error& error() & { assert(!ok()); return std::get<1>(v_); }
  Error&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, Error> v_;
};

// Result<void>: success, or an Error. Success holds no error object at all,
// so making, moving and dropping a successful one costs a flag's test.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT
  template <class E, std::enable_if_t<std::is_constructible_v<Error, E&&> &&
                                          !std::is_same_v<std::decay_t<E>, Error>,
                                      int> = 0>
  Result(E&& error) : error_(std::in_place, std::forward<E>(error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& { assert(!ok()); return *error_; }
  Error& error() & { assert(!ok()); return *error_; }
  Error&& error() && { assert(!ok()); return *std::move(error_); }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

inline Status ok_status() { return Status(); }

}  // namespace zelan

#define ZELAN_CONCAT_INNER(a, b) a##b
#define ZELAN_CONCAT(a, b) ZELAN_CONCAT_INNER(a, b)

// Returns the error of `expr` (a Result) from the enclosing function.
#define ZELAN_RETURN_IF_ERROR(expr)                              \
  do {                                                           \
    auto&& zelan_status_ = (expr);                               \
    if (!zelan_status_.ok()) return std::move(zelan_status_).error(); \
  } while (0)

// `lhs = value of expr`, or returns its error from the enclosing function.
#define ZELAN_ASSIGN_OR_RETURN(lhs, expr) \
  ZELAN_ASSIGN_OR_RETURN_IMPL(ZELAN_CONCAT(zelan_result_, __LINE__), lhs, expr)
#define ZELAN_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                                \
  if (!tmp.ok()) return std::move(tmp).error();     \
  lhs = std::move(tmp).value()
