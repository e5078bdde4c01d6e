#include "zelan/zelan_sdk/condition/queries.h"

#include <fmt/format.h>

#include <mutex>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "zelan/methods.h"
#include "zelan/zelan_sdk/condition/market_side.h"
#include "zelan/zelan_sdk/condition/tunnel.h"
#include "zelan/zelan_sdk/condition/checks.h"

namespace zelan::condition {
namespace {

using Details = std::vector<ConditionDetail>;

// The members every account query starts with.
Json account_request(const Account& account, MarketKind market) {
  Json request = Json::object();
  request["marketType"] = std::string(market_type_code(market));
  request["unit"] = account.branch_no;
  request["telno"] = "0";
  request["acno"] = account.account;
  return request;
}

// "stDate" and "endDate" of a history query, each "%Y/%m/%d"; the start date
// is judged first.
Status add_date_range(Json& request, const std::string& start_date, const std::string& end_date) {
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(start_date));
  ZELAN_ASSIGN_OR_RETURN(std::string end, normalize_date_text(end_date));
  request["stDate"] = std::move(start);
  request["endDate"] = std::move(end);
  return ok_status();
}

// The records of a judged answer. A "0" answer must carry its list.
Result<Details> answer_details(ConditionDetailResult answer) {
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  if (!answer.responses) return SdkError::response_parse("missing field `responses`");
  return std::move(*answer.responses);
}

// Sends the query, reads and judges its answer and, when `only` is given,
// keeps the records of that account number alone. The caller holds the
// SdkClient mutex.
Result<Details> send_query(SdkClient& client, const TunnelCall& call, const Json& request,
                           MarketKind market, const std::string* only = nullptr) {
  ZELAN_ASSIGN_OR_RETURN(Json reply, send_tunnel(client, call, request, market));
  ZELAN_ASSIGN_OR_RETURN(ConditionDetailResult answer, read_response<ConditionDetailResult>(reply));
  ZELAN_ASSIGN_OR_RETURN(Details details, answer_details(std::move(answer)));
  if (only != nullptr) {
    std::erase_if(details, [&](const ConditionDetail& d) { return d.account != *only; });
  }
  return details;
}

// "QCT05", "QCH01": the prefix and the variant's number in two digits.
template <class E>
std::string numbered_webapi(std::string_view prefix, std::optional<E> status) {
  const int number = status ? static_cast<int>(*status) + 1 : 1;
  return fmt::format("{}{:02}", prefix, number);
}

TunnelCall query_call(std::string_view tag, Side side, std::string_view webapi) {
  return TunnelCall{.tag = tag, .method = methods::kConditionGet, .side = side, .webapi = webapi};
}

// The trailing-profit orders' kind code by the account's type.
std::string_view trail_kind_code(const Account& account) {
  return side_of(account) == Side::FutOpt ? "2305" : "1308";
}

}  // namespace

Result<Details> query_condition_order(SdkClient& client, const Account& account, MarketKind market,
                                      std::optional<ConditionStatus> status) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_side(client, account, market));
  Json request = account_request(account, market);
  request["orderKindNo"] = "0";
  request["orderBy"] = "";
  const std::string webapi = numbered_webapi("QCT", status);
  return send_query(client, query_call("query_condition_order", side_of(market), webapi), request,
                    market);
}

Result<Details> query_condition_history_all(SdkClient& client, const Account& account,
                                            const std::string& start_date,
                                            const std::string& end_date, MarketKind market,
                                            std::optional<HistoryStatus> status) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_side(client, account, market));
  Json request = account_request(account, market);
  ZELAN_RETURN_IF_ERROR(add_date_range(request, start_date, end_date));
  request["orderBy"] = "";
  const std::string webapi = numbered_webapi("QCH", status);
  return send_query(client, query_call("query_condition_history_all", side_of(market), webapi),
                    request, market);
}

Result<Details> query_time_slice_order(SdkClient& client, const Account& account,
                                       const std::string& batch_no, MarketKind market) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_session_account(client, account, market));
  Json request = Json::object();
  request["batchNo"] = batch_no;
  return send_query(client, query_call("query_time_slice_order", side_of(market), "QByBatchNo"),
                    request, market, &account.account);
}

Result<Details> query_condition_by_guid(SdkClient& client, const Account& account,
                                        const std::string& guid, MarketKind market) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_session_account(client, account, market));
  Json request = Json::object();
  request["dtguid"] = "null";
  request["dtfguid"] = "null";
  request["guid"] = guid;
  return send_query(client, query_call("query by guid", side_of(account), "QByGuid"), request,
                    market, &account.account);
}

Result<Details> query_condition_daytrade_by_guid(SdkClient& client, const Account& account,
                                                 const std::string& guid) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_session_account(client, account, std::nullopt));
  Json request = Json::object();
  request["guid"] = guid;
  return send_query(client, query_call("query_condition_order", Side::Stock, "QByGuidDT"), request,
                    std::nullopt, &account.account);
}

Result<Details> query_trail_order(SdkClient& client, const Account& account, MarketKind market) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_side(client, account, market));
  Json request = account_request(account, market);
  request["orderKindNo"] = std::string(trail_kind_code(account));
  return send_query(client, query_call("query_trail_order", side_of(account), "QMT01"), request,
                    market);
}

Result<Details> query_trail_order_history(SdkClient& client, const Account& account,
                                          const std::string& start_date,
                                          const std::string& end_date, MarketKind market) {
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_side(client, account, market));
  Json request = account_request(account, market);
  ZELAN_RETURN_IF_ERROR(add_date_range(request, start_date, end_date));
  return send_query(client, query_call("query_trail_order_history", side_of(account), "QMH01"),
                    request, market);
}

}  // namespace zelan::condition
