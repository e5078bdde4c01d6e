// How the answer of a reply is found and read: one description per
// operation (`ReplyReading<T>`), one reading rule (`read_answer`) for every
// operation and every reply reader built on it.
//
//   inline constexpr ReplyReading<std::vector<R>> kList{
//       .pointer = "/XBFTXORDS/XBFTXORDS",
//       .read = &wire::read_list<R, &wire::read_described<R>>,
//       .when_absent = &no_records<R>};
//
// Thread rules: constant descriptions and pure functions; any thread.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/flat_json.h"
#include "base/json.h"
#include "base/result.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// `read_failure` of a reader that makes the operation's errors itself: its
// failures reach the caller as they are.
inline constexpr std::optional<SdkError::Kind> kReaderErrors = std::nullopt;

// Where the answer sits and how it is read.
template <class T>
struct ReplyReading {
  std::string_view pointer{};                       // JSON pointer of the answer; "" the whole reply
  Result<T> (*read)(const Json& answer) = nullptr;  // its reader
  // What an absent answer becomes. Unset: the pointer naming nothing is
  // EmptyTargetResponseError, and a null there is read like any value. Set:
  // nothing or null at the pointer gives this function of the whole reply.
  Result<T> (*when_absent)(const Json& reply) = nullptr;
  // A reading failure becomes this kind carrying the reader's text
  // (kReaderErrors: the reader's failure unchanged).
  std::optional<SdkError::Kind> read_failure = SdkError::Kind::ResponseParseError;
  // When set, `read` over a flat answer (base/flat_json.h): for a pointer
  // that names a member of the reply itself ("/XBFTXORD"), the order entries
  // may read a reply whose members are all flat objects straight from its
  // text. Only its successes are taken; a failure is read again from the
  // tree, which gives the error.
  Result<T> (*read_flat)(const FlatObject& answer) = nullptr;
};

// The key of the reply member `pointer` names when it names one ("/KEY",
// without an escape); nullopt for any other pointer.
constexpr std::optional<std::string_view> reply_member_key(std::string_view pointer) {
  if (pointer.size() < 2 || pointer.front() != '/') return std::nullopt;
  const std::string_view key = pointer.substr(1);
  if (key.find_first_of("/~") != std::string_view::npos) return std::nullopt;
  return key;
}

// Reads the answer of `reply` as `reading` says.
template <class T>
Result<T> read_answer(const Json& reply, const ReplyReading<T>& reading) {
  const Json* answer = reading.pointer.empty() ? &reply : json_at(reply, reading.pointer);
  if (reading.when_absent != nullptr && (answer == nullptr || answer->is_null())) {
    return reading.when_absent(reply);
  }
  if (answer == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  Result<T> read = reading.read(*answer);
  if (!read.ok() && reading.read_failure) {
    return wire::reading_failure(read.error(), *reading.read_failure);
  }
  return read;
}

// `when_absent` values: no records (an empty list); EmptyTargetResponseError
// ("查無資料"), for a reading where null is absent too.
template <class E>
Result<std::vector<E>> no_records(const Json&) {
  return std::vector<E>{};
}
template <class T>
Result<T> empty_target(const Json&) {
  return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
}

// The reader of an operation that reads its whole reply itself, after the
// runner (its failures then reach the caller unwrapped).
inline Result<Json> whole_reply(const Json& reply) { return reply; }

}  // namespace zelan
