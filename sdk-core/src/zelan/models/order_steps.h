// What the stock and the futures and options order results share: the
// one-key `Wrapper` around the change steps, its lenient reading, and the
// rules that derive status, last time and step prices.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zelan/models/wire_reader.h"

namespace zelan {

// The text that a check code ("ttck") of exactly "9090" puts in place of
// the message of an order result or report: the exchange's price
// stabilisation has cancelled the rest of the order.
inline constexpr std::string_view kPriceStabilizationText =
    "交易所穩定價格機制啟動，剩餘口數已取消";

// kPriceStabilizationText when `check` is exactly "9090"; absent for any
// other check code and for none.
std::optional<std::string> price_stabilization_message(std::optional<std::string_view> check);

// The object under "XBFTXSTTS": its own "XBFTXSTTS" member lists the steps.
template <class Step>
struct DetailWrapper {
  std::optional<std::vector<Step>> steps;
};

namespace wire {
template <class Step>
struct WireRecord<DetailWrapper<Step>> {
  static constexpr Field<DetailWrapper<Step>> fields[] = {
      field<&DetailWrapper<Step>::steps, read_opt_list<Step>>("XBFTXSTTS"),
  };
  static constexpr RecordSpec<DetailWrapper<Step>> spec{"Wrapper", fields};
};

// Writes the WARN line of a step list dropped by read_steps_leniently, with
// the reader's text.
void warn_dropped_steps(const Error& reader_error);

// "XBFTXSTTS" of an order result: read as a Wrapper; any failure of it is
// dropped (a WARN line with the reader's text) and gives absent steps. A
// null is no steps, without a WARN line. Never fails.
template <class Step>
Result<std::optional<std::vector<Step>>> read_steps_leniently(const Json& value) {
  if (value.is_null()) return std::optional<std::vector<Step>>();
  auto wrapper = read_wire<DetailWrapper<Step>>(value);
  if (!wrapper.ok()) {
    warn_dropped_steps(wrapper.error());
    return std::optional<std::vector<Step>>();
  }
  return std::move(wrapper).value().steps;
}
}  // namespace wire

// status: ttst when present (one whose remainder by 10 is 4 becomes 4),
// otherwise txst.
std::optional<std::int32_t> order_status(std::optional<std::int32_t> ttst,
                                         std::optional<std::int32_t> txst);

// tttm, else txtm, else the empty text.
std::string order_last_time(const std::optional<std::string>& tttm,
                            const std::optional<std::string>& txtm);

// The prices of one change step. For function type 50 the prices are ttor
// divided by ttov and ttra divided by ttva (an absent count divides by 1; a
// count of 0 leaves that price absent) and `filled_money` is ttra; for other
// steps the prices are ttor and ttra and `filled_money` is absent.
struct StepPrices {
  std::optional<double> before_price;
  std::optional<double> after_price;
  std::optional<double> filled_money;
};
StepPrices step_prices(std::optional<std::int32_t> tttp, std::optional<std::int64_t> ttov,
                       std::optional<std::int64_t> ttva, std::optional<double> ttor,
                       std::optional<double> ttra);

// The public fields that a stock and a futures and options order result fill
// alike from their wire record (`w` is left moved-from).
template <class Hidden, class Out>
void copy_common_order_fields(Hidden& w, Out& r) {
  r.function_type = w.oxtp;
  r.date = std::move(w.date);
  r.seq_no = std::move(w.txse);
  r.branch_no = std::move(w.comp);
  r.account = std::move(w.sett);
  r.order_no = std::move(w.comm);
  r.asset_type = w.asty;
  r.market = std::move(w.mark);
  r.buy_sell = w.losh;
  r.price_type = w.txpt;
  r.price = w.txpr;
  r.time_in_force = w.txcn;
  r.order_type = w.txtr;
  r.is_pre_order = w.txst == 0;
  r.status = order_status(w.ttst, w.txst);
  r.after_price_type = w.ttpt;
  r.after_price = w.txvp;
  r.unit = w.txun;
  r.filled_money = w.txem;
  r.before_price = w.ttor;
  r.user_def = std::move(w.clor);
  r.last_time = order_last_time(w.tttm, w.txtm);
  r.error_message = w.txec ? std::move(w.txec) : std::move(w.ttec);
}

// Each wire step converted by `convert`; absent stays absent.
template <class Step, class Out>
std::optional<std::vector<Out>> convert_steps(std::optional<std::vector<Step>> steps,
                                              Out (*convert)(Step)) {
  if (!steps) return std::nullopt;
  std::vector<Out> out;
  out.reserve(steps->size());
  for (Step& step : *steps) out.push_back(convert(std::move(step)));
  return out;
}

// The public step fields that both kinds of order fill alike from a step.
template <class Step, class Out>
void copy_common_step_fields(Step& step, Out& d) {
  const StepPrices prices = step_prices(step.tttp, step.ttov, step.ttva, step.ttor, step.ttra);
  d.function_type = step.tttp;
  d.modified_time = std::move(step.tttm);
  d.before_price = prices.before_price;
  d.after_price = prices.after_price;
  d.filled_money = prices.filled_money;
  d.status = step.ttst;
  d.err_msg = std::move(step.ttec);
}

// The INFO line of a market type read as UnSupported or UnDefined.
void log_market_type(std::string_view what, std::int32_t domn, std::int32_t lino,
                     std::int32_t sess);

}  // namespace zelan
