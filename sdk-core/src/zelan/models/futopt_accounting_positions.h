// Open positions of a futures and options account, as the two position
// queries read them from "/OBBPOSITS/OBBPOSITS":
//
//  - single positions: each element in the 29-key layout
//    (`SinglePositionInner`) gives one `SinglePosition`;
//  - hybrid positions: each element in the 32-key layout
//    (`HybridPositionInner`) gives one `HybridPosition`, a spread position
//    carrying its legs (`SpreadLeg`, the same layout) under its own
//    "OBBPOSIT" list.
//
// Both layouts are named "PositionInner" in reading failures. The call/put
// code is read strictly: 0 UnSupported, 1 Call, 2 Put, any other code fails
// the element ("{code} parse CallPut to Enum error"). Amounts absent count
// as 0 and every figure is checked (futopt_accounting_amounts.h).
//
// In JavaScript an absent optional property is left out, except `spreads`,
// which is null for a position without legs.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/lenient.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// ---------------------------------------------------------------- wire layouts

// The keys both layouts have, read alike.
struct PositionKeys {
  std::string date;
  std::string comp;  // a number on the wire
  std::string sett;  // a number on the wire
  std::int32_t coli = 0;
  std::string symb;
  std::string exdt;             // a number on the wire
  std::optional<double> stpr;   // tenths
  std::optional<CallPut> capu;  // strict
  BSAction losh = BSAction::UnDefined;
  std::optional<double> pric;
  std::int64_t lots = 0;
  std::int64_t polt = 0;
  std::optional<FutOptOrderType> ortr;
  std::optional<std::string> jocd360, jocd1060;
  std::optional<double> jocr500, jodr500, jocv500, jodv500, jodo1060, joco1060, jodo70, joco70;
  bool operator==(const PositionKeys&) const = default;
};

// One single-position element; 29 keys.
struct SinglePositionInner : PositionKeys {
  std::string comm;
  std::optional<std::string> curr500;
  std::optional<double> jodo360, joco360, jodo500, joco500;
  bool operator==(const SinglePositionInner&) const = default;
};

// One hybrid-position element or leg; 32 keys. A position's "OBBPOSIT" legs
// are read apart.
struct HybridPositionInner : PositionKeys {
  std::int32_t lino = 0;  // 20: a spread position
  std::optional<std::string> curr;
  std::optional<double> joco, joci500, jodi500, jodo1070, joco1070, jodo1360, joco1360;
  bool operator==(const HybridPositionInner&) const = default;
};

// The key fields of the shared keys, for either layout R, in runs that both
// layouts have in this order.
namespace position_keys {
template <class R, class T>
constexpr auto key(std::string_view name, T PositionKeys::*member) {
  return req::key_field(name, static_cast<T R::*>(member));
}
template <class R>
constexpr auto account() {
  using K = PositionKeys;
  return std::tuple{key<R>("date", &K::date),
                    key<R>("comp", &K::comp).read_with(wire::json_number_to_f64_string),
                    key<R>("sett", &K::sett).read_with(wire::json_number_to_f64_string)};
}
template <class R>
constexpr auto contract() {
  using K = PositionKeys;
  return std::tuple{key<R>("symb", &K::symb),
                    key<R>("exdt", &K::exdt).read_with(wire::json_number_to_f64_string),
                    key<R>("stpr", &K::stpr).read_with(wire::parse_price_tenths),
                    key<R>("capu", &K::capu).read_with(wire::parse_call_put),
                    key<R>("losh", &K::losh).read_with(wire::parse_bs_action),
                    key<R>("pric", &K::pric),
                    key<R>("lots", &K::lots),
                    key<R>("polt", &K::polt),
                    key<R>("ortr", &K::ortr).read_with(wire::parse_futopt_order_type_opt)};
}
template <class R>
constexpr auto margins() {
  using K = PositionKeys;
  return std::tuple{key<R>("jocr500", &K::jocr500), key<R>("jodr500", &K::jodr500),
                    key<R>("jocv500", &K::jocv500), key<R>("jodv500", &K::jodv500)};
}
}  // namespace position_keys

constexpr auto describe(std::type_identity<SinglePositionInner>) {
  using R = SinglePositionInner;
  using K = PositionKeys;
  using position_keys::key;
  using req::key_field;
  return req::record_of<R>(
      "PositionInner",
      std::tuple_cat(
          position_keys::account<R>(),
          std::tuple{key<R>("coli", &K::coli), key_field("comm", &R::comm)},
          position_keys::contract<R>(),
          std::tuple{key_field("curr500", &R::curr500), key<R>("jocd360", &K::jocd360),
                     key_field("jodo360", &R::jodo360), key_field("joco360", &R::joco360),
                     key_field("jodo500", &R::jodo500), key_field("joco500", &R::joco500)},
          position_keys::margins<R>(),
          std::tuple{key<R>("jodo1060", &K::jodo1060), key<R>("joco1060", &K::joco1060),
                     key<R>("jocd1060", &K::jocd1060), key<R>("jodo70", &K::jodo70),
                     key<R>("joco70", &K::joco70)}));
}

constexpr auto describe(std::type_identity<HybridPositionInner>) {
  using R = HybridPositionInner;
  using K = PositionKeys;
  using position_keys::key;
  using req::key_field;
  return req::record_of<R>(
      "PositionInner",
      std::tuple_cat(
          position_keys::account<R>(),
          std::tuple{key_field("lino", &R::lino), key<R>("coli", &K::coli)},
          position_keys::contract<R>(),
          std::tuple{key_field("curr", &R::curr), key_field("joco", &R::joco),
                     key<R>("jocd360", &K::jocd360)},
          position_keys::margins<R>(),
          std::tuple{key_field("joci500", &R::joci500), key_field("jodi500", &R::jodi500),
                     key<R>("jodo1060", &K::jodo1060), key<R>("joco1060", &K::joco1060),
                     key_field("jodo1070", &R::jodo1070), key_field("joco1070", &R::joco1070),
                     key<R>("jocd1060", &K::jocd1060), key_field("jodo1360", &R::jodo1360),
                     key_field("joco1360", &R::joco1360), key<R>("jodo70", &K::jodo70),
                     key<R>("joco70", &K::joco70)}));
}

// ---------------------------------------------------------------- public records

// One single position as JavaScript sees it.
struct SinglePosition {
  std::string date;
  std::string branch_no;
  std::string account;
  std::int32_t position_kind = 0;
  std::string order_no;
  std::string symbol;
  std::string expiry_date;
  std::optional<double> strike_price;
  std::optional<CallPut> call_put;
  BSAction buy_sell = BSAction::UnDefined;
  std::optional<double> price;
  std::int64_t orig_lots = 0;
  std::int64_t tradable_lot = 0;
  std::optional<FutOptOrderType> order_type;
  std::optional<std::string> currency;
  double profit_or_loss = 0;      // jodo360 − joco360, else jodo1060 − joco1060, else 0
  std::string market_price;       // jocd1060, else jocd360, else "0.0"
  double initial_margin = 0;      // joco500 − jodo500
  double maintenance_margin = 0;  // jocr500 − jodr500
  double clearing_margin = 0;     // jocv500 − jodv500
  double premium = 0;             // jodo70 − joco70
  bool operator==(const SinglePosition&) const = default;
};

constexpr auto describe(std::type_identity<SinglePosition>) {
  using R = SinglePosition;
  using namespace req;
  return record<R>("SinglePosition", shown("date", &R::date), shown("branch_no", &R::branch_no),
                   shown("account", &R::account), shown("position_kind", &R::position_kind),
                   shown("order_no", &R::order_no), shown("symbol", &R::symbol),
                   shown("expiry_date", &R::expiry_date), shown("strike_price", &R::strike_price),
                   shown("call_put", &R::call_put), shown("buy_sell", &R::buy_sell),
                   shown("price", &R::price), shown("orig_lots", &R::orig_lots),
                   shown("tradable_lot", &R::tradable_lot), shown("order_type", &R::order_type),
                   shown("currency", &R::currency), shown("profit_or_loss", &R::profit_or_loss),
                   shown("market_price", &R::market_price),
                   shown("initial_margin", &R::initial_margin),
                   shown("maintenance_margin", &R::maintenance_margin),
                   shown("clearing_margin", &R::clearing_margin), shown("premium", &R::premium));
}

// One leg of a spread position; also the part of a hybrid position that its
// legs share.
struct SpreadLeg {
  std::string date;
  std::string branch_no;
  std::string account;
  std::int32_t position_kind = 0;
  std::string symbol;
  std::string expiry_date;
  std::optional<double> strike_price;
  std::optional<CallPut> call_put;
  BSAction buy_sell = BSAction::UnDefined;
  std::optional<double> price;
  std::int64_t orig_lots = 0;
  std::int64_t tradable_lot = 0;
  std::optional<FutOptOrderType> order_type;
  std::optional<std::string> currency;
  std::string market_price;              // jocd1060, else jocd360, else "0.0"
  double initial_margin = 0;             // joco
  double maintenance_margin = 0;         // jocr500 − jodr500
  double clearing_margin = 0;            // jocv500 − jodv500
  double initial_margin_all_single = 0;  // joci500 − jodi500
  double opt_value = 0;                  // jodo1070 − joco1070
  double opt_long_value = 0;             // jodo1070
  double opt_short_value = 0;            // joco1070
  double profit_or_loss = 0;  // jodo1360 − joco1360, else jodo1060 − joco1060, else 0
  double premium = 0;         // jodo70 − joco70
  bool operator==(const SpreadLeg&) const = default;
};

// One hybrid position: the leg fields, whether it is a spread ("lino" 20)
// and its legs (absent when the element had no "OBBPOSIT" list).
struct HybridPosition : SpreadLeg {
  bool is_spread = false;
  std::optional<std::vector<SpreadLeg>> spreads;
  bool operator==(const HybridPosition&) const = default;
};

// The leg fields of R (SpreadLeg or HybridPosition), before and after the
// place where a position shows `isSpread`.
namespace leg_fields {
template <class R, class T>
constexpr T R::*of(T SpreadLeg::*member) {
  return member;
}
template <class R>
constexpr auto head() {
  using L = SpreadLeg;
  using req::shown;
  return std::tuple{shown("date", of<R>(&L::date)), shown("branch_no", of<R>(&L::branch_no)),
                    shown("account", of<R>(&L::account))};
}
template <class R>
constexpr auto tail() {
  using L = SpreadLeg;
  using req::shown;
  return std::tuple{shown("position_kind", of<R>(&L::position_kind)),
                    shown("symbol", of<R>(&L::symbol)),
                    shown("expiry_date", of<R>(&L::expiry_date)),
                    shown("strike_price", of<R>(&L::strike_price)),
                    shown("call_put", of<R>(&L::call_put)),
                    shown("buy_sell", of<R>(&L::buy_sell)),
                    shown("price", of<R>(&L::price)),
                    shown("orig_lots", of<R>(&L::orig_lots)),
                    shown("tradable_lot", of<R>(&L::tradable_lot)),
                    shown("order_type", of<R>(&L::order_type)),
                    shown("currency", of<R>(&L::currency)),
                    shown("market_price", of<R>(&L::market_price)),
                    shown("initial_margin", of<R>(&L::initial_margin)),
                    shown("maintenance_margin", of<R>(&L::maintenance_margin)),
                    shown("clearing_margin", of<R>(&L::clearing_margin)),
                    shown("initial_margin_all_single", of<R>(&L::initial_margin_all_single)),
                    shown("opt_value", of<R>(&L::opt_value)),
                    shown("opt_long_value", of<R>(&L::opt_long_value)),
                    shown("opt_short_value", of<R>(&L::opt_short_value)),
                    shown("profit_or_loss", of<R>(&L::profit_or_loss)),
                    shown("premium", of<R>(&L::premium))};
}
}  // namespace leg_fields

constexpr auto describe(std::type_identity<SpreadLeg>) {
  return req::record_of<SpreadLeg>(
      "SpreadLeg", std::tuple_cat(leg_fields::head<SpreadLeg>(), leg_fields::tail<SpreadLeg>()));
}

constexpr auto describe(std::type_identity<HybridPosition>) {
  using R = HybridPosition;
  using req::shown;
  return req::record_of<R>(
      "HybridPosition",
      std::tuple_cat(leg_fields::head<R>(), std::tuple{shown("is_spread", &R::is_spread)},
                     leg_fields::tail<R>(),
                     std::tuple{shown("spreads", &R::spreads).js_null_when_absent()}));
}

// ---------------------------------------------------------------- reading

// The public records of one wire element; fail only on an amount overflow.
Result<SinglePosition> single_position_of(const SinglePositionInner& wire);
Result<SpreadLeg> spread_leg_of(const HybridPositionInner& wire);

// One element of the reply list read and converted (a reader error on
// failure). A hybrid element's "OBBPOSIT" legs are read first, so a failing
// leg is reported before a failure of its own position; an "OBBPOSIT" that
// is not a list fails the element.
Result<SinglePosition> single_position_from_value(const Json& value);
Result<HybridPosition> hybrid_position_from_value(const Json& value);

// The whole "/OBBPOSITS/OBBPOSITS" list: a JSON array, read element by
// element; the first failure is the list's.
Result<std::vector<SinglePosition>> single_position_list(const Json& value);
Result<std::vector<HybridPosition>> hybrid_position_list(const Json& value);

}  // namespace zelan
