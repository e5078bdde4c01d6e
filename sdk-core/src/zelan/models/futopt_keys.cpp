/*
 * Sets up the reading tables for inventory elements and their cells, and turns a decoded wire
 * order into an estimate-margin request. Each table entry pairs a member with the reader that
 * parses its JSON key. The two specs bind the tables to the names "InventoryInner" and
 * "InventoryCell" through WireRecord.
 */
#include "zelan/models/futopt_keys.h"

#include "zelan/models/lenient.h"

namespace zelan::wire {
namespace {

using I = FutOptInventoryInner;
// Unlike the position layouts, "capu" is read with the optional call/put reader, "lots" as a
// 32-bit integer, and "CAFJOURNS" is kept as raw JSON.
constexpr Field<I> kInventoryInner[] = {
    field<&I::date, read_text>("date"),
    field<&I::comp, json_number_to_f64_string>("comp"),
    field<&I::sett, json_number_to_f64_string>("sett"),
    field<&I::coli, read_i32>("coli"),
    field<&I::comm, read_text>("comm"),
    field<&I::ortr, parse_futopt_order_type>("ortr"),
    field<&I::mark, read_text>("mark"),
    field<&I::symb, read_text>("symb"),
    field<&I::exdt, json_number_to_f64_string>("exdt"),
    field<&I::stpr, parse_price_tenths>("stpr"),
    field<&I::capu, parse_call_put_opt>("capu"),
    field<&I::losh, parse_bs_action>("losh"),
    field<&I::pric, read_f64>("pric"),
    field<&I::lots, read_i32>("lots"),
    field<&I::cafjourns, read_opt_raw>("CAFJOURNS"),
};

using C = FutOptInventoryCell;
// Every cell amount is read with read_f64; "jono" is read as a 64-bit integer.
constexpr Field<C> kInventoryCell[] = {
    field<&C::jono, read_i64>("jono"), field<&C::curr, read_text>("curr"),
    field<&C::acco, read_text>("acco"), field<&C::joco, read_f64>("joco"),
    field<&C::jocr, read_f64>("jocr"), field<&C::jocv, read_f64>("jocv"),
    field<&C::joci, read_f64>("joci"), field<&C::jodo, read_f64>("jodo"),
    field<&C::jodr, read_f64>("jodr"), field<&C::jodv, read_f64>("jodv"),
    field<&C::jodi, read_f64>("jodi"),
};

}  // namespace

const RecordSpec<FutOptInventoryInner> WireRecord<FutOptInventoryInner>::spec{"InventoryInner",
                                                                              kInventoryInner};
const RecordSpec<FutOptInventoryCell> WireRecord<FutOptInventoryCell>::spec{"InventoryCell",
                                                                            kInventoryCell};

}  // namespace zelan::wire

namespace zelan {

// The order is taken by value so its strings can be moved rather than copied.
EstimateMarginRequest estimate_margin_request_from_order(FutOptWireOrder order) {
  EstimateMarginRequest r;
  // The order's own operation code is not carried over; the request always uses EstimateMargin.
  r.oxtp = Oxtp::EstimateMargin;
  r.market_type = order.lino;
  r.buy_sell = order.losh;
  r.symbol = std::move(order.symb);
  r.market = std::move(order.mark);
  r.expired_date = std::move(order.exdt);
  // The order's "txsh" becomes the request's lot.
  r.lot = order.txsh;
  r.call_put = order.capu;
  r.exercise_price = std::move(order.stpr);
  // The second-leg fields are copied as they are, empty or not.
  r.second_symbol = std::move(order.sesy);
  r.second_call_put = order.secp;
  r.second_exercise_price = std::move(order.sesp);
  r.second_expired_date = std::move(order.seed);
  r.second_buy_sell = order.sels;
  return r;
}

}  // namespace zelan
