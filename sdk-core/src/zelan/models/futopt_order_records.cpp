/*
 * Reads a futures and options order from its wire form and turns it into the public order result.
 * Two field tables drive the generic wire reader, one for the change steps and one for the order
 * itself. Lenient members are marked Defaulted, so a missing key leaves them absent. The
 * conversion derives the market type from domn, lino and sess, moves the instrument and both legs
 * across, converts each step, then lets the shared order copy fill the common fields. Every reader
 * at the end goes through futopt_order_result_from_value, whether it starts from a reply path, a
 * batch path or a bare array.
 */
#include "zelan/models/futopt_order_records.h"

#include "zelan/models/lenient.h"

namespace zelan {
namespace wire {
namespace {

using D = FutOptOrderDetailHidden;
// One entry per member of FutOptOrderDetailHidden, keyed by wire name; only tttm is read as
// required text, the rest with optional readers.
constexpr Field<D> kFutOptOrderDetailHidden[] = {
    field<&D::tttp, read_opt_i32>("tttp"), field<&D::tttm, read_text>("tttm"),
    field<&D::ttov, read_opt_i64>("ttov"), field<&D::ttva, read_opt_i64>("ttva"),
    field<&D::ttor, read_opt_f64>("ttor"), field<&D::ttra, read_opt_f64>("ttra"),
    field<&D::ttck, read_opt_text>("ttck"), field<&D::ttst, read_opt_i32>("ttst"),
    field<&D::ttec, read_opt_text>("ttec"),
};

using H = FutOptOrderResultHidden;
// A Defaulted entry lets the record read without its key, leaving the member at its default
// (absent).
constexpr Presence kDefaulted = Presence::Defaulted;
// The entries follow the member order the header lists, which its array form is tied to. comp is a
// wire number turned into text, "_oxtp" keeps its underscore, and the steps under "XBFTXSTTS" are
// read leniently.
constexpr Field<H> kFutOptOrderResultHidden[] = {
    field<&H::oxtp, read_opt_i32>("_oxtp"),
    field<&H::domn, read_i32>("domn"),
    field<&H::date, read_text>("date"),
    field<&H::lino, read_opt_i32>("lino"),
    field<&H::sess, read_opt_i32>("sess"),
    field<&H::txse, read_text>("txse"),
    field<&H::comp, json_number_to_f64_string>("comp"),
    field<&H::sett, read_text>("sett"),
    field<&H::comm, read_opt_text>("comm"),
    field<&H::asty, read_opt_i32>("asty"),
    field<&H::mark, read_opt_text>("mark"),
    field<&H::symb, read_opt_text>("symb"),
    field<&H::txun, read_opt_i32>("txun"),
    field<&H::curr, read_opt_text>("curr"),
    field<&H::exdt, lenient_text_from_value>("exdt", kDefaulted),
    field<&H::stpr, parse_price_tenths>("stpr", kDefaulted),
    field<&H::capu, parse_call_put_opt>("capu", kDefaulted),
    field<&H::losh, parse_bs_action_opt>("losh", kDefaulted),
    field<&H::sesy, read_opt_text>("sesy"),
    field<&H::seed, lenient_text_from_value>("seed", kDefaulted),
    field<&H::sesp, parse_price_tenths>("sesp", kDefaulted),
    field<&H::secp, parse_call_put_opt>("secp", kDefaulted),
    field<&H::sels, parse_bs_action_opt>("sels", kDefaulted),
    field<&H::txpt, parse_futopt_price_type_opt>("txpt", kDefaulted),
    field<&H::txpr, read_opt_f64>("txpr"),
    field<&H::txvp, read_opt_f64>("txvp"),
    field<&H::txsh, read_opt_i64>("txsh"),
    field<&H::txvs, read_opt_i32>("txvs"),
    field<&H::txcn, parse_time_in_force>("txcn", kDefaulted),
    field<&H::txtr, parse_futopt_order_type_opt>("txtr", kDefaulted),
    field<&H::txst, read_opt_i32>("txst"),
    field<&H::ttst, read_opt_i32>("ttst"),
    field<&H::txex, read_opt_i32>("txex"),
    field<&H::txem, read_opt_f64>("txem"),
    field<&H::txtm, read_opt_text>("txtm"),
    field<&H::ttov, read_opt_i32>("ttov"),
    field<&H::ttor, read_opt_f64>("ttor"),
    field<&H::ttpt, parse_futopt_price_type_opt>("ttpt", kDefaulted),
    field<&H::clor, read_opt_text>("clor"),
    field<&H::tttm, read_opt_text>("tttm"),
    field<&H::ttec, read_opt_text>("ttec"),
    field<&H::txec, read_opt_text>("txec"),
    field<&H::ttck, read_opt_text>("ttck"),
    field<&H::details, read_steps_leniently<FutOptOrderDetailHidden>>("XBFTXSTTS", kDefaulted),
};

}  // namespace

// These definitions give the header's WireRecord specializations their tables; the generic reader
// finds each table through them.
const RecordSpec<FutOptOrderDetailHidden> WireRecord<FutOptOrderDetailHidden>::spec{
    "FutOptOrderDetailHidden", kFutOptOrderDetailHidden};
const RecordSpec<FutOptOrderResultHidden> WireRecord<FutOptOrderResultHidden>::spec{
    "FutOptOrderResultHidden", kFutOptOrderResultHidden};

}  // namespace wire

// Worked cases: domn 2, lino 31, sess absent gives FutureNight; domn 2, lino 1, sess 60 gives
// UnSupported, because sess is checked first; domn 1 gives UnDefined whatever lino holds.
FutOptMarketType futopt_market_type(std::int32_t d, std::optional<std::int32_t> lino,
                                    std::optional<std::int32_t> sess) {
  const std::int32_t l = lino.value_or(0);
  const std::int32_t s = sess.value_or(0);
  // These session codes win over everything else, including a domn and lino that would map to a
  // known type.
  if (s == 50 || s == 60 || s == 61 || s == 62) {
    log_market_type("unsupported MarketType", d, l, s);
    return FutOptMarketType::UnSupported;
  }
  // Only domn 2 maps to a type; every other domn, and any unlisted lino, falls through to
  // UnDefined.
  if (d == 2) {
    switch (l) {
      case 1:
        return FutOptMarketType::Future;
      case 2:
        return FutOptMarketType::Option;
      case 31:
        return FutOptMarketType::FutureNight;
      case 32:
        return FutOptMarketType::OptionNight;
      // Lino 11 and 12 are known codes but have no supported market type, so they are logged as
      // unsupported rather than undefined.
      case 11:
      case 12:
        log_market_type("unsupported MarketType", d, l, s);
        return FutOptMarketType::UnSupported;
      default:
        break;
    }
  }
  log_market_type("undefined FutOptMarketType", d, l, s);
  return FutOptMarketType::UnDefined;
}

// The shared step copy fills the common fields. Here only the lot counts are set, plus the text
// price_stabilization_message derives from ttck.
FutOptOrderDetail to_futopt_order_detail(FutOptOrderDetailHidden step) {
  FutOptOrderDetail d;
  copy_common_step_fields(step, d);
  d.before_lot = step.ttov;
  d.after_lot = step.ttva;
  d.error_message = price_stabilization_message(step.ttck);
  return d;
}

// symb, curr, exdt, sesy, seed and details are moved out before copy_common_order_fields receives
// w, so that copy must not read them.
FutOptOrderResult to_futopt_order_result(FutOptOrderResultHidden w) {
  FutOptOrderResult r;
  r.market_type = futopt_market_type(w.domn, w.lino, w.sess);
  r.symbol = std::move(w.symb);
  r.currency = std::move(w.curr);
  r.expiry_date = std::move(w.exdt);
  r.strike_price = w.stpr;
  r.call_put = w.capu;
  r.symbol_leg2 = std::move(w.sesy);
  r.expiry_date_leg2 = std::move(w.seed);
  r.strike_price_leg2 = w.sesp;
  r.call_put_leg2 = w.secp;
  r.buy_sell_leg2 = w.sels;
  r.lot = w.txsh;
  r.after_lot = w.txvs;
  r.filled_lot = w.txex;
  r.before_lot = w.ttov;
  r.details = convert_steps(std::move(w.details), &to_futopt_order_detail);
  copy_common_order_fields(w, r);
  // Runs after the shared copy so a derived text replaces any message the copy set. When ttck
  // yields nothing, the copied message stays.
  if (auto fixed = price_stabilization_message(w.ttck)) r.error_message = std::move(fixed);
  return r;
}

// The Json and flat-object readers share one record spec and one conversion, so both yield the
// same record or the same error.
Result<FutOptOrderResult> futopt_order_result_from_value(const Json& value) {
  return wire::read_and_convert<FutOptOrderResultHidden, to_futopt_order_result>(value);
}

Result<FutOptOrderResult> futopt_order_result_from_flat(const FlatObject& value) {
  return wire::read_and_convert<FutOptOrderResultHidden, to_futopt_order_result>(value);
}

Result<FutOptOrderResult> futopt_order_result_from_reply(const Json& reply) {
  return wire::read_reply_at<futopt_order_result_from_value>(reply, "/XBFTXORD");
}

Result<std::vector<FutOptOrderResult>> futopt_order_results_from_batch_reply(const Json& reply) {
  return wire::read_reply_list_at<futopt_order_result_from_value>(reply, "/XBFTXORDS/XBFTXORDS");
}

Result<std::vector<FutOptOrderResult>> read_futopt_order_results(const Json& array) {
  return wire::read_list<FutOptOrderResult, futopt_order_result_from_value>(array);
}

}  // namespace zelan
