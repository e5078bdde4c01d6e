// The process-wide logger.
//
// Records have a level and a target: "client" (the user-facing operation
// log), "notify" (pushed notification bodies) or a module path such as
// "sdk_core::zelan::ws_connector". Installed once per process by the first
// CoreSdk; before that (or when "./log" cannot be made) records go nowhere.
// A record below the active level costs one atomic load: its arguments are
// not formatted (see the ZELAN_LOG macros).
//
// Thread rules: every function may be called from any thread.
#pragma once

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "base/local_time.h"

namespace zelan::log {

enum class Level : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// Installs the process-wide logger once: creates `dir` (with parents) when
// missing and from then on writes every record of level DEBUG or above to
// three files in it, named "program.log.", "client.log." and "notify.log."
// followed by the local date as "%Y%m%d" (one set of files per day, opened
// for appending):
//   program.log.*: every record whose target is not exactly "notify", as the
//                  Base64 text of "[{time} {LEVEL} {target}] {message}";
//   client.log.*:  target exactly "client", as "[{time} {LEVEL}] {message}";
//   notify.log.*:  target exactly "notify", likewise.
// When `dir` cannot be made nothing is installed and logging stays off. A
// second install (after a successful one) changes nothing. Returns whether
// logging is on. Messages pass through mask_secrets on the background writer
// (not on the thread that logs them) before they are written.
bool install(const std::string& dir = "./log");

// Waits until every record written before the call has reached its files
// (records are written by a background writer). Runs at process exit too.
void flush();

// True when a record of this level would be written.
bool enabled(Level level);

// Writes one record (already formatted). The message is copied into the
// writer's queue: the call allocates nothing of its own once the queue has
// grown to its working size.
void write(Level level, std::string_view target, std::string_view message);
// The same with the message `head` followed by `tail`, joined in the queue.
void write_joined(Level level, std::string_view target, std::string_view head, std::string_view tail);

// A message the writer thread formats (see ZELAN_INFO_LATER): `append_to`
// appends its text, on the writer thread.
class LaterMessage {
 public:
  virtual ~LaterMessage() = default;
  virtual void append_to(std::string& out) const = 0;
};

// Writes one record whose message `message` makes on the writer thread; it is
// stamped now and keeps its place among the records written around it, as
// with `write`.
void write_later(Level level, std::string_view target, std::unique_ptr<LaterMessage> message);

// As `write`, stamped (and filed by date) as if written at `t`. For tests.
void write_at(Level level, std::string_view target, std::string_view message, const LocalTime& t);

// Replaces secrets in a request or reply text by "***": the value of "auin"
// (a password or an API key) and the market-data credential at
// "/XPSAUTHN/auth". The writer applies it to every record, so callers log
// texts as they are. Linear in the length of the text.
std::string mask_secrets(std::string_view text);

// Line formats (without the final line feed), as the installed logger writes
// them at the time `t`.
// "2025-01-31 09:30:15.123 +08:00": the fraction only when not zero, with 3,
// 6 or 9 digits (the fewest that show it exactly); the offset gets ":SS" when
// it has seconds.
std::string time_stamp(const LocalTime& t);
// "[{time} {LEVEL}] {message}" (client and notify files).
std::string readable_line(Level level, std::string_view message, const LocalTime& t);
// Base64 of "[{time} {LEVEL} {target}] {message}" (program file).
std::string program_line(Level level, std::string_view target, std::string_view message,
                         const LocalTime& t);

namespace detail {

// How a later message keeps an argument: a copy of it, and a text (a view
// or a pointer, which could dangle) as a string of its own.
template <class T>
struct Kept {
  using type = std::decay_t<T>;
};
template <>
struct Kept<std::string_view> {
  using type = std::string;
};
template <>
struct Kept<const char*> {
  using type = std::string;
};
template <>
struct Kept<char*> {
  using type = std::string;
};
template <class T>
using KeptType = typename Kept<std::decay_t<T>>::type;

template <class... K>
class FormatLater final : public LaterMessage {
 public:
  template <class... A>
  explicit FormatLater(fmt::string_view format, A&&... args) : format_(format), args_(std::forward<A>(args)...) {}
  void append_to(std::string& out) const override {
    std::apply([&](const K&... a) { fmt::vformat_to(std::back_inserter(out), format_, fmt::make_format_args(a...)); },
               args_);
  }

 private:
  fmt::string_view format_;  // a literal (the format of ZELAN_LOG_LATER)
  std::tuple<K...> args_;
};

// The later message of `format` (checked against the arguments as fmt
// checks it) with copies of `args`.
template <class... Args>
std::unique_ptr<LaterMessage> format_later(fmt::format_string<Args...> format, Args&&... args) {
  return std::make_unique<FormatLater<KeptType<Args>...>>(static_cast<fmt::string_view>(format),
                                                          std::forward<Args>(args)...);
}

}  // namespace detail

}  // namespace zelan::log

// The message is formatted into a buffer on the stack (on the heap only
// beyond its 500 bytes) and copied into the writer's queue.
#define ZELAN_LOG(level, target, ...)                                                        \
  do {                                                                                       \
    if (::zelan::log::enabled(level)) {                                                      \
      ::fmt::memory_buffer zelan_log_text_;                                                  \
      ::fmt::format_to(::std::back_inserter(zelan_log_text_), __VA_ARGS__);                  \
      ::zelan::log::write(level, target,                                                     \
                          ::std::string_view(zelan_log_text_.data(), zelan_log_text_.size())); \
    }                                                                                        \
  } while (0)
// As ZELAN_LOG, with the formatting left to the writer thread: the caller
// copies the arguments (records, numbers, texts) and pays nothing more. For
// lines on the order road whose records take long to print. The format must
// be a string literal.
#define ZELAN_LOG_LATER(level, target, ...)                                                  \
  do {                                                                                       \
    if (::zelan::log::enabled(level)) {                                                      \
      ::zelan::log::write_later(level, target,                                               \
                                ::zelan::log::detail::format_later(__VA_ARGS__));            \
    }                                                                                        \
  } while (0)
#define ZELAN_INFO_LATER(target, ...) ZELAN_LOG_LATER(::zelan::log::Level::Info, target, __VA_ARGS__)
#define ZELAN_ERROR(target, ...) ZELAN_LOG(::zelan::log::Level::Error, target, __VA_ARGS__)
#define ZELAN_WARN(target, ...) ZELAN_LOG(::zelan::log::Level::Warn, target, __VA_ARGS__)
#define ZELAN_INFO(target, ...) ZELAN_LOG(::zelan::log::Level::Info, target, __VA_ARGS__)
#define ZELAN_DEBUG(target, ...) ZELAN_LOG(::zelan::log::Level::Debug, target, __VA_ARGS__)
#define ZELAN_TRACE(target, ...) ZELAN_LOG(::zelan::log::Level::Trace, target, __VA_ARGS__)
