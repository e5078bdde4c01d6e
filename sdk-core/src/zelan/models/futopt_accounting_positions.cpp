/*
 * Turns position elements of "/OBBPOSITS/OBBPOSITS" into their public records. Each element is
 * first read into its wire layout by read_described and then converted. copy_contract copies the
 * shared contract keys, and a CheckedAmounts object computes each figure; its status() is checked
 * only after every figure has been assigned. A hybrid position uses the leg conversion, fill_leg,
 * for its own figures and reads any "OBBPOSIT" legs before its own keys.
 */
#include "zelan/models/futopt_accounting_positions.h"

#include "zelan/models/futopt_accounting_amounts.h"
#include "zelan/models/wire_described.h"

namespace zelan {
namespace {

// The fields every position record copies from its element.
template <class Public>
void copy_contract(const PositionKeys& w, Public& out) {
  out.date = w.date;
  out.branch_no = w.comp;
  out.account = w.sett;
  out.position_kind = w.coli;
  out.symbol = w.symb;
  out.expiry_date = w.exdt;
  out.strike_price = w.stpr;
  out.call_put = w.capu;
  out.buy_sell = w.losh;
  out.price = w.pric;
  out.orig_lots = w.lots;
  out.tradable_lot = w.polt;
  out.order_type = w.ortr;
  // Per the record comments, jocd1060 wins over jocd360, and "0.0" is used when neither is
  // present.
  out.market_price = wire::first_text_or_zero(w.jocd1060, w.jocd360);
}

// The figures of a hybrid position or leg.
Status fill_leg(const HybridPositionInner& w, SpreadLeg& out) {
  // hybrid_position_from_value also passes a HybridPosition here, through its SpreadLeg base.
  copy_contract(w, out);
  out.currency = w.curr;
  wire::CheckedAmounts a;
  // A leg's initial margin is the single amount joco, not a difference as it is for a single
  // position.
  out.initial_margin = a.amount(w.joco, "initialMargin");
  out.maintenance_margin = a.difference(w.jocr500, w.jodr500, "maintenanceMargin");
  out.clearing_margin = a.difference(w.jocv500, w.jodv500, "clearingMargin");
  out.initial_margin_all_single = a.difference(w.joci500, w.jodi500, "initialMarginAllSingle");
  out.opt_value = a.difference(w.jodo1070, w.joco1070, "optValue");
  out.opt_long_value = a.amount(w.jodo1070, "optLongValue");
  out.opt_short_value = a.amount(w.joco1070, "optShortValue");
  // The 1360 pair wins over the 1060 pair, and 0 is used when neither applies. For example,
  // jodo1360 5 and joco1360 2 give 3, and the 1060 pair is ignored.
  out.profit_or_loss =
      a.first_whole_pair({{w.jodo1360, w.joco1360}, {w.jodo1060, w.joco1060}}, "profitOrLoss");
  out.premium = a.difference(w.jodo70, w.joco70, "premium");
  // All fields are assigned before the status is returned, so on failure `out` is partly filled;
  // both callers discard it and pass the error on.
  return a.status();
}

// Reader for each element of a position's "OBBPOSIT" list; it uses the same 32-key layout as a
// hybrid position.
Result<SpreadLeg> spread_leg_from_value(const Json& value) {
  auto wire = wire::read_described<HybridPositionInner>(value);
  if (!wire.ok()) return std::move(wire).error();
  return spread_leg_of(*wire);
}

}  // namespace

Result<SinglePosition> single_position_of(const SinglePositionInner& w) {
  SinglePosition p;
  copy_contract(w, p);
  p.order_no = w.comm;
  p.currency = w.curr500;
  wire::CheckedAmounts a;
  // A single position prefers the 360 pair; a leg prefers the 1360 pair instead.
  p.profit_or_loss =
      a.first_whole_pair({{w.jodo360, w.joco360}, {w.jodo1060, w.joco1060}}, "profitOrLoss");
  // Credit minus debit: joco500 3 and jodo500 1 give 2.
  p.initial_margin = a.difference(w.joco500, w.jodo500, "initialMargin");
  p.maintenance_margin = a.difference(w.jocr500, w.jodr500, "maintenanceMargin");
  p.clearing_margin = a.difference(w.jocv500, w.jodv500, "clearingMargin");
  p.premium = a.difference(w.jodo70, w.joco70, "premium");
  ZELAN_RETURN_IF_ERROR(a.status());
  return p;
}

Result<SpreadLeg> spread_leg_of(const HybridPositionInner& w) {
  SpreadLeg leg;
  ZELAN_RETURN_IF_ERROR(fill_leg(w, leg));
  return leg;
}

Result<SinglePosition> single_position_from_value(const Json& value) {
  auto wire = wire::read_described<SinglePositionInner>(value);
  if (!wire.ok()) return std::move(wire).error();
  return single_position_of(*wire);
}

Result<HybridPosition> hybrid_position_from_value(const Json& value) {
  HybridPosition position;
  if (value.is_object()) {
    // The legs are read before the position's own keys, so a failing leg is reported first. A
    // non-object value skips this lookup and goes straight to read_described.
    if (auto legs = value.find("OBBPOSIT"); legs != value.end()) {
      auto read = wire::read_list<SpreadLeg, &spread_leg_from_value>(*legs);
      if (!read.ok()) return std::move(read).error();
      // With no "OBBPOSIT" key, spreads stays absent, which JavaScript sees as null.
      position.spreads = std::move(read).value();
    }
  }
  auto wire = wire::read_described<HybridPositionInner>(value);
  if (!wire.ok()) return std::move(wire).error();
  ZELAN_RETURN_IF_ERROR(fill_leg(*wire, position));
  // Only 20 marks a spread; any other value, including the default 0, gives false.
  position.is_spread = wire->lino == 20;
  return position;
}

Result<std::vector<SinglePosition>> single_position_list(const Json& value) {
  return wire::read_list<SinglePosition, &single_position_from_value>(value);
}

Result<std::vector<HybridPosition>> hybrid_position_list(const Json& value) {
  return wire::read_list<HybridPosition, &hybrid_position_from_value>(value);
}

}  // namespace zelan
