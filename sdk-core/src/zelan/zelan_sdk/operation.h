// Operations: the one road every service call of the SDK takes.
//
// An operation is described once (`Operation<T>`): its log tag, the gateway
// method (with its interface and whether it is signed), the account kind and
// the permission it checks, the common part its body carries, where the
// answer sits in the reply, how that answer is read, and what an absent
// answer becomes (`ReplyReading`, read by `read_answer`). Two runners carry
// every operation:
//
//  - `run_request`, for queries and other waiting requests: lock the
//    client, check, send, wait for the reply with the lock held, read; its
//    entry and elapsed-time lines are the operation's `RequestLog`;
//  - `run_order_entry`, for order entries (stock, futures and options, and
//    the conditional placings through the tunnel): lock the client, check, let the
//    service prepare its body (its own checks, events and log lines), send,
//    release the lock, wait, log "[tag]: {elapsed}" at INFO under "client",
//    read. The elapsed time covers the lock, the checks, the send, the wait
//    and the reply's status check, not the reading of the answer.
//
// A refused call sends nothing and uses no request identifier.
//
// Thread rules: the runners run on the calling (JavaScript) thread and take
// the SdkClient mutex themselves; the caller holds no lock of the system.
// Lock order: the SdkClient mutex, then (inside the send) the connector's,
// then the registry's or the socket's. An order entry holds no lock while it
// waits; a waiting request holds the SdkClient mutex and the connector's
// while it waits, which the reply-delivering threads never take.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/duration_text.h"
#include "base/logger.h"
#include "base/no_destructor.h"
#include "base/result.h"
#include "base/stage_clock.h"
#include "zelan/methods.h"
#include "zelan/models/reply_reading.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/wire_reader.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

// The common part of the body an operation sends: the session's stock or
// futures and options part (with the login's clerk), that side's default
// made afresh (never the session's clerk: the conditional-order tunnel), or
// none.
enum class CommonPart : std::uint8_t { Stock, FutOpt, StockDefault, FutOptDefault, None };

// What an operation checks and sends; shared by every reply type.
struct OperationSpec {
  std::string_view tag{};  // "place_order": the elapsed-time line's "[place_order]: "
  GatewayMethod method{};
  std::optional<AccountKind> account{};  // checked when set (the call then takes an account)
  std::optional<Scope> scope{};          // the permission checked when set
  CommonPart common = CommonPart::Stock;
  std::optional<Oxtp> oxtp{};  // the common part's operation code, when the call sets one
  // When false, the account is checked but its keys stay out of the body
  // (the conditional-order tunnel carries the account inside its request).
  bool account_keys = true;
  // When set, the session's login record must be held (NotLoginError), after
  // the account check: the operation writes the login's identity.
  bool login_record = false;
};

// The log lines of a waiting request (`run_request`), written only once its
// checks have passed: `entry` (when set) at DEBUG under `target` before the
// call; and, when `elapsed`, "[tag]: {elapsed}" at INFO under "client" once
// the reply or the call's failure is in, whatever the outcome. The elapsed
// time covers the send, the wait and the reply's status check, not the
// reading of the answer.
struct RequestLog {
  std::string_view target{};
  std::string_view entry{};
  bool elapsed = false;
  // When false, the elapsed-time line is written only for a call whose
  // reply came back and passed its status check.
  bool elapsed_when_failed = true;
};

template <class T>
struct Operation {
  OperationSpec spec{};
  ReplyReading<T> reply{};
  RequestLog log{};
};

// The checks of an operation, in this order: the account (held by the
// session with the type the caller names, the login kind, the required
// type, logged in; without an account, that the session is logged in),
// the login record when the operation needs it, the permission.
Status check_operation(const SdkClient& client, const OperationSpec& spec,
                       const std::optional<Account>& account);

// The common part of an operation's body: the client's stock or futures and
// options defaults with the operation code and the async flag ("_asyn" 2)
// when `is_async`.
std::optional<StockCommon> operation_common(const SdkClient& client, const OperationSpec& spec,
                                            bool is_async);

// The account whose keys the body of `spec` carries: `account`, unless the
// operation keeps them out.
inline const std::optional<Account>& body_account(const OperationSpec& spec,
                                                  const std::optional<Account>& account) {
  static const NoDestructor<std::optional<Account>> none;
  return spec.account_keys ? account : none.get();
}

// Frames and sends one request of `spec`; the caller holds the SdkClient
// mutex. ConnectionClosed without a connector.
template <class Body>
Result<PendingReply> send_operation(SdkClient& client, const OperationSpec& spec,
                                    const std::optional<Account>& account, Body body,
                                    bool is_async = false) {
  if (!client.connector) return ConnectionClosed{};
  return client.connector->start_method_call(
      spec.method, method_request(make_command<Body>(body_account(spec, account),
                                                     operation_common(client, spec, is_async),
                                                     std::move(body))));
}

// Writes "[tag]: {elapsed}" at INFO under "client", the time elapsed since
// `started` (duration_text.h).
void log_elapsed_line(std::string_view tag, std::chrono::steady_clock::time_point started);

// The answer member `key` of an unread reply whose body is all flat objects
// and passes the reply status check (flat_status_passes); nullptr otherwise
// (another message, another body, a failing status, no such member), when
// the reply is read from its tree. Thread rules: the objects read are the
// calling thread's own; the result is valid until its next call on that
// thread and while `message` lives.
const FlatObject* flat_answer(const ReplyMessage& message, std::string_view key);

// Waits for the reply of an order entry sent at `started` (or its refusal),
// logs "[tag]: {elapsed}" and reads the answer. A reply the operation can
// read straight from its text (ReplyReading::read_flat) is read so; any
// other, and any answer that reading refuses, is read from its tree.
template <class T>
Result<T> await_entry(Result<PendingReply> sent, const Operation<T>& op,
                      std::chrono::steady_clock::time_point started,
                      std::chrono::nanoseconds timeout = kReplyTimeout) {
  const auto log_elapsed = [&] { log_elapsed_line(op.spec.tag, started); };
  const auto read_tree = [&](const Result<Json>& reply) -> Result<T> {
    if (!reply.ok()) return reply.error();
    Result<T> answer = read_answer(*reply, op.reply);
    stages::mark(stages::Stage::ReplyParsed);
    return answer;
  };
  std::optional<ReplyMessage> message;
  if (sent.ok()) message = sent->wait_message(timeout);
  if (!message) {
    log_elapsed();
    if (!sent.ok()) return std::move(sent).error();
    return Timeout{};
  }
  const std::optional<std::string_view> key = reply_member_key(op.reply.pointer);
  if (op.reply.read_flat != nullptr && key) {
    if (const FlatObject* answer = flat_answer(*message, *key)) {
      log_elapsed();
      Result<T> read = op.reply.read_flat(*answer);
      if (read.ok()) {
        stages::mark(stages::Stage::ReplyParsed);
        return read;
      }
      return read_tree(checked_reply(*sent, std::move(*message)));
    }
  }
  Result<Json> reply = checked_reply(*sent, std::move(*message));
  log_elapsed();
  return read_tree(reply);
}

// An order entry. `enter(client)` runs under the SdkClient mutex after the
// checks and gives the pending reply (or refuses); the mutex is released
// before the wait.
template <class T, class Enter>
Result<T> run_order_entry(SdkClient& client, const Operation<T>& op,
                          const std::optional<Account>& account, Enter&& enter) {
  const auto started = std::chrono::steady_clock::now();
  // The connector's reply timeout, read under the mutex with the rest.
  std::chrono::nanoseconds timeout = kReplyTimeout;
  Result<PendingReply> sent = [&]() -> Result<PendingReply> {
    std::lock_guard lock(client.mutex);
    if (client.connector) timeout = client.connector->settings().request_timeout;
    ZELAN_RETURN_IF_ERROR(check_operation(client, op.spec, account));
    stages::mark(stages::Stage::Checked);
    return enter(client);
  }();
  return await_entry(std::move(sent), op, started, timeout);
}

// The reply of a waiting request whose body `make(client)` (a Result of the
// body record) is made after the checks: checks, makes the body (which may
// refuse without sending), sends it and waits. The caller holds the
// SdkClient mutex.
template <class T, class Make>
Result<Json> call_request_held(SdkClient& client, const Operation<T>& op,
                               const std::optional<Account>& account, Make&& make) {
  ZELAN_RETURN_IF_ERROR(check_operation(client, op.spec, account));
  auto body = make(client);
  if (!body.ok()) return std::move(body).error();
  using Body = std::decay_t<decltype(body.value())>;
  if (!op.log.entry.empty()) ZELAN_DEBUG(op.log.target, "{}", op.log.entry);
  const auto started = std::chrono::steady_clock::now();
  Result<Json> answer = [&]() -> Result<Json> {
    if (!client.connector) return ConnectionClosed{};
    return client.connector->call_method(
        op.spec.method,
        method_request(make_command<Body>(body_account(op.spec, account),
                                          operation_common(client, op.spec, false),
                                          std::move(body).value())));
  }();
  if (op.log.elapsed && (answer.ok() || op.log.elapsed_when_failed)) {
    log_elapsed_line(op.spec.tag, started);
  }
  return answer;
}

// A waiting request run by a caller that already holds the SdkClient mutex
// (one service built on another): as `run_request_with`, without locking.
template <class T, class Make>
Result<T> run_request_held(SdkClient& client, const Operation<T>& op,
                           const std::optional<Account>& account, Make&& make) {
  Result<Json> reply = call_request_held(client, op, account, std::forward<Make>(make));
  if (!reply.ok()) return std::move(reply).error();
  return read_answer(*reply, op.reply);
}

// A waiting request whose body `make(client)` (a Result of the body record)
// is made after the checks: checks, makes the body (which may refuse
// without sending), sends it and waits, all under the SdkClient mutex, then
// reads the answer.
template <class T, class Make>
Result<T> run_request_with(SdkClient& client, const Operation<T>& op,
                           const std::optional<Account>& account, Make&& make) {
  Result<Json> reply = [&]() -> Result<Json> {
    std::lock_guard lock(client.mutex);
    return call_request_held(client, op, account, std::forward<Make>(make));
  }();
  if (!reply.ok()) return std::move(reply).error();
  return read_answer(*reply, op.reply);
}

// A waiting request: checks, sends `body` and waits, all under the SdkClient
// mutex, then reads the answer.
template <class T, class Body>
Result<T> run_request(SdkClient& client, const Operation<T>& op,
                      const std::optional<Account>& account, Body body) {
  return run_request_with(client, op, account,
                          [&](SdkClient&) -> Result<Body> { return std::move(body); });
}

}  // namespace zelan
