#include "zelan/zelan_sdk/stock/order_queries.h"

#include <fmt/format.h>

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/date_pair.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr std::string_view kOrderResultTarget = "sdk_core::zelan::zelan_sdk::stock::order_result";

inline constexpr ReplyReading<std::vector<OrderResult>> kOrderListReply{
    "/XBFTXORDS/XBFTXORDS", read_stock_order_results};
inline constexpr Operation<std::vector<OrderResult>> kOrderResults{
    {"order_result", methods::kOrderResults, AccountKind::Stock, Scope::StockTrading,
     CommonPart::Stock},
    kOrderListReply,
    {{}, {}, true}};
inline constexpr Operation<std::vector<OrderResult>> kOrderHistory{
    {"order_history", methods::kOrderResults, AccountKind::Stock, Scope::StockTrading},
    kOrderListReply};

// The fill history reads its reply itself (filled_history_from_reply).
inline constexpr Operation<Json> kFilledHistory{
    {"filled_history", methods::kFillHistory, AccountKind::Stock, Scope::StockTrading},
    {"", whole_reply}};

// The debug form of an optional text: None, or Some("...").
std::string optional_text(const std::optional<std::string>& text) {
  return text ? fmt::format("Some({})", debug_quote(*text)) : std::string("None");
}

Result<std::vector<OrderResult>> order_results(SdkClient& client, const Account& account,
                                               std::optional<std::string> verb) {
  ZELAN_INFO(kClientTarget, "[get_order_results] account={}", req::printed_form(account));
  OrderResultRequest request;
  request.date = dates::digits_text(dates::local_today());
  request.verb = std::move(verb);
  return run_request(client, kOrderResults, account, std::move(request));
}

}  // namespace

Result<std::vector<OrderResult>> get_order_results(SdkClient& client, const Account& account) {
  return order_results(client, account, std::nullopt);
}

Result<std::vector<OrderResult>> get_order_results_detail(SdkClient& client,
                                                          const Account& account) {
  return order_results(client, account, std::string(1, '1'));
}

Result<std::vector<OrderResult>> order_history(SdkClient& client, const Account& account,
                                               const std::string& start,
                                               const std::optional<std::string>& end) {
  ZELAN_INFO(kClientTarget, "[order_history] account={}, date={}, date1={}",
             req::printed_form(account), start, optional_text(end));
  return run_request_with(
      client, kOrderHistory, account, [&](SdkClient&) -> Result<OrderHistoryRequest> {
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        return OrderHistoryRequest{*dates.first, dates.second, 1, 0};
      });
}

Result<std::vector<FilledData>> filled_history(SdkClient& client, const Account& account,
                                               const std::optional<std::string>& start,
                                               const std::optional<std::string>& end) {
  ZELAN_INFO(kClientTarget, "[filled] account={}, date={}, date1={}", req::printed_form(account),
             optional_text(start), optional_text(end));
  auto reply = run_request_with(
      client, kFilledHistory, account, [&](SdkClient&) -> Result<DealtHistoryRequest> {
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        DealtHistoryRequest request;
        request.date = dates.first.value_or(dates::digits_text(dates::local_today()));
        request.date1 = dates.second;
        ZELAN_INFO(kOrderResultTarget, "[dealt history] date={}", request.date);
        return request;
      });
  if (!reply.ok()) return std::move(reply).error();
  return filled_history_from_reply(*reply);
}

Result<std::vector<FilledData>> filled_history_from_reply(const Json& reply) {
  const Json* fills = nullptr;
  if (reply.is_object()) {
    fills = json_at(reply, "/XBFTXFILS");
  } else if (reply.is_array() && reply.size() == 1) {
    fills = &reply[0];
  } else {
    return std::vector<FilledData>{};
  }
  if (fills == nullptr || fills->is_null()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  const Json* list = json_at(*fills, "/XBFTXFILS");
  if (list == nullptr || list->is_null()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  return wire::collect_records<&wire::read_described<FilledData>>(*list);
}

}  // namespace zelan::stock
