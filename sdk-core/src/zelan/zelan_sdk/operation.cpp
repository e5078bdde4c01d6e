#include "zelan/zelan_sdk/operation.h"

namespace zelan {
namespace {
constexpr std::int32_t kAsyncFlag = 2;
}  // namespace

Status check_operation(const SdkClient& client, const OperationSpec& spec,
                       const std::optional<Account>& account) {
  if (spec.account) {
    if (!account) return SdkError::of(SdkError::Kind::AccountTypeError);
    ZELAN_RETURN_IF_ERROR(check_account(client, *account, *spec.account));
  } else if (!client.logged_in->load()) {
    return SdkError::of(SdkError::Kind::NotLoginError);
  }
  if (spec.scope) ZELAN_RETURN_IF_ERROR(check_permission(client, *spec.scope));
  return ok_status();
}

std::optional<StockCommon> operation_common(const SdkClient& client, const OperationSpec& spec,
                                            bool is_async) {
  if (spec.common == CommonPart::None) return std::nullopt;
  StockCommon common = spec.common == CommonPart::Stock ? client.stock_common : client.futopt_common;
  if (spec.oxtp) common.oxtp = spec.oxtp;
  if (is_async) common.async_flag = kAsyncFlag;
  return common;
}

}  // namespace zelan
