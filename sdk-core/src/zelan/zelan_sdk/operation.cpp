/*
 * Holds the steps that the operation runners in operation.h share and that need no template: the
 * checks before a call, the common part of its body, the elapsed-time log line and the flat
 * reading of a reply's answer. The runners call check_operation and operation_common with the
 * SdkClient mutex held. log_elapsed_line and flat_answer run once the reply or the failure is in.
 */
#include "zelan/zelan_sdk/operation.h"

#include <cstring>

#include "zelan/types.h"

namespace zelan {
namespace {
constexpr std::int32_t kAsyncFlag = 2;
}  // namespace

Status check_operation(const SdkClient& client, const OperationSpec& spec,
                       const std::optional<Account>& account) {
  // An operation naming an account kind refuses a call without an account as AccountTypeError; an
  // operation naming none only needs the session to be logged in.
  if (spec.account) {
    if (!account) return SdkError::of(SdkError::Kind::AccountTypeError);
    ZELAN_RETURN_IF_ERROR(check_account(client, *account, *spec.account));
  } else if (!client.logged_in->load()) {
    return SdkError::of(SdkError::Kind::NotLoginError);
  }
  if (spec.login_record && !client.personal_info) {
    return SdkError::of(SdkError::Kind::NotLoginError);
  }
  if (spec.scope) ZELAN_RETURN_IF_ERROR(check_permission(client, *spec.scope));
  return ok_status();
}

std::optional<StockCommon> operation_common(const SdkClient& client, const OperationSpec& spec,
                                            bool is_async) {
  StockCommon common;
  switch (spec.common) {
    case CommonPart::None: return std::nullopt;
    case CommonPart::Stock: common = client.stock_common; break;
    case CommonPart::FutOpt: common = client.futopt_common; break;
    case CommonPart::StockDefault: common = StockCommon::stock_default(); break;
    case CommonPart::FutOptDefault: common = StockCommon::futopt_default(); break;
  }
  // The operation code replaces the copied one only when the operation sets one; otherwise the
  // session's or the default's code stays.
  if (spec.oxtp) common.oxtp = spec.oxtp;
  if (is_async) common.async_flag = kAsyncFlag;
  return common;
}

void log_elapsed_line(std::string_view tag, std::chrono::steady_clock::time_point started) {
  if (!log::enabled(log::Level::Info)) return;
  const DurationText elapsed = duration_text_of(std::chrono::steady_clock::now() - started);
  // "[", the tag, "]: " and the time, put together on the stack.
  char line[160];
  // A line that would not fit the 160-byte stack buffer is written through the formatting macro
  // instead, with the same text.
  if (tag.size() + 3 + elapsed.size >= sizeof line) {
    ZELAN_INFO("client", "[{}]: {}", tag, elapsed.view());
    return;
  }
  std::size_t size = 0;
  const auto put = [&](std::string_view part) {
    std::memcpy(line + size, part.data(), part.size());
    size += part.size();
  };
  put("[");
  put(tag);
  put("]: ");
  put(elapsed.view());
  log::write(log::Level::Info, "client", std::string_view(line, size));
}

const FlatObject* flat_answer(const ReplyMessage& message, std::string_view key) {
  const auto* unread = std::get_if<UnreadReply>(&message);
  if (unread == nullptr) return nullptr;
  thread_local FlatObjects body;
  std::size_t at = unread->body_at;
  if (!read_flat_objects(unread->text, at, body) || !flat_status_passes(body)) return nullptr;
  return body.find(key);
}

}  // namespace zelan
