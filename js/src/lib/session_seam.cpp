#include "lib/session_seam.h"

#include <utility>

namespace zelan::js {

namespace {

Result<Session> open_gateway_session(const CoreSdkSettings& /*settings*/) {
  return Error::message("CoreSdk: the gateway session is not available in this build");
}

SessionOpener& current_opener() {
  static SessionOpener opener = open_gateway_session;
  return opener;
}

}  // namespace

Result<Session> open_session(const CoreSdkSettings& settings) {
  return current_opener()(settings);
}

SessionOpener replace_session_opener(SessionOpener opener) {
  return std::exchange(current_opener(), std::move(opener));
}

}  // namespace zelan::js
