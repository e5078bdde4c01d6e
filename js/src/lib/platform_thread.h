// Detached threads with a name and a stack size (the platform layer of the
// binding).
//
// Thread rules: may be called from any thread.
#pragma once

#include <cstddef>
#include <functional>

namespace zelan::js {

inline constexpr std::size_t kDetachedThreadStack = 2 * 1024 * 1024;

// Starts `body` on a new detached thread named `name` (cut to the platform's
// limit) with a stack of `stack_size` bytes. Returns false when the thread
// could not be started; `body` is then dropped unrun.
bool spawn_detached_thread(const char* name, std::size_t stack_size, std::function<void()> body);

}  // namespace zelan::js
