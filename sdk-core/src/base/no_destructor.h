// A value built once and never destroyed: for function-local statics that
// detached threads may still read while the process exits.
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
