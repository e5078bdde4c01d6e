/*
 * Runs the symbol-quote and market-snapshot queries through Operation descriptions that name the
 * method and how the reply is read. The quote goes through run_request_with, which checks the
 * stock account before the request is built. The snapshot takes the client mutex and checks the
 * account itself, then runs the request with no account, so the account is not sent. Both call
 * market_code while the request is built, so an unsupported market type fails before anything is
 * sent.
 */
#include "zelan/zelan_sdk/stock/quotes.h"

#include <mutex>
#include <string_view>
#include <utility>

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/optional_debug.h"
#include "zelan/models/request_query.h"
#include "zelan/models/wire_described.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kInfoTarget = "sdk_core::zelan::zelan_sdk::stock::stock_info";
constexpr std::string_view kUnsupportedMarketType = "不支援此 MarketType";

inline constexpr Operation<SymbolQuote> kSymbolQuote{
    {"query_symbol_quote", methods::kSymbolQuote, AccountKind::Stock},
    {"/NFSLISTS", &wire::read_described<SymbolQuote>, nullptr, SdkError::Kind::OtherError},
    {kInfoTarget, "", true}};
using Quotes = std::vector<SymbolQuote>;

// The snapshot list; one that is not an array has no quotes to read.
Result<Quotes> read_snapshot_list(const Json& list) {
  // A list that is present but is not an array counts as missing.
  if (!list.is_array()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  // A reader failure is reported as OtherError, the same kind the single quote uses.
  return wire::collect_records<&wire::read_described<SymbolQuote>>(list, SdkError::Kind::OtherError);
}

// The snapshot's account is checked by the service itself: it is not sent.
inline constexpr Operation<Quotes> kSymbolSnapshot{
    {"query_symbol_snapshot", methods::kSymbolSnapshot, std::nullopt, std::nullopt,
     CommonPart::None},
    {"/NFSLISTSS/NFSLISTSS", &read_snapshot_list, &empty_target<Quotes>, kReaderErrors},
    {kInfoTarget, "", true}};

// The market code of a quote or snapshot request.
Result<std::string> market_code(const std::optional<MarketType>& market_type) {
  // An absent market type counts as Common, so nullopt gives "0".
  switch (market_type.value_or(MarketType::Common)) {
    case MarketType::Common:
      return std::string("0");
    case MarketType::Fixing:
      return std::string("30");
    case MarketType::IntradayOdd:
      return std::string("20");
    default:
      return SdkError::with_text(SdkError::Kind::OtherError, std::string(kUnsupportedMarketType));
  }
}

std::string_view stock_type_code(StockType type) {
  switch (type) {
    case StockType::Stock:
      return "0";
    case StockType::CovertBond:
      return "1";
    case StockType::EtfAndEtn:
      return "3";
  }
  // Reached only for a value outside the listed enumerators, which then gets the Stock code.
  return "0";
}

// ",[0,3]@JSON" for [Stock, EtfAndEtn]; an absent list is [Stock].
std::string revi_text(const std::optional<std::vector<StockType>>& stock_types) {
  // An absent list counts as [Stock] and gives ",[0]@JSON", while an empty list gives ",[]@JSON".
  const std::vector<StockType> types = stock_types.value_or(std::vector<StockType>{StockType::Stock});
  std::string out = ",[";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i != 0) out += ',';
    out += stock_type_code(types[i]);
  }
  // For example, [Stock, CovertBond, Stock] gives ",[0,1,0]@JSON".
  return out + "]@JSON";
}

}  // namespace

Result<SymbolQuote> query_symbol_quote(SdkClient& client, const Account& account,
                                       const std::string& symbol,
                                       const std::optional<MarketType>& market_type) {
  return run_request_with(client, kSymbolQuote, account, [&](SdkClient&) -> Result<QuerySymbolQuote> {
    ZELAN_DEBUG(kInfoTarget, "[query_symbol_quote] symbol: {}, market_type: {}", symbol,
                optional_debug(market_type));
    ZELAN_ASSIGN_OR_RETURN(std::string lino, market_code(market_type));
    // The quote date is today in UTC, not the host's local date.
    return QuerySymbolQuote{std::move(lino), symbol, dates::digits_text(dates::utc_today())};
  });
}

Result<std::vector<SymbolQuote>> query_symbol_snapshot(
    SdkClient& client, const Account& account, const std::optional<MarketType>& market_type,
    const std::optional<std::vector<StockType>>& stock_types) {
  // The lock covers both the account check and the request below.
  std::lock_guard lock(client.mutex);
  ZELAN_RETURN_IF_ERROR(check_account(client, account, AccountKind::Stock));
  // Passing std::nullopt in place of the account keeps it out of the request; the check above
  // still requires a stock account.
  return run_request_held(
      client, kSymbolSnapshot, std::nullopt, [&](SdkClient&) -> Result<QuerySymbolSnapshot> {
        ZELAN_DEBUG(kInfoTarget, "[query_symbol_snapshot] market_type: {}, stock_types: {}",
                    optional_debug(market_type), optional_debug(stock_types));
        ZELAN_ASSIGN_OR_RETURN(std::string lino, market_code(market_type));
        return QuerySymbolSnapshot{"1",  "0",      dates::digits_text(dates::utc_today()),
                                   std::move(lino), "2", "0", "PUBLIC", "LISTS",
                                   revi_text(stock_types), "0"};
      });
}

Result<std::vector<SymbolQuote>> symbol_snapshot_from_reply(const Json& reply) {
  // Reads the reply the same way query_symbol_snapshot does, including the rule for a list that is
  // not an array.
  return read_answer(reply, kSymbolSnapshot.reply);
}

}  // namespace zelan::stock
