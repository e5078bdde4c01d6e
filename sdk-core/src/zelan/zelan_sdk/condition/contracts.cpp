/*
 * Assembles the ConditionContent contracts for stock and futures/options conditional orders from
 * one set of templates. StockKind and FutOptKind are trait structs whose static functions supply
 * the per-market pieces: order content, condition texts, kind codes, the night-session rule and
 * the closing legs. The main, TP/SL and time-slice templates call these in a fixed order and stop
 * at the first error. Each template builds its order content through account_content, so the
 * account and the login identity are filled before a content enters a contract, and each template
 * ends with empty_contract plus the sc/si slots it fills.
 */
#include "zelan/zelan_sdk/condition/contracts.h"

#include <optional>
#include <utility>

#include "zelan/zelan_sdk/condition/condition_text.h"
#include "zelan/zelan_sdk/condition/contents.h"

namespace zelan::condition {
namespace {

// What differs between the stock and the futures/options contracts.
struct StockKind {
  using Order = ConditionOrder;
  using Tpsl = TpslContent;
  static Result<OrderContent> content(const Order& o) { return build_stock_order_content(o); }
  static Result<std::string> texts(const std::vector<Condition>& c, const Order& o) {
    return joined_condition_texts(c, o.market_type);
  }
  static Result<std::string> text(const Condition& c, const Order& o) {
    return format_condition_text(c, o.market_type);
  }
  // The kind code comes from the market type and the conditions together; main_contract uses it
  // only when no kind number is forced.
  static std::string_view kind(const std::vector<Condition>& c, const Order& o) {
    return kind_code(o.market_type, c);
  }
  static std::string_view time_slice_kind(const Order& o) {
    // IntradayOdd gets its own time-slice kind; every other stock market type, Odd included, uses
    // "1303".
    return o.market_type == ConditionMarketType::IntradayOdd ? "1305" : "1303";
  }
  // Stock orders have no night-session rule, so the conditions are not inspected.
  static Status night_rule(const std::vector<Condition>&, const Order&) { return ok_status(); }
  static Result<OrderContent> leg(const OrderContent& opening, const TPSLOrder& leg,
                                  const Tpsl& tpsl, const Account& account, const Order& o) {
    return build_stock_tpsl_content(opening, leg, tpsl.end_date, tpsl.intraday,
                                    account.account_type, o.buy_sell);
  }
};

// Mirrors StockKind member for member, because the templates call each of these names on whichever
// trait they are given.
struct FutOptKind {
  using Order = FutOptConditionOrder;
  using Tpsl = FutOptTpslContent;
  static Result<OrderContent> content(const Order& o) { return build_futopt_order_content(o); }
  static Result<std::string> texts(const std::vector<Condition>& c, const Order& o) {
    return joined_futopt_condition_texts(c, o.market_type);
  }
  static Result<std::string> text(const Condition& c, const Order& o) {
    return format_futopt_condition_text(c, o.market_type);
  }
  static std::string_view kind(const std::vector<Condition>& c, const Order& o) {
    return futopt_kind_code(o.market_type, c);
  }
  static std::string_view time_slice_kind(const Order& o) {
    return is_options(o.market_type) ? "3303" : "2303";
  }
  // Orders on a day session pass at once. On a night session, the first Time-triggered condition
  // anywhere in the list fails the whole contract, and other triggers are allowed.
  static Status night_rule(const std::vector<Condition>& conditions, const Order& o) {
    if (!is_night(o.market_type)) return ok_status();
    for (const Condition& c : conditions) {
      if (c.trigger == TriggerContent::Time) {
        return OrderCheckError{OrderCheckError::Kind::NightOrderNotSupportTimeConditionError, {},
                               0};
      }
    }
    return ok_status();
  }
  static Result<OrderContent> leg(const OrderContent& opening, const FutOptTPSLOrder& leg,
                                  const Tpsl& tpsl, const Account& account, const Order& o) {
    return build_futopt_tpsl_content(opening, leg, tpsl.end_date, tpsl.intraday,
                                     account.account_type, o.buy_sell);
  }
};

}  // namespace

// The dates are copied as given with no format check; fields not set here, such as sc1 and si1,
// keep their ConditionContent defaults.
ConditionContent empty_contract(const ContractBasics& basics, std::string_view kind_no,
                                std::string_view level) {
  ConditionContent c;
  c.stDate = basics.start_date;
  c.endDate = basics.end_date;
  c.subscribeCh = std::string(kSubscribeChannel);
  c.subscribeUser = basics.personal.ptid;
  c.stopSign = basics.stop_sign;
  c.orderKindNo = std::string(kind_no);
  c.orderLevel = std::string(level);
  return c;
}

namespace {

template <class K>
Result<OrderContent> account_content(const ContractBasics& basics, const typename K::Order& o) {
  ZELAN_ASSIGN_OR_RETURN(OrderContent content, K::content(o));
  fill_contract_account(content, basics.account, basics.personal);
  return content;
}

// Compares each condition against the first one, itself included; an empty list skips the loop,
// never calls front() and passes.
Status same_symbol(const std::vector<Condition>& conditions) {
  for (const Condition& c : conditions) {
    if (c.symbol != conditions.front().symbol) {
      return ContractError{ContractError::Kind::MultiConditionSymbolError, {}, {}};
    }
  }
  return ok_status();
}

template <class K>
Result<ConditionContent> main_contract(const ContractBasics& basics, const typename K::Order& o,
                                       const std::vector<Condition>& conditions,
                                       std::optional<std::string_view> kind_no) {
  // Symbol mismatch is reported ahead of the night rule, the content errors and the text errors,
  // in that order, and nothing is built before these checks.
  ZELAN_RETURN_IF_ERROR(same_symbol(conditions));
  ZELAN_RETURN_IF_ERROR(K::night_rule(conditions, o));
  ZELAN_ASSIGN_OR_RETURN(OrderContent content, account_content<K>(basics, o));
  ZELAN_ASSIGN_OR_RETURN(std::string texts, K::texts(conditions, o));
  // A forced kind number (the stop contract's) wins; K::kind is still evaluated eagerly as the
  // value_or argument even when its result is unused.
  ConditionContent c = empty_contract(basics, kind_no.value_or(K::kind(conditions, o)), "0");
  c.sc1 = std::move(texts);
  c.si1 = std::move(content);
  return c;
}

template <class K>
Result<ConditionContent> tpsl_contract(const ContractBasics& basics, const typename K::Order& o,
                                       const typename K::Tpsl& tpsl,
                                       std::string_view order_kind_no) {
  // The opening content is built once, and each leg starts from a copy of it inside K::leg.
  ZELAN_ASSIGN_OR_RETURN(OrderContent opening, account_content<K>(basics, o));
  const bool sell = o.buy_sell == BSAction::Sell;
  struct Leg {
    std::string text;
    OrderContent content;
  };
  // Take-profit fires above the price for a buy (below for a sell),
  // stop-loss the other way.
  auto make_leg = [&](const auto& leg, bool at_or_below) -> Result<Leg> {
    ZELAN_ASSIGN_OR_RETURN(OrderContent content, K::leg(opening, leg, tpsl, basics.account, o));
    // Each leg's text comes from a fresh condition on the order's symbol at the leg's target price
    // and trigger.
    const Condition condition =
        convert_condition(condition_template(o.symbol), leg.target_price, leg.trigger, at_or_below);
    ZELAN_ASSIGN_OR_RETURN(std::string text, K::text(condition, o));
    return Leg{std::move(text), std::move(content)};
  };
  std::vector<Leg> legs;
  if (tpsl.tp) {
    // For a Buy, sell is false, so take-profit passes at_or_below false and stop-loss passes true;
    // a Sell swaps both.
    ZELAN_ASSIGN_OR_RETURN(Leg tp, make_leg(*tpsl.tp, sell));
    legs.push_back(std::move(tp));
  }
  if (tpsl.sl) {
    ZELAN_ASSIGN_OR_RETURN(Leg sl, make_leg(*tpsl.sl, !sell));
    legs.push_back(std::move(sl));
  }
  // The copy leaves the caller's basics untouched; the wrapper's end date replaces the given one
  // only when set, while its stop sign always replaces it.
  ContractBasics dated = basics;
  if (tpsl.end_date) dated.end_date = *tpsl.end_date;
  dated.stop_sign = tpsl.stop_sign;
  ConditionContent c = empty_contract(dated, order_kind_no, "1");
  // With only a stop-loss, legs[0] is that leg and lands in sc1/si1; with neither leg the contract
  // carries no condition text or content.
  if (!legs.empty()) {
    c.sc1 = std::move(legs[0].text);
    c.si1 = std::move(legs[0].content);
  }
  if (legs.size() > 1) {
    c.sc2 = std::move(legs[1].text);
    c.si2 = std::move(legs[1].content);
  }
  return c;
}

template <class K>
Result<ConditionContent> time_slice_contract(const ContractBasics& basics,
                                             const typename K::Order& o,
                                             const SplitDescription& split) {
  // The trigger depends on the split alone; the split's quantities are not written into this
  // contract.
  const Condition trigger = time_slice_trigger_condition(split);
  ZELAN_ASSIGN_OR_RETURN(OrderContent content, account_content<K>(basics, o));
  ZELAN_ASSIGN_OR_RETURN(std::string text, K::text(trigger, o));
  ConditionContent c = empty_contract(basics, K::time_slice_kind(o), "0");
  c.sc1 = std::move(text);
  c.si1 = std::move(content);
  return c;
}

}  // namespace

Result<ConditionContent> build_condition_contract(const ContractBasics& basics,
                                                  const ConditionOrder& order,
                                                  const std::vector<Condition>& conditions) {
  return main_contract<StockKind>(basics, order, conditions, std::nullopt);
}

Result<ConditionContent> build_futopt_condition_contract(
    const ContractBasics& basics, const FutOptConditionOrder& order,
    const std::vector<Condition>& conditions) {
  return main_contract<FutOptKind>(basics, order, conditions, std::nullopt);
}

Result<ConditionContent> build_stop_contract(const ContractBasics& basics,
                                             const ConditionOrder& order,
                                             const std::vector<Condition>& conditions) {
  // Same as the stock main contract, except that the kind number is fixed instead of derived from
  // the conditions.
  return main_contract<StockKind>(basics, order, conditions, "1310");
}

Result<ConditionContent> build_contract_order(const ContractBasics& basics,
                                              const ConditionOrder& order,
                                              const TpslContent& tpsl,
                                              std::string_view order_kind_no) {
  return tpsl_contract<StockKind>(basics, order, tpsl, order_kind_no);
}

Result<ConditionContent> build_futopt_contract_order(const ContractBasics& basics,
                                                     const FutOptConditionOrder& order,
                                                     const FutOptTpslContent& tpsl,
                                                     std::string_view order_kind_no) {
  return tpsl_contract<FutOptKind>(basics, order, tpsl, order_kind_no);
}

Result<ConditionContent> build_stock_time_slice_order(const ContractBasics& basics,
                                                      const ConditionOrder& order,
                                                      const SplitDescription& split) {
  return time_slice_contract<StockKind>(basics, order, split);
}

Result<ConditionContent> build_futopt_time_slice_order(const ContractBasics& basics,
                                                       const FutOptConditionOrder& order,
                                                       const SplitDescription& split) {
  return time_slice_contract<FutOptKind>(basics, order, split);
}

Condition time_slice_trigger_condition(const SplitDescription& split) {
  // Type4 to Type7 ignore split.startTime and use "091000"; any other method uses the split's
  // startTime unchecked, with a greater-or-equal comparison.
  const bool fixed_start = split.method == TimeSliceOrderType::Type4 ||
                           split.method == TimeSliceOrderType::Type5 ||
                           split.method == TimeSliceOrderType::Type6 ||
                           split.method == TimeSliceOrderType::Type7;
  return Condition{TradingType::Scheduled, "TIME", TriggerContent::Time,
                   fixed_start ? "091000" : split.startTime, Operator::GreaterThanOrEqual};
}

}  // namespace zelan::condition
