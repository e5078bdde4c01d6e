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

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace zelan::log {

enum class Level : int { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view level_name(Level level);

// True when a record of this level would be written.
bool enabled(Level level);

// Writes one record (already formatted).
void write(Level level, std::string_view target, std::string_view message);

// Replaces secrets in a request or reply text by "***": the value of "auin"
// (a password or an API key) and the market-data credential at
// "/XPSAUTHN/auth". Every log line that shows a request or reply text goes
// through this.
std::string mask_secrets(std::string_view text);

}  // namespace zelan::log

#define ZELAN_LOG(level, target, ...)                                           \
  do {                                                                          \
    if (::zelan::log::enabled(level))                                           \
      ::zelan::log::write(level, target, ::fmt::format(__VA_ARGS__));           \
  } while (0)
#define ZELAN_ERROR(target, ...) ZELAN_LOG(::zelan::log::Level::Error, target, __VA_ARGS__)
#define ZELAN_WARN(target, ...) ZELAN_LOG(::zelan::log::Level::Warn, target, __VA_ARGS__)
#define ZELAN_INFO(target, ...) ZELAN_LOG(::zelan::log::Level::Info, target, __VA_ARGS__)
#define ZELAN_DEBUG(target, ...) ZELAN_LOG(::zelan::log::Level::Debug, target, __VA_ARGS__)
#define ZELAN_TRACE(target, ...) ZELAN_LOG(::zelan::log::Level::Trace, target, __VA_ARGS__)
