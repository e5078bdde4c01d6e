// A value built once and never destroyed.
//
// The rule of this library and of the addon: no object of static storage
// duration has a destructor that runs at exit. The session's threads
// (reading, heartbeat, incoming-message, log writer, name lookups) are
// detached: they still run while the process exits, whichever way it exits
// (process.exit(), the end of the script, an uncaught exception, a signal
// handler that exits), and the exit handlers must not free what they may
// read. So every static whose type has a destructor (a field table, a key
// index, a string, a map, a std::function...) is a NoDestructor<T>, built on
// first use (a function-local static) or at load (a namespace-scope one),
// and never destroyed; everything else static is trivially destructible
// (constexpr tables, string views, atomics). Thread-local objects are not
// concerned: they end with their own thread. The hardened runs check the
// rule (scripts/node_asan_lane.js: no object of the library or the addon
// registers a destructor with __cxa_atexit).
//
// Thread rules: as for the value it holds.
#pragma once

#include <new>
#include <utility>

namespace zelan {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;

  const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace zelan
