/*
 * Defines the wire field tables of the stock fill record and the futures and options fill record,
 * and binds each table to its record's RecordSpec. Each entry ties a member to a gateway key and
 * to the reader that turns the value under that key into the member's type. Entries follow member
 * order.
 */
#include "zelan/models/fill_records.h"

#include "zelan/models/lenient.h"

namespace zelan::wire {
namespace {

using F = FilledData;
constexpr Field<F> kFilledData[] = {
    field<&F::date, read_text>("date"),
    field<&F::branch_no, json_number_to_f64_string>("comp"),
    field<&F::account, read_text>("sett"),
    field<&F::order_no, read_text>("comm"),
    field<&F::stock_no, read_text>("symb"),
    field<&F::buy_sell, parse_bs_action>("losh"),
    field<&F::order_type, parse_order_type>("txtr"),
    field<&F::seq_no, read_opt_text>("txse"),
    field<&F::filled_no, read_text>("fxse"),
    field<&F::filled_avg_price, read_f64>("agpr"),
    field<&F::filled_qty, read_i32>("agsh"),
    field<&F::filled_price, read_f64>("fxpr"),
    field<&F::filled_time, read_text>("fxtm"),
    field<&F::user_def, read_opt_text>("clor"),
};

using G = FutOptFilledData;
// Marks the fields that read as absent when their key is missing.
constexpr Presence kDefaulted = Presence::Defaulted;
// Unlike the stock table, "clor" comes before "fxse" here, because user_def comes before filled_no
// in FutOptFilledData.
constexpr Field<G> kFutOptFilledData[] = {
    field<&G::date, read_text>("date"),
    field<&G::branch_no, json_number_to_f64_string>("comp"),
    field<&G::account, read_text>("sett"),
    field<&G::order_no, read_text>("comm"),
    field<&G::symbol, read_text>("symb"),
    field<&G::buy_sell, parse_bs_action>("losh"),
    field<&G::order_type, parse_futopt_order_type>("txtr"),
    field<&G::seq_no, read_opt_text>("txse"),
    field<&G::user_def, read_opt_text>("clor"),
    field<&G::filled_no, read_text>("fxse"),
    field<&G::filled_avg_price, read_f64>("agpr"),
    field<&G::filled_lot, read_i32>("agsh"),
    field<&G::filled_price, read_f64>("fxpr"),
    field<&G::filled_time, read_text>("fxtm"),
    field<&G::expiry_date, lenient_text_from_value>("exdt", kDefaulted),
    field<&G::strike_price, parse_price_tenths>("stpr", kDefaulted),
    field<&G::call_put, parse_call_put>("capu", kDefaulted),
    field<&G::symbol_leg2, read_opt_text>("sesy"),
    field<&G::expiry_date_leg2, lenient_text_from_value>("seed", kDefaulted),
    field<&G::strike_price_leg2, parse_price_tenths>("sesp", kDefaulted),
    field<&G::call_put_leg2, parse_call_put>("secp", kDefaulted),
    field<&G::buy_sell_leg2, parse_bs_action_opt>("sels", kDefaulted),
};

}  // namespace

// Each spec pairs the record's name with its table.
const RecordSpec<FilledData> WireRecord<FilledData>::spec{"FilledData", kFilledData};
const RecordSpec<FutOptFilledData> WireRecord<FutOptFilledData>::spec{"FutOptFilledData",
                                                                      kFutOptFilledData};

}  // namespace zelan::wire
