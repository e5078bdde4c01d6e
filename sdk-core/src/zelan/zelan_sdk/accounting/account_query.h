// What the account queries of this folder share: their log target, their
// checks and their log line. Each query is an operation (`operation.h`) run by
// `run_request`, or by `run_request_held` inside another query's lock.
//
// Thread rules: JavaScript thread.
#pragma once

#include <string>
#include <string_view>

#include "base/dates.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::accounting {

inline constexpr std::string_view kClientTarget = "client";

// The checks and the common part of a stock account query: a logged-in
// stock account, the StockAccounting permission, the stock common part.
constexpr OperationSpec stock_accounting_spec(std::string_view tag, GatewayMethod method) {
  return {tag, method, AccountKind::Stock, Scope::StockAccounting, CommonPart::Stock};
}

// The log of an account query: its elapsed-time line "[tag]: {elapsed}",
// written whether the call succeeded or not.
inline constexpr RequestLog kElapsedLog{.elapsed = true};

}  // namespace zelan::accounting
