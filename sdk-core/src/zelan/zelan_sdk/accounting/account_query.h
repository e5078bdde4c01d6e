// The waiting call that every account query of this folder makes, with the
// SdkClient mutex held by the caller: check, send, wait, log the elapsed
// time of the gateway call.
//
// Thread rules: JavaScript thread; the caller holds the SdkClient mutex
// (the connector's is taken inside the call, as the lock order requires).
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "base/dates.h"
#include "base/duration_text.h"
#include "base/logger.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::accounting {

inline constexpr std::string_view kClientTarget = "client";

// Checks the account (and the permission, when `spec` names one), sends
// `body` in its command and waits for the status-checked reply. Once the
// checks have passed it logs "[{spec.tag}]: {elapsed}" at INFO under
// "client" whether the call succeeded or not (no line for an empty tag).
template <class Body>
Result<Json> account_call(SdkClient& client, const OperationSpec& spec, const Account& account,
                          Body body) {
  ZELAN_RETURN_IF_ERROR(check_operation(client, spec, account));
  const auto started = std::chrono::steady_clock::now();
  Result<Json> reply = [&]() -> Result<Json> {
    if (!client.connector) return ConnectionClosed{};
    return client.connector->call_method(
        spec.method, method_request(make_command<Body>(
                         account, operation_common(client, spec, false), std::move(body))));
  }();
  if (!spec.tag.empty()) {
    ZELAN_INFO(kClientTarget, "[{}]: {}", spec.tag,
               duration_text(std::chrono::steady_clock::now() - started));
  }
  return reply;
}

// Today's local date as "%Y%m%d", read from the date module's clock (which
// the test hooks may pin).
inline std::string local_date_today() { return dates::digits_text(dates::local_today()); }

}  // namespace zelan::accounting
