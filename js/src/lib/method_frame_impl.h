// Body of `method_frame` (see binding_error.h).
#pragma once

#include <napi.h>

#include <exception>

namespace zelan::js {

template <class Body>
napi_value method_frame(napi_env env, Body&& body) noexcept {
  try {
    return body();
  } catch (const BindingFailure& failure) {
    throw_binding_error(env, failure.error);
  } catch (const Napi::Error& error) {
    // A node-addon-api call failed; its error object is thrown as it is
    // unless an exception is already pending.
    bool pending = false;
    napi_is_exception_pending(env, &pending);
    if (!pending) napi_throw(env, error.Value());
  } catch (const std::exception& error) {
    throw_binding_error(env, make_napi_error(napi_generic_failure, error.what()));
  } catch (...) {
    throw_binding_error(env, make_napi_error(napi_generic_failure, "unexpected native failure"));
  }
  return nullptr;
}

}  // namespace zelan::js
