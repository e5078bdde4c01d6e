// Native objects attached to JavaScript instances.
//
// A native type T declares `static constexpr const char* kNativeType` (its
// name in receiver errors) and `static constexpr napi_type_tag kTypeTag`.
// `wrap` attaches an owned T to an instance (napi_wrap with a finalizer that
// frees it) and tags the instance with T's type tag; `unwrap` gives the T of
// a receiver only when the receiver carries that tag, so a method called with
// an instance of another class fails cleanly:
//   "Failed to unwrap exclusive reference of `{}` type from napi value".
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

#include <fmt/format.h>

#include <memory>

#include "lib/binding_error.h"

namespace zelan::js {

// Set while native code creates an instance with napi_new_instance; a class
// constructor that sees it attaches no native object of its own.
bool constructing_from_native();

class NativeConstructionMark {
 public:
  NativeConstructionMark();
  ~NativeConstructionMark();
  NativeConstructionMark(const NativeConstructionMark&) = delete;
  NativeConstructionMark& operator=(const NativeConstructionMark&) = delete;
};

template <class T>
void finalize_native(napi_env /*env*/, void* data, void* /*hint*/) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

// Attaches `native` to `object`; on failure the native object is freed and
// the status returned.
template <class T>
napi_status wrap(napi_env env, napi_value object, std::unique_ptr<T> native) {
  napi_status status = napi_wrap(env, object, native.get(), finalize_native<T>, nullptr, nullptr);
  if (status != napi_ok) return status;
  native.release();  // owned by the instance's finalizer now
  return napi_type_tag_object(env, object, &T::kTypeTag);
}

template <class T>
Conv<T*> unwrap(napi_env env, napi_value object) {
  const auto failure = [] {
    return make_napi_error(
        napi_invalid_arg,
        fmt::format("Failed to unwrap exclusive reference of `{}` type from napi value",
                    T::kNativeType));
  };
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, object, &type) != napi_ok || type != napi_object) return failure();
  bool tagged = false;
  if (napi_check_object_type_tag(env, object, &T::kTypeTag, &tagged) != napi_ok || !tagged) {
    return failure();
  }
  void* data = nullptr;
  if (napi_unwrap(env, object, &data) != napi_ok || data == nullptr) return failure();
  return static_cast<T*>(data);
}

}  // namespace zelan::js
