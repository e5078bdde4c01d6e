/*
 * Builds the fixed request body of each futures and options account view and hands it, with that
 * view's Operation description, to run_request, which does the checks, locking, sending, logging
 * and reading.
 */
#include "zelan/zelan_sdk/futopt_accounting/futopt_accounting.h"

namespace zelan::futopt_accounting {

EquityRequest equity_request() { return EquityRequest{"200", "0", "1"}; }

// The dates are moved into the body untouched; an empty end_date leaves the body's end date absent
// rather than empty.
InventoryRequest inventory_request(std::string start_date, std::optional<std::string> end_date) {
  return InventoryRequest{std::move(start_date), std::move(end_date), "9", 3, "31"};
}

SinglePositionRequest single_position_request() {
  return SinglePositionRequest{"100", 0, 1, 99999, 4, 31};
}

HybridPositionRequest hybrid_position_request() { return HybridPositionRequest{"800"}; }

Result<std::vector<MarginEquity>> get_equity(SdkClient& client, const Account& account) {
  return run_request(client, kGetEquity, account, equity_request());
}

Result<std::vector<CloseRecord>> get_inventory(SdkClient& client, const Account& account,
                                               const std::string& start_date,
                                               const std::optional<std::string>& end_date) {
  // inventory_request takes its texts by value, so the caller's start and end dates are copied
  // here and the caller's strings stay as they were.
  return run_request(client, kGetInventory, account, inventory_request(start_date, end_date));
}

Result<std::vector<SinglePosition>> query_single_position(SdkClient& client,
                                                          const Account& account) {
  return run_request(client, kQuerySinglePosition, account, single_position_request());
}

Result<std::vector<HybridPosition>> query_hybrid_position(SdkClient& client,
                                                          const Account& account) {
  return run_request(client, kQueryHybridPosition, account, hybrid_position_request());
}

}  // namespace zelan::futopt_accounting
