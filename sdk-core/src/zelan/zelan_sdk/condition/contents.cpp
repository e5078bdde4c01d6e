/*
 * Turns the caller's stock and futures/options order inputs into the OrderContent records that a
 * conditional contract carries. The order builders start from base_content and map each enum to
 * its wire code, either through the small switch helpers or through the enum tables. They fail on
 * the first code or price they cannot map. The priced variants read the price first and then reuse
 * the unpriced builders. Closing legs (day-trade close, take-profit, stop-loss) copy an already
 * built opening content and override only the side, price and offset fields, so whatever the
 * opening already holds, such as its account fields, carries over.
 */
#include "zelan/zelan_sdk/condition/contents.h"

#include <limits>
#include <utility>

#include "zelan/zelan_sdk/condition/checks.h"
#include "zelan/zelan_sdk/condition/decimals.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::condition {
namespace {

// Builds a ContractError with an empty third member; the text defaults to empty because the side
// and time-in-force helpers attach no detail.
ContractError contract_error(ContractError::Kind kind, std::string text = {}) {
  return ContractError{kind, std::move(text), {}};
}

Result<std::string> side_code(BSAction side) {
  switch (side) {
    case BSAction::Buy: return std::string("B");
    case BSAction::Sell: return std::string("S");
    // Any value besides Buy and Sell is refused rather than sent with a guessed side.
    default: return contract_error(ContractError::Kind::UnsupportedUndefinedError);
  }
}

// Closing legs trade against the opening, so a Buy opening yields "S" and a Sell opening yields
// "B"; other values fail the same way as in side_code.
Result<std::string> opposite_side_code(BSAction side) {
  switch (side) {
    case BSAction::Buy: return std::string("S");
    case BSAction::Sell: return std::string("B");
    default: return contract_error(ContractError::Kind::UnsupportedUndefinedError);
  }
}

Result<std::string> time_in_force_code(TimeInForce tif) {
  switch (tif) {
    case TimeInForce::ROD: return std::string(" ");
    case TimeInForce::FOK: return std::string("1");
    case TimeInForce::IOC: return std::string("2");
    default: return contract_error(ContractError::Kind::UnsupportedUndefinedError);
  }
}

// Unlike the helpers above, this never fails: any opening type other than Margin and Short, such
// as Stock or DayTrade, closes with "0".
std::string day_trade_close_type_code(ConditionOrderType opening) {
  switch (opening) {
    case ConditionOrderType::Margin: return "2";
    case ConditionOrderType::Short: return "1";
    default: return "0";
  }
}

// "priceMark" and "orderKind": the codes of the enum tables.
template <class E>
std::string code_of(E value) {
  // Relies on a to_wire overload for each enum E; it serves price types, order types and
  // futures/options market and order types alike.
  return std::string(to_wire(value));
}

// Only Odd and IntradayOdd get their own codes; every other market type, Common and Fixing
// included, falls through to "01".
std::string_view leading_code(ConditionMarketType market) {
  switch (market) {
    case ConditionMarketType::Odd: return "02";
    case ConditionMarketType::IntradayOdd: return "03";
    default: return "01";
  }
}

// The fields every content starts with.
OrderContent base_content() {
  // Sets the fields that no builder derives from the order; offsetType starts as a single space,
  // which the TP/SL and day-trade builders overwrite.
  OrderContent c;
  c.convertKind = "0";
  c.convertValue = 0;
  c.offsetType = " ";
  c.diff = 0;
  c.notify = "O";
  c.amount = 0;
  c.stockNosLimit = 0;
  c.telNo = 0;
  c.dayTradeID = "";
  c.InputMark = "0";
  return c;
}

// The parts a take-profit or stop-loss leg sets, both kinds alike.
template <class Leg>
Result<OrderContent> tpsl_content(const OrderContent& opening, const Leg& leg,
                                  const std::optional<std::string>& end_date,
                                  std::optional<bool> intraday, std::string_view account_type,
                                  BSAction opening_side) {
  // Starting from a copy keeps the opening's symbol, quantity, market and account fields; only the
  // fields below change, plus orderKind in the public wrappers.
  OrderContent c = opening;
  // Using decltype lets one template compare against Limit in either the stock or the
  // futures/options price-type enum.
  ZELAN_ASSIGN_OR_RETURN(c.price, content_price(leg.price_type == decltype(leg.price_type)::Limit,
                                                leg.price));
  ZELAN_ASSIGN_OR_RETURN(c.orderCond, time_in_force_code(leg.time_in_force));
  c.priceMark = code_of(leg.price_type);
  ZELAN_ASSIGN_OR_RETURN(c.buySell, opposite_side_code(opening_side));
  if (account_type == "stock") {
    // An end date with intraday unset gives "1", because value_or(false) treats a missing flag as
    // not intraday; with no end date the result is "0", whatever intraday says.
    c.offsetType = !end_date ? "0" : (intraday.value_or(false) ? "2" : "1");
  } else if (account_type == "futopt") {
    // These futures/options codes are fixed and ignore end_date and intraday; any other account
    // type leaves both fields as copied from the opening.
    c.openOffsetKind = "1";
    c.offsetType = "2";
  }
  return c;
}

}  // namespace

// Non-Limit prices return 0 without reading price, so an unset or malformed price is accepted
// there. For Limit, "12.3" has one decimal and yields 1230, while "12.345" is refused for its
// third decimal. A text whose hundredfold passes 2147483647 (above 21474836.47) is refused too.
Result<std::int32_t> content_price(bool is_limit, const std::optional<std::string>& price) {
  if (!is_limit) return 0;
  if (!price) return contract_error(ContractError::Kind::WrongTPSLPrice);
  // The lambda keeps the offending text in the error and is only reached once price is known to be
  // set.
  auto refuse = [&] { return contract_error(ContractError::Kind::PriceFormatError, *price); };
  auto decimal = parse_decimal(*price);
  if (!decimal || decimal->fraction.size() > 2) return refuse();
  // Since at most two decimals got past the check above, the hundredths lose nothing to
  // truncation.
  auto hundredths = hundredths_truncated(*price);
  if (!hundredths || *hundredths < std::numeric_limits<std::int32_t>::min() ||
      *hundredths > std::numeric_limits<std::int32_t>::max()) {
    return refuse();
  }
  return static_cast<std::int32_t>(*hundredths);
}

// Common and Fixing quantities travel in lots, so 3000 becomes stockNos 3 by integer division; Odd
// and IntradayOdd send the quantity as given. The stock marketType is always "T".
Result<OrderContent> build_unpriced_stock_content(const ConditionOrder& order) {
  OrderContent c = base_content();
  c.ticketID = order.symbol;
  c.leadingCode = std::string(leading_code(order.market_type));
  const bool in_lots = order.market_type == ConditionMarketType::Common ||
                       order.market_type == ConditionMarketType::Fixing;
  c.stockNos = in_lots ? order.quantity / 1000 : order.quantity;
  c.marketType = "T";
  ZELAN_ASSIGN_OR_RETURN(c.buySell, side_code(order.buy_sell));
  ZELAN_ASSIGN_OR_RETURN(c.orderCond, time_in_force_code(order.time_in_force));
  c.orderKind = code_of(order.order_type);
  c.priceMark = code_of(order.price_type);
  return c;
}

Result<OrderContent> build_stock_order_content(const ConditionOrder& order) {
  // Computing the price before the content means a bad price is reported ahead of any side or
  // time-in-force error.
  ZELAN_ASSIGN_OR_RETURN(std::int32_t price,
                         content_price(order.price_type == ConditionPriceType::Limit, order.price));
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, build_unpriced_stock_content(order));
  c.price = price;
  return c;
}

Result<OrderContent> build_unpriced_futopt_content(const FutOptConditionOrder& order) {
  OrderContent c = base_content();
  ZELAN_ASSIGN_OR_RETURN(c.buySell, side_code(order.buy_sell));
  c.marketType = code_of(order.market_type);
  c.openOffsetKind = code_of(order.order_type);
  ZELAN_ASSIGN_OR_RETURN(c.orderCond, time_in_force_code(order.time_in_force));
  c.priceMark = code_of(order.price_type);
  // A missing lot fails with a plain message error rather than a ContractError, and only after
  // side, market, order type and time in force were mapped.
  if (!order.lot) return Error::message("need lot value");
  c.stockNos = *order.lot;
  // The symbol is converted last, by market type, so a conversion failure surfaces only after
  // every other field was accepted.
  ZELAN_ASSIGN_OR_RETURN(c.ticketID, futopt::to_gateway_futopt_symbol(order.symbol, order.market_type));
  return c;
}

Result<OrderContent> build_futopt_order_content(const FutOptConditionOrder& order) {
  ZELAN_ASSIGN_OR_RETURN(
      std::int32_t price,
      content_price(order.price_type == FutOptConditionPriceType::Limit, order.price));
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, build_unpriced_futopt_content(order));
  c.price = price;
  return c;
}

// Takes everything after the first "//": a value "x//y" gives "y".
std::optional<std::string> login_address_after_scheme(const PersonalInfo& personal) {
  if (!personal.lmor) return std::nullopt;
  const auto at = personal.lmor->find("//");
  if (at == std::string::npos) return std::nullopt;
  return personal.lmor->substr(at + 2);
}

void fill_contract_account(OrderContent& content, const Account& account,
                           const PersonalInfo& personal) {
  content.acno = account.account;
  content.unit = account.branch_no;
  content.ID = personal.ptid;
  // A missing address or one without "//" becomes an empty IPAddress rather than leaving the field
  // unset.
  content.IPAddress = login_address_after_scheme(personal).value_or("");
}

Result<OrderContent> build_day_trade_close_content(const OrderContent& opening,
                                                   const ConditionDayTrade& day_trade,
                                                   BSAction opening_side,
                                                   ConditionOrderType opening_type) {
  // The close keeps the opening's time in force, quantity and symbol, and offsetType is forced to
  // "0" whatever the opening held.
  OrderContent c = opening;
  c.offsetType = "0";
  ZELAN_ASSIGN_OR_RETURN(
      c.price, content_price(day_trade.price_type == ConditionPriceType::Limit, day_trade.price));
  c.priceMark = code_of(day_trade.price_type);
  ZELAN_ASSIGN_OR_RETURN(c.buySell, opposite_side_code(opening_side));
  c.orderKind = day_trade_close_type_code(opening_type);
  return c;
}

Result<OrderContent> build_stock_tpsl_content(const OrderContent& opening, const TPSLOrder& leg,
                                              const std::optional<std::string>& end_date,
                                              std::optional<bool> intraday,
                                              std::string_view account_type,
                                              BSAction opening_side) {
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, tpsl_content(opening, leg, end_date, intraday,
                                                      account_type, opening_side));
  // Stock legs carry the leg's own order type; the shared part never touches orderKind.
  c.orderKind = code_of(leg.order_type);
  return c;
}

Result<OrderContent> build_futopt_tpsl_content(const OrderContent& opening,
                                               const FutOptTPSLOrder& leg,
                                               const std::optional<std::string>& end_date,
                                               std::optional<bool> intraday,
                                               std::string_view account_type,
                                               BSAction opening_side) {
  ZELAN_ASSIGN_OR_RETURN(OrderContent c, tpsl_content(opening, leg, end_date, intraday,
                                                      account_type, opening_side));
  // Clears any orderKind the opening content carried, so futures/options legs send it as null.
  c.orderKind.reset();
  return c;
}

namespace {

// Whether the split's quantities travel in lots of 1000.
bool split_in_lots(ConditionMarketType market, const SplitDescription& split) {
  // Common with Type5 gives false, so its quantities travel unchanged; Fixing with any method
  // except Type5 and Type7 gives true. Odd and IntradayOdd are never in lots.
  const bool whole_totals = split.method == TimeSliceOrderType::Type5 ||
                            split.method == TimeSliceOrderType::Type7;
  return (market == ConditionMarketType::Common || market == ConditionMarketType::Fixing) &&
         !whole_totals;
}

}  // namespace

Status check_stock_split_quantities(ConditionMarketType market, const SplitDescription& split) {
  // Checks only the quantities that convert_stock_split_description divides, because the same
  // predicate decides both; an unset total is skipped.
  if (!split_in_lots(market, split)) return ok_status();
  ZELAN_RETURN_IF_ERROR(check_whole_lots(split.singleQuantity));
  if (split.totalQuantity) ZELAN_RETURN_IF_ERROR(check_whole_lots(*split.totalQuantity));
  return ok_status();
}

SplitDescription convert_stock_split_description(ConditionMarketType market,
                                                 SplitDescription split) {
  // Common with a method other than Type5 or Type7, and with single 5000 and total 20000, becomes
  // 5 and 20; the futures/options rule applied next may then zero the total.
  if (split_in_lots(market, split)) {
    split.singleQuantity /= 1000;
    if (split.totalQuantity) *split.totalQuantity /= 1000;
  }
  return convert_futopt_split_description(std::move(split));
}

SplitDescription convert_futopt_split_description(SplitDescription split) {
  switch (split.method) {
    case TimeSliceOrderType::Type4:
    case TimeSliceOrderType::Type5:
    case TimeSliceOrderType::Type6:
    // For Type4 to Type7 the total is overwritten with 0, and an unset total becomes a set 0.
    case TimeSliceOrderType::Type7: split.totalQuantity = 0; break;
    default: break;
  }
  return split;
}

}  // namespace zelan::condition
