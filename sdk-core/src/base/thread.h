// Starting the system's own background threads.
//
// Thread rules: callable from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"

namespace zelan {

inline constexpr std::size_t kThreadStackSize = 2 * 1024 * 1024;

// Starts a detached thread that runs `body` with a stack of `stack_size`
// bytes. A non-empty `name` becomes the thread's system name (cut to 15
// bytes on Linux, at a character boundary) and, whole, its
// current_thread_name(). An exception that escapes `body` is logged and ends
// only that thread. Fails with a message error when the thread cannot start.
Status start_detached_thread(std::string name, std::function<void()> body,
                             std::size_t stack_size = kThreadStackSize);

// The full name given to start_detached_thread; empty on other threads.
const std::string& current_thread_name();

// The name as the system keeps it on this platform (Linux: at most 15 bytes).
std::string system_thread_name(const std::string& name);

}  // namespace zelan
