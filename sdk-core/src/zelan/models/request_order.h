// Order and order-change request records: the body records of the order
// requests ("SetXBFTXOrd" on "ICPXBF") and what the order operation logs print.
//
// `FutOptOrder` is never sent as it is: decode_futopt_order_symbols turns it
// into `FutOptWireOrder`, whose symbols are taken apart into their parts.
//
// Thread rules: plain values, copied where a service keeps the caller's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// The gateway form of a stock order. The date is never sent; a missing price
// is sent as "txpr": null.
struct Order {
  Oxtp oxtp = Oxtp::NewOrder;
  MarketType market_type = MarketType::Common;
  std::optional<std::string> sess;
  std::optional<std::string> date;
  BSAction buy_sell = BSAction::Buy;
  std::string stock_no;
  PriceType price_type = PriceType::Limit;
  std::optional<std::string> price;
  std::int64_t quantity = 0;
  TimeInForce time_in_force = TimeInForce::ROD;
  OrderType order_type = OrderType::Stock;
  std::optional<std::string> user_def;

  bool operator==(const Order&) const = default;
};

constexpr auto describe(std::type_identity<Order>) {
  using R = Order;
  using namespace req;
  return record<R>("Order", field("oxtp", "_oxtp", &R::oxtp),
                   field("market_type", "lino", &R::market_type), field("sess", "sess", &R::sess),
                   unsent("date", &R::date), field("buy_sell", "losh", &R::buy_sell),
                   field("stock_no", "symb", &R::stock_no),
                   field("price_type", "txpt", &R::price_type),
                   null_field("price", "txpr", &R::price), field("quantity", "txsh", &R::quantity),
                   field("time_in_force", "txcn", &R::time_in_force),
                   field("order_type", "txtr", &R::order_type),
                   field("user_def", "clor", &R::user_def));
}

// Price change of a stock order. The present price type is never sent.
struct ModifyPrice {
  std::string txse;
  std::string order_no;
  std::string date;
  std::string asty;
  PriceType price_type = PriceType::Limit;
  std::string stock_no;
  std::optional<std::string> new_price;
  std::optional<PriceType> new_price_type;
  MarketType market_type = MarketType::Common;

  bool operator==(const ModifyPrice&) const = default;
};

constexpr auto describe(std::type_identity<ModifyPrice>) {
  using R = ModifyPrice;
  using namespace req;
  return record<R>("ModifyPrice", field("txse", "txse", &R::txse),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("asty", "asty", &R::asty), unsent("price_type", &R::price_type),
                   field("stock_no", "symb", &R::stock_no),
                   field("new_price", "ttra", &R::new_price),
                   field("new_price_type", "ttpt", &R::new_price_type),
                   field("market_type", "lino", &R::market_type));
}

// Quantity change of a stock order.
struct ModifyQuantity {
  std::string txse;
  std::string order_no;
  std::string date;
  std::string asty;
  MarketType market_type = MarketType::Common;
  std::string stock_no;
  std::int64_t new_quantity = 0;

  bool operator==(const ModifyQuantity&) const = default;
};

constexpr auto describe(std::type_identity<ModifyQuantity>) {
  using R = ModifyQuantity;
  using namespace req;
  return record<R>("ModifyQuantity", field("txse", "txse", &R::txse),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("asty", "asty", &R::asty), field("market_type", "lino", &R::market_type),
                   field("stock_no", "symb", &R::stock_no),
                   field("new_quantity", "ttva", &R::new_quantity));
}

// A futures and options order as the caller gives it (date: today, "%Y%m%d").
// It has no body keys; its printed form shows optional values bare.
struct FutOptOrder {
  Oxtp oxtp = Oxtp::NewOrder;
  FutOptMarketType market_type = FutOptMarketType::Future;
  std::string date;
  BSAction buy_sell = BSAction::Buy;
  std::string symbol;
  std::string market;
  FutOptPriceType price_type = FutOptPriceType::Limit;
  std::optional<std::string> price;
  // 32-bit: the gateway's replies carry an order's lots in 32-bit fields,
  // so a larger lot could be placed and its reply never read.
  std::optional<std::int32_t> lot;
  TimeInForce time_in_force = TimeInForce::ROD;
  FutOptOrderType order_type = FutOptOrderType::New;
  std::optional<std::string> symbol2;
  std::optional<BSAction> buy_sell2;
  std::optional<std::string> user_def;

  bool operator==(const FutOptOrder&) const = default;
};

constexpr auto describe(std::type_identity<FutOptOrder>) {
  using R = FutOptOrder;
  using namespace req;
  return record_bare_optionals<R>(
      "FutOptOrder", unsent("oxtp", &R::oxtp), unsent("market_type", &R::market_type),
      unsent("date", &R::date), unsent("buy_sell", &R::buy_sell), unsent("symbol", &R::symbol),
      unsent("market", &R::market), unsent("price_type", &R::price_type),
      unsent("price", &R::price), unsent("lot", &R::lot),
      unsent("time_in_force", &R::time_in_force), unsent("order_type", &R::order_type),
      unsent("symbol2", &R::symbol2), unsent("buy_sell2", &R::buy_sell2),
      unsent("user_def", &R::user_def));
}

// A futures and options order in gateway form, its symbols taken apart.
// "txpr" and "txsh" are always written (null when absent); the call/put,
// exercise price, second-leg and user-defined keys only when present. The
// date and the decoded strikes are never sent; the exercise-price texts
// ("stpr", "sesp") are set by the order service from the strikes.
struct FutOptWireOrder {
  std::optional<std::int64_t> txsh;
  std::string date;
  std::string symb;
  std::string mark;
  std::string exdt;
  std::optional<std::string> txpr;
  std::optional<std::string> stpr;
  std::optional<std::string> sesy;
  std::optional<std::string> sesp;
  std::optional<std::string> seed;
  std::optional<std::string> clor;
  BSAction losh = BSAction::Buy;
  TimeInForce txcn = TimeInForce::ROD;
  std::optional<BSAction> sels;
  FutOptMarketType lino = FutOptMarketType::Future;
  FutOptPriceType txpt = FutOptPriceType::Limit;
  FutOptOrderType txtr = FutOptOrderType::New;
  std::int32_t strike = 0;
  std::int32_t strike_leg2 = 0;
  std::optional<CallPut> capu;
  std::optional<CallPut> secp;
  Oxtp _oxtp = Oxtp::NewOrder;

  bool operator==(const FutOptWireOrder&) const = default;
};

constexpr auto describe(std::type_identity<FutOptWireOrder>) {
  using R = FutOptWireOrder;
  using namespace req;
  return record<R>("FutOptWireOrder", field("_oxtp", "_oxtp", &R::_oxtp),
                   field("lino", "lino", &R::lino), field("losh", "losh", &R::losh),
                   field("symb", "symb", &R::symb), field("mark", "mark", &R::mark),
                   field("exdt", "exdt", &R::exdt), field("txpt", "txpt", &R::txpt),
                   null_field("txpr", "txpr", &R::txpr), null_field("txsh", "txsh", &R::txsh),
                   field("txcn", "txcn", &R::txcn), field("txtr", "txtr", &R::txtr),
                   field("capu", "capu", &R::capu), field("stpr", "stpr", &R::stpr),
                   field("sesy", "sesy", &R::sesy), field("secp", "secp", &R::secp),
                   field("sesp", "sesp", &R::sesp), field("seed", "seed", &R::seed),
                   field("sels", "sels", &R::sels), field("clor", "clor", &R::clor),
                   unsent("date", &R::date), unsent("strike", &R::strike),
                   unsent("strike_leg2", &R::strike_leg2));
}

// Builds the wire order: every field of the order but its date copied, the
// symbols taken apart by market type (options: product, expiry, strike,
// call/put; futures: product, expiry; other types: the symbol unchanged and
// an empty expiry). Leg 1 is decoded before leg 2; the first failure is the
// result, as SdkError OtherError carrying the symbol error's text. Reads the
// date module's clock (dates::local_today(): year and weekly-expiry rules).
Result<FutOptWireOrder> decode_futopt_order_symbols(FutOptOrder order);

// Price change of a futures and options order. Neither the market type nor
// the present price type is sent.
struct FutOptModifyPrice {
  std::string txse;
  std::string order_no;
  std::string date;
  std::string asty;
  FutOptMarketType market_type = FutOptMarketType::Future;
  FutOptPriceType price_type = FutOptPriceType::Limit;
  std::string stock_no;
  std::optional<std::string> new_price;
  std::optional<FutOptPriceType> new_price_type;

  bool operator==(const FutOptModifyPrice&) const = default;
};

constexpr auto describe(std::type_identity<FutOptModifyPrice>) {
  using R = FutOptModifyPrice;
  using namespace req;
  return record<R>("FutOptModifyPrice", field("txse", "txse", &R::txse),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("asty", "asty", &R::asty), unsent("market_type", &R::market_type),
                   unsent("price_type", &R::price_type), field("stock_no", "symb", &R::stock_no),
                   field("new_price", "ttra", &R::new_price),
                   field("new_price_type", "ttpt", &R::new_price_type));
}

// Lot change of a futures and options order. The market type is not sent.
struct FutOptModifyLot {
  std::string txse;
  std::string order_no;
  std::string date;
  std::string asty;
  FutOptMarketType market_type = FutOptMarketType::Future;
  std::string symbol;
  std::int32_t new_quantity = 0;  // 32-bit, as FutOptOrder's lot

  bool operator==(const FutOptModifyLot&) const = default;
};

constexpr auto describe(std::type_identity<FutOptModifyLot>) {
  using R = FutOptModifyLot;
  using namespace req;
  return record<R>("FutOptModifyLot", field("txse", "txse", &R::txse),
                   field("order_no", "comm", &R::order_no), field("date", "date", &R::date),
                   field("asty", "asty", &R::asty), unsent("market_type", &R::market_type),
                   field("symbol", "symb", &R::symbol),
                   field("new_quantity", "ttva", &R::new_quantity));
}

}  // namespace zelan
