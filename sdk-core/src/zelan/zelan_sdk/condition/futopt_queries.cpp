/*
 * Gives the futures-and-options query and cancel entry points by forwarding to the shared
 * condition queries and cancellation. Each call first resolves its optional market kind to a
 * concrete one and defaults an absent kind to Future. All other arguments, including an absent
 * status, are passed on unchanged. These functions hold no state, build no request and add no
 * check of their own. The market kind they pass is the only thing that separates these calls from
 * the shared ones.
 */
#include "zelan/zelan_sdk/condition/futopt_queries.h"

#include "zelan/zelan_sdk/condition/cancel.h"
#include "zelan/zelan_sdk/condition/queries.h"

namespace zelan::condition {
namespace {

// An absent market kind becomes Future, so every forwarded call carries a concrete kind.
FutOptConditionMarketType or_future(MarketKind market) {
  return market.value_or(FutOptConditionMarketType::Future);
}

}  // namespace

// Forwards with the resolved kind, and an absent status stays absent for query_condition_order.
Result<std::vector<ConditionDetail>> futopt_condition_orders(
    SdkClient& client, Account account, MarketKind market, std::optional<ConditionStatus> status) {
  return query_condition_order(client, account, or_future(market), status);
}

// Looks up by GUID under the resolved kind; the GUID is passed on unchecked.
Result<std::vector<ConditionDetail>> futopt_condition_order_by_id(SdkClient& client,
                                                                  Account account, std::string guid,
                                                                  MarketKind market) {
  return query_condition_by_guid(client, account, guid, or_future(market));
}

// The dates go on as given, and any date checking is left to query_condition_history_all.
Result<std::vector<ConditionDetail>> futopt_condition_history(SdkClient& client, Account account,
                                                              std::string start_date,
                                                              std::string end_date,
                                                              MarketKind market,
                                                              std::optional<HistoryStatus> status) {
  return query_condition_history_all(client, account, start_date, end_date, or_future(market),
                                     status);
}

// Forwards the batch number unchanged with the resolved kind.
Result<std::vector<ConditionDetail>> futopt_time_slice_orders(SdkClient& client, Account account,
                                                              std::string batch_no,
                                                              MarketKind market) {
  return query_time_slice_order(client, account, batch_no, or_future(market));
}

// Forwards to query_trail_order with only the resolved kind added.
Result<std::vector<ConditionDetail>> futopt_trail_orders(SdkClient& client, Account account,
                                                         MarketKind market) {
  return query_trail_order(client, account, or_future(market));
}

// The dates go unchanged to query_trail_order_history.
Result<std::vector<ConditionDetail>> futopt_trail_history(SdkClient& client, Account account,
                                                          std::string start_date,
                                                          std::string end_date, MarketKind market) {
  return query_trail_order_history(client, account, start_date, end_date, or_future(market));
}

Result<std::string> futopt_cancel_condition_order(SdkClient& client, Account account,
                                                  std::string guid, MarketKind market) {
  // The result is whatever cancel_condition_order returns for this GUID and kind.
  return cancel_condition_order(client, account, guid, or_future(market));
}

}  // namespace zelan::condition
