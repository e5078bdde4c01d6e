// The futures and options account views: margin equity ("GetCAFMAFun"),
// closed positions ("GetOBBInvoi") and single and hybrid positions
// ("GetOBBPosit"), all on "TAOBBInvMgmt", never signed.
//
// Each query checks the account (a logged-in futures and options account)
// and the FutoptAccounting permission, then, under the SdkClient mutex,
// logs its entry line at DEBUG, sends its fixed body with the futures and
// options common part ("domn" "2", "sbdm" "0") and "_json" 1, waits for the
// reply, logs its elapsed time at INFO under "client" and reads its list:
//
//   operation               entry line                 elapsed line
//   get_equity              "[get_equity]"             "[get equity]: …"
//   get_inventory           "[get_inventory]"          "[get inventory]: …"
//   query_single_position   "[query_single_position]"  "[query_single_position]: …"
//   query_hybrid_position   "[query_hybrid_position]"  "[query_hybrid_position]: …"
//
// A reply without its list fails with EmptyTargetResponseError ("查無資料");
// an empty list is a success. A list or element that does not read fails the
// query, no partial list kept: close records with ResponseParseError, the
// others with OtherError carrying the reader's text. A refused call sends
// nothing and writes neither line.
//
// Thread rules: the operations take the SdkClient mutex themselves (the
// caller holds no lock of the system) and hold it, and the connector's,
// while they wait for the reply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/futopt_accounting_close.h"
#include "zelan/models/futopt_accounting_equity.h"
#include "zelan/models/futopt_accounting_positions.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/operation.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::futopt_accounting {

inline constexpr std::string_view kLogTarget =
    "sdk_core::zelan::zelan_sdk::futopt::futopt_inventory";

inline constexpr Operation<std::vector<MarginEquity>> kGetEquity{
    {"get equity", methods::kFutOptEquity, AccountKind::FutOpt, Scope::FutoptAccounting,
     CommonPart::FutOpt, std::nullopt},
    {"/CAFMAFUNS/CAFMAFUNS", &margin_equity_list, nullptr, SdkError::Kind::OtherError},
    {kLogTarget, "[get_equity]", true}};
inline constexpr Operation<std::vector<CloseRecord>> kGetInventory{
    {"get inventory", methods::kFutOptCloseRecords, AccountKind::FutOpt, Scope::FutoptAccounting,
     CommonPart::FutOpt, std::nullopt},
    {"/OBBINVOIS/OBBINVOIS", &close_record_list},
    {kLogTarget, "[get_inventory]", true}};
inline constexpr Operation<std::vector<SinglePosition>> kQuerySinglePosition{
    {"query_single_position", methods::kFutOptPositions, AccountKind::FutOpt,
     Scope::FutoptAccounting, CommonPart::FutOpt, std::nullopt},
    {"/OBBPOSITS/OBBPOSITS", &single_position_list, nullptr, SdkError::Kind::OtherError},
    {kLogTarget, "[query_single_position]", true}};
inline constexpr Operation<std::vector<HybridPosition>> kQueryHybridPosition{
    {"query_hybrid_position", methods::kFutOptPositions, AccountKind::FutOpt,
     Scope::FutoptAccounting, CommonPart::FutOpt, std::nullopt},
    {"/OBBPOSITS/OBBPOSITS", &hybrid_position_list, nullptr, SdkError::Kind::OtherError},
    {kLogTarget, "[query_hybrid_position]", true}};

// The fixed bodies.
EquityRequest equity_request();
InventoryRequest inventory_request(std::string start_date, std::optional<std::string> end_date);
SinglePositionRequest single_position_request();
HybridPositionRequest hybrid_position_request();

// The margin equity of the account, one record per element of the reply.
Result<std::vector<MarginEquity>> get_equity(SdkClient& client, const Account& account);

// The closed positions from `start_date` up to `end_date` (none: no
// "date1"); both texts are sent exactly as given, unchecked.
Result<std::vector<CloseRecord>> get_inventory(SdkClient& client, const Account& account,
                                               const std::string& start_date,
                                               const std::optional<std::string>& end_date);

// The open positions one contract at a time.
Result<std::vector<SinglePosition>> query_single_position(SdkClient& client,
                                                          const Account& account);

// The open positions with spread positions as one entry with their legs.
Result<std::vector<HybridPosition>> query_hybrid_position(SdkClient& client,
                                                          const Account& account);

}  // namespace zelan::futopt_accounting
