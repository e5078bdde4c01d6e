/*
 * Reads stock order results from the gateway and converts them to the public OrderResult. The two
 * field tables list, in order, each wire key with the reader of its member, and they back the
 * RecordSpec of each hidden record. read_and_convert reads an OrderResultHidden with that spec and
 * passes it to to_order_result. to_order_result derives the market type and copies the remaining
 * fields. The reply, batch and array readers are thin entry points over this one single-record
 * reader.
 */
#include "zelan/models/order_records.h"

#include "zelan/models/lenient.h"
#include "zelan/models/numbers.h"

namespace zelan {
namespace wire {
namespace {

using D = OrderDetailHidden;
// Step fields in wire order: tttm is required text and every other step field is optional.
constexpr Field<D> kOrderDetailHidden[] = {
    field<&D::tttp, read_opt_i32>("tttp"), field<&D::tttm, read_text>("tttm"),
    field<&D::ttov, read_opt_i64>("ttov"), field<&D::ttva, read_opt_i64>("ttva"),
    field<&D::ttor, read_opt_f64>("ttor"), field<&D::ttra, read_opt_f64>("ttra"),
    field<&D::ttst, read_opt_i32>("ttst"), field<&D::ttec, read_opt_text>("ttec"),
};

using H = OrderResultHidden;
// Entries follow the member order of OrderResultHidden, 34 in all. The key of oxtp is "_oxtp",
// comp is a number kept as plain text, the enumeration codes use the lenient readers, and txem is
// rounded and saturated.
constexpr Field<H> kOrderResultHidden[] = {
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
    field<&H::losh, parse_bs_action_opt>("losh"),
    field<&H::txpt, parse_price_type_opt>("txpt"),
    field<&H::txpr, read_opt_f64>("txpr"),
    field<&H::txsh, read_opt_i64>("txsh"),
    field<&H::txcn, parse_time_in_force>("txcn"),
    field<&H::txst, read_opt_i32>("txst"),
    field<&H::ttst, read_opt_i32>("ttst"),
    field<&H::txtr, parse_order_type_opt>("txtr"),
    field<&H::ttpt, parse_price_type_opt>("ttpt"),
    field<&H::txvp, read_opt_f64>("txvp"),
    field<&H::txun, read_opt_i32>("txun"),
    field<&H::txvs, read_opt_i32>("txvs"),
    field<&H::txex, read_opt_i32>("txex"),
    field<&H::txem, read_rounded_opt_i64>("txem"),
    field<&H::ttov, read_opt_i32>("ttov"),
    field<&H::ttor, read_opt_f64>("ttor"),
    field<&H::clor, read_opt_text>("clor"),
    field<&H::tttm, read_opt_text>("tttm"),
    field<&H::txtm, read_opt_text>("txtm"),
    field<&H::ttec, read_opt_text>("ttec"),
    field<&H::txec, read_opt_text>("txec"),
    field<&H::details, read_steps_leniently<OrderDetailHidden>>("XBFTXSTTS"),
};

}  // namespace

const RecordSpec<OrderDetailHidden> WireRecord<OrderDetailHidden>::spec{"OrderDetailHidden",
                                                                        kOrderDetailHidden};
const RecordSpec<OrderResultHidden> WireRecord<OrderResultHidden>::spec{"OrderResultHidden",
                                                                        kOrderResultHidden};

}  // namespace wire

MarketType stock_market_type(std::int32_t d, std::optional<std::int32_t> lino,
                             std::optional<std::int32_t> sess,
                             const std::optional<std::string>& mark) {
  // An absent lino or sess counts as 0 for the table below; the result is still forced to
  // UnSupported at the end.
  const std::int32_t l = lino.value_or(0);
  const std::int32_t s = sess.value_or(0);
  MarketType type = MarketType::UnDefined;
  // Sessions 50, 60, 61 and 62 win over every domn and lino rule. For example domn 1, sess 0, lino
  // 30 gives Fixing, while domn 1, sess 1, lino 0 matches no rule and stays UnDefined.
  if (s == 50 || s == 60 || s == 61 || s == 62) {
    type = MarketType::UnSupported;
  } else if (d == 1 && s == 0 && l == 0) {
    type = MarketType::Common;
  } else if (d == 1 && s == 0 && l == 30) {
    type = MarketType::Fixing;
  } else if (d == 1 && s == 0 && l == 20) {
    type = MarketType::IntradayOdd;
  } else if (d == 1 && s == 1 && l == 20) {
    type = MarketType::Odd;
  } else if (d == 1 && (l == 10 || l == 40 || l == 50 || l == 60 || l == 70 || l == 80)) {
    type = MarketType::UnSupported;
  } else if (d == 2 && (l == 11 || l == 12)) {
    type = MarketType::UnSupported;
  }
  if (type == MarketType::UnSupported) log_market_type("unsupported MarketType", d, l, s);
  if (type == MarketType::UnDefined) log_market_type("undefined MarketType", d, l, s);

  // The TAIEMG mark overrides the table after logging, so the log shows the table result while Emg
  // is returned, or EmgOdd when lino is 20.
  if (mark == "TAIEMG") type = l == 20 ? MarketType::EmgOdd : MarketType::Emg;
  // A missing lino or sess overrides everything, the emerging mark included; any log line above
  // was written for the zero-filled values.
  if (!lino || !sess) type = MarketType::UnSupported;
  return type;
}

OrderDetail to_order_detail(OrderDetailHidden step) {
  OrderDetail d;
  // Only the before and after quantities are set here; the other step fields are left to
  // copy_common_step_fields.
  copy_common_step_fields(step, d);
  d.before_qty = step.ttov;
  d.after_qty = step.ttva;
  return d;
}

OrderResult to_order_result(OrderResultHidden w) {
  OrderResult r;
  r.market_type = stock_market_type(w.domn, w.lino, w.sess, w.mark);
  r.stock_no = std::move(w.symb);
  r.quantity = w.txsh;
  // after_qty comes from txvs and filled_qty from txex, both 32-bit members on this record.
  r.after_qty = w.txvs;
  r.filled_qty = w.txex;
  r.before_qty = w.ttov;
  // Each step of the optional list goes through to_order_detail.
  r.details = convert_steps(std::move(w.details), &to_order_detail);
  // This runs last on a partly moved-from w: symb and details are already taken, so it must not
  // rely on them.
  copy_common_order_fields(w, r);
  return r;
}

Result<OrderResult> stock_order_result_from_value(const Json& value) {
  return wire::read_and_convert<OrderResultHidden, to_order_result>(value);
}

Result<OrderResult> stock_order_result_from_flat(const FlatObject& value) {
  return wire::read_and_convert<OrderResultHidden, to_order_result>(value);
}

Result<OrderResult> stock_order_result_from_reply(const Json& reply) {
  return wire::read_reply_at<stock_order_result_from_value>(reply, "/XBFTXORD");
}

Result<std::vector<OrderResult>> stock_order_results_from_batch_reply(const Json& reply) {
  return wire::read_reply_list_at<stock_order_result_from_value>(reply, "/XBFTXORDS/XBFTXORDS");
}

// Each element uses stock_order_result_from_value, so one bad element fails the whole list.
Result<std::vector<OrderResult>> read_stock_order_results(const Json& array) {
  return wire::read_list<OrderResult, stock_order_result_from_value>(array);
}

}  // namespace zelan
