/*
 * Runs the conditional-order queries through the web-API tunnel. Each public query picks an
 * operation, a web API name and a request maker, and hands them to run_query. List queries use
 * query_operation; lookups by batch or identifier use by_identifier_operation. run_query runs the
 * tunnel request, reads the reply as a ConditionDetailResult, judges its reply code and requires
 * the record list. For lookups it also keeps only the records of the caller's account number.
 */
#include "zelan/zelan_sdk/condition/queries.h"

#include <fmt/format.h>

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
  // Example: a stock query (market absent) sends "marketType" "T"; "telno" is always "0", and
  // "unit" and "acno" come from the account.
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
  // The start date converts first, so with two bad dates the start's error is returned; the
  // request is left untouched unless both convert.
  ZELAN_ASSIGN_OR_RETURN(std::string start, normalize_date_text(start_date));
  ZELAN_ASSIGN_OR_RETURN(std::string end, normalize_date_text(end_date));
  request["stDate"] = std::move(start);
  request["endDate"] = std::move(end);
  return ok_status();
}

// The records of a judged answer. A "0" answer must carry its list.
Result<Details> answer_details(ConditionDetailResult answer) {
  // The reply code is judged before the list, so a non-"0" code returns its error even if records
  // came with it.
  ZELAN_RETURN_IF_ERROR(judge_reply(answer.reply));
  if (!answer.responses) return SdkError::response_parse("missing field `responses`");
  return std::move(*answer.responses);
}

// The operation of a query on the side of `market`, logged under `tag`.
Operation<Json> query_operation(std::string_view tag, MarketKind market) {
  return tunnel_operation(tag, methods::kConditionGet, side_of(market), false);
}

// The operation of a query by identifier: the account of either type (the
// one stored at login), the permission of the market kind's side, the
// common part of `common`.
Operation<Json> by_identifier_operation(std::string_view tag, const Account& account,
                                        MarketKind market, Side common) {
  // The common part follows `common`, the account kind follows the account's stored type, and the
  // permission follows the market kind, so all three can differ. query_condition_by_guid passes
  // the account's side as common, while query_time_slice_order passes the market's.
  Operation<Json> op = tunnel_operation(tag, methods::kConditionGet, common, false);
  op.spec.account = account_kind_of(side_of(account));
  op.spec.scope = scope_of(side_of(market));
  return op;
}

// Runs the query (`make` gives its request object after the checks), reads
// and judges its answer and, when `only` is given, keeps the records of
// that account number alone.
template <class Make>
Result<Details> run_query(SdkClient& client, const Operation<Json>& op, const Account& account,
                          std::string_view webapi, MarketKind market, Make&& make,
                          const std::string* only = nullptr) {
  // make is called inside the tunnel callback, so a request error such as a bad date returns
  // through run_tunnel_request.
  ZELAN_ASSIGN_OR_RETURN(
      Json reply, run_tunnel_request(client, op, account, [&](SdkClient&) -> Result<TunnelRequest> {
        ZELAN_ASSIGN_OR_RETURN(Json request, make());
        return TunnelRequest{webapi, std::move(request), market};
      }));
  ZELAN_ASSIGN_OR_RETURN(ConditionDetailResult answer, read_response<ConditionDetailResult>(reply));
  ZELAN_ASSIGN_OR_RETURN(Details details, answer_details(std::move(answer)));
  // Example: a reply with records for accounts A and B, queried as A, keeps only A's records. If
  // none match, the result is an empty list, not an error.
  if (only != nullptr) {
    std::erase_if(details, [&](const ConditionDetail& d) { return d.account != *only; });
  }
  return details;
}

// The web API of a query by status: the status's own ("QCT05", "QCH01"),
// `first` when none is given.
template <class E>
std::string_view status_webapi(std::optional<E> status, std::string_view first) {
  // With a status, its own wire name is the web API; with none, the query's default.
  return status ? to_wire(*status) : first;
}

// The trailing-profit orders' kind code by the side.
std::string_view trail_kind_code(MarketKind market) {
  // The stock side sends "1308"; the futures side sends the code the trailing placing uses.
  return side_of(market) == Side::FutOpt ? "2305" : "1308";
}

}  // namespace

Result<Details> query_condition_order(SdkClient& client, const Account& account, MarketKind market,
                                      std::optional<ConditionStatus> status) {
  return run_query(client, query_operation("query_condition_order", market), account,
                   status_webapi(status, "QCT01"), market, [&]() -> Result<Json> {
                     Json request = account_request(account, market);
                     // "orderKindNo" "0" and an empty "orderBy" are sent whatever the status.
                     request["orderKindNo"] = "0";
                     request["orderBy"] = "";
                     return request;
                   });
}

Result<Details> query_condition_history_all(SdkClient& client, const Account& account,
                                            const std::string& start_date,
                                            const std::string& end_date, MarketKind market,
                                            std::optional<HistoryStatus> status) {
  return run_query(client, query_operation("query_condition_history_all", market), account,
                   status_webapi(status, "QCH01"), market, [&]() -> Result<Json> {
                     Json request = account_request(account, market);
                     // A bad date returns from the maker before "orderBy" is set.
                     ZELAN_RETURN_IF_ERROR(add_date_range(request, start_date, end_date));
                     request["orderBy"] = "";
                     return request;
                   });
}

Result<Details> query_time_slice_order(SdkClient& client, const Account& account,
                                       const std::string& batch_no, MarketKind market) {
  return run_query(
      client, by_identifier_operation("query_time_slice_order", account, market, side_of(market)), account,
      "QByBatchNo", market,
      [&]() -> Result<Json> {
        // Only the batch number is sent, with no account members; the results are narrowed to the
        // account by the filter in run_query.
        Json request = Json::object();
        request["batchNo"] = batch_no;
        return request;
      },
      &account.account);
}

Result<Details> query_condition_by_guid(SdkClient& client, const Account& account,
                                        const std::string& guid, MarketKind market) {
  return run_query(
      client, by_identifier_operation("query by guid", account, market, side_of(account)),
      account, "QByGuid", market,
      [&]() -> Result<Json> {
        Json request = Json::object();
        // The two members are sent as the text "null", not as JSON null.
        request["dtguid"] = "null";
        request["dtfguid"] = "null";
        request["guid"] = guid;
        return request;
      },
      &account.account);
}

Result<Details> query_condition_daytrade_by_guid(SdkClient& client, const Account& account,
                                                 const std::string& guid) {
  // Fixed to the stock side: no market kind, with the stock common part and permission; the
  // account kind still follows the account's type.
  return run_query(
      client,
      by_identifier_operation("query_condition_order", account, std::nullopt, Side::Stock),
      account, "QByGuidDT", std::nullopt,
      [&]() -> Result<Json> {
        Json request = Json::object();
        request["guid"] = guid;
        return request;
      },
      &account.account);
}

Result<Details> query_trail_order(SdkClient& client, const Account& account, MarketKind market) {
  // The kind code follows the market kind, not the account's type.
  return run_query(client, query_operation("query_trail_order", market), account, "QMT01", market,
                   [&]() -> Result<Json> {
                     Json request = account_request(account, market);
                     request["orderKindNo"] = std::string(trail_kind_code(market));
                     return request;
                   });
}

Result<Details> query_trail_order_history(SdkClient& client, const Account& account,
                                          const std::string& start_date,
                                          const std::string& end_date, MarketKind market) {
  // Unlike the current trailing query, the history sends no kind code and no "orderBy".
  return run_query(client, query_operation("query_trail_order_history", market), account, "QMH01",
                   market, [&]() -> Result<Json> {
                     Json request = account_request(account, market);
                     ZELAN_RETURN_IF_ERROR(add_date_range(request, start_date, end_date));
                     return request;
                   });
}

}  // namespace zelan::condition
