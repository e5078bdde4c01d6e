// The order contents of conditional orders: what the gateway places once a
// contract's conditions are met, one `OrderContent` under "si1" (and "si2").
//
// Codes:
//   side "buySell"            Buy "B", Sell "S" (UnSupported, UnDefined refused)
//   time in force "orderCond" ROD " ", FOK "1", IOC "2" (others refused)
//   stock "orderKind"         Stock "0", Margin "1", Short "2", DayTrade "9"
//   "priceMark"               Limit "0", Market "1", BidPrice "2", AskPrice "3",
//                             MatchedPrice "4", LimitUp "5", LimitDown "6",
//                             Reference "7", RangeMarket "8"
//   (these, the order kinds, "marketType" and "openOffsetKind" are the codes
//   of the enum tables, models/enum_table.h)
//   stock "leadingCode"       Common and Fixing "01" (quantity in lots of 1000),
//                             Odd "02", IntradayOdd "03"
//   futures/options           "marketType" Future "F", Option "O", FutureNight
//                             "G", OptionNight "P"; "openOffsetKind" New "0",
//                             Close "1"
//
// Prices: a Limit price travels as whole hundredths (exact decimal
// arithmetic, decimals.h); every other price type sends 0. A Limit price
// that is missing is refused (WrongTPSLPrice), and so is one that is not a
// decimal text (digits and one point: a sign is refused, a price never
// changes sign), has more than two decimals or whose hundredfold leaves the
// signed 32-bit range (PriceFormatError): nothing is ever sent with a price
// it was not given.
//
// The builders never change their inputs; the closing-leg builders work on
// a copy of the opening content.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/request_account.h"

namespace zelan::condition {

// The hundredths of a Limit price (see above); 0 for any other price type.
Result<std::int32_t> content_price(bool is_limit, const std::optional<std::string>& price);

// The content of a stock order ("ticketID" the symbol as given).
Result<OrderContent> build_stock_order_content(const ConditionOrder& order);

// The content of a futures and options order ("ticketID" the gateway form
// of the symbol); an order without a lot is refused ("need lot value").
Result<OrderContent> build_futopt_order_content(const FutOptConditionOrder& order);

// The same contents with "price" 0 and the order's price not read: the
// trailing-profit orders, whose base price travels in the condition text
// alone (it need not fit the content's 32-bit hundredths).
Result<OrderContent> build_unpriced_stock_content(const ConditionOrder& order);
Result<OrderContent> build_unpriced_futopt_content(const FutOptConditionOrder& order);

// Writes the account ("acno", "unit") and the login identity ("ID" the
// personal identifier, "IPAddress" the login address after "//", empty
// when there is none) into a content.
void fill_contract_account(OrderContent& content, const Account& account,
                           const PersonalInfo& personal);

// The login address after "//"; nullopt when there is no address or no "//".
std::optional<std::string> login_address_after_scheme(const PersonalInfo& personal);

// The closing leg of a day-trade conditional order: the opposite side, the
// day-trade part's price and price type, "offsetType" "0" and the closing
// order type ("0", "2" for Margin, "1" for Short).
Result<OrderContent> build_day_trade_close_content(const OrderContent& opening,
                                                   const ConditionDayTrade& day_trade,
                                                   BSAction opening_side,
                                                   ConditionOrderType opening_type);

// A take-profit or stop-loss leg: the opposite side, the leg's price, time
// in force and price type (stock: also its order type; futures/options:
// "orderKind" null). By `account_type`: "stock" sets "offsetType" ("0"
// without an end date, "2" intraday, "1" otherwise); "futopt" sets
// "openOffsetKind" "1" and "offsetType" "2"; anything else keeps both.
Result<OrderContent> build_stock_tpsl_content(const OrderContent& opening, const TPSLOrder& leg,
                                              const std::optional<std::string>& end_date,
                                              std::optional<bool> intraday,
                                              std::string_view account_type,
                                              BSAction opening_side);
Result<OrderContent> build_futopt_tpsl_content(const OrderContent& opening,
                                               const FutOptTPSLOrder& leg,
                                               const std::optional<std::string>& end_date,
                                               std::optional<bool> intraday,
                                               std::string_view account_type,
                                               BSAction opening_side);

// The quantities of a stock time-slice split that travel in lots of 1000
// (Common and Fixing, methods other than Type5 and Type7): the single
// quantity and a total, when given, each whole lots (check_whole_lots), so
// that none is ever cut; the others pass.
Status check_stock_split_quantities(ConditionMarketType market, const SplitDescription& split);

// The split of a stock time-slice order as it travels: on Common and Fixing
// (methods other than Type5 and Type7) the quantities in lots of 1000 (whole
// lots by check_stock_split_quantities); for Type4 to Type7 the total
// quantity 0.
SplitDescription convert_stock_split_description(ConditionMarketType market,
                                                 SplitDescription split);
// The same for futures and options (no lots).
SplitDescription convert_futopt_split_description(SplitDescription split);

}  // namespace zelan::condition
