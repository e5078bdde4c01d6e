/*
 * Builds the comma-separated condition texts and the kind codes of conditional contracts. The
 * formatters first refuse separator or control bytes in the symbol and trigger value, then choose
 * the flag from the trading type and market. For futures and options they convert the symbol to
 * its gateway form. One text per condition is joined with ";" by the shared joined loop, which
 * stops at the first failing condition. The kind codes depend on the market and on whether exactly
 * one condition is given.
 */
#include "zelan/zelan_sdk/condition/condition_text.h"

#include "zelan/zelan_sdk/condition/decimals.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::condition {
namespace {

bool is_price_trigger(TriggerContent trigger) {
  return trigger == TriggerContent::BidPrice || trigger == TriggerContent::AskPrice ||
         trigger == TriggerContent::MatchedPrice;
}

// The value piece: prices in hundredths, everything else as given.
std::string value_piece(const Condition& condition) {
  // Scheduled conditions keep their value as given even for price triggers. When
  // hundredths_half_even gives no value, the text is used unchanged.
  if (condition.market_type != TradingType::Scheduled && is_price_trigger(condition.trigger)) {
    if (auto hundredths = hundredths_half_even(condition.trigger_value)) return *hundredths;
  }
  return condition.trigger_value;
}

// The text from its flag and symbol pieces, after the pieces' checks.
std::string text_of(std::string_view flag, std::string_view symbol, const Condition& condition) {
  // Pieces are appended as flag, symbol, trigger code, value and operator code, with no escaping;
  // the callers' checks keep separators out of the symbol and value.
  std::string text;
  text.append(flag).append(",").append(symbol).append(",");
  text.append(to_wire(condition.trigger)).append(",").append(value_piece(condition));
  text.append(",").append(to_wire(condition.comparison));
  return text;
}

Status check_pieces(const Condition& condition) {
  ZELAN_RETURN_IF_ERROR(check_text_piece("symbol", condition.symbol));
  return check_text_piece("triggerValue", condition.trigger_value);
}

std::string_view fixed_flag(TradingType type) {
  return type == TradingType::Scheduled ? "N" : "I";
}

// Shared by both markets. A failing condition returns its error at once, and ";" goes only between
// texts, so one condition yields no separator and none yields "".
template <class Market, class Format>
Result<std::string> joined(const std::vector<Condition>& conditions, Market market,
                           Format format) {
  std::string out;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    ZELAN_ASSIGN_OR_RETURN(std::string text, format(conditions[i], market));
    if (i > 0) out.push_back(';');
    out += text;
  }
  return out;
}

}  // namespace

Status check_text_piece(std::string_view field, std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 and above pass, so multi-byte UTF-8 text is kept; only the ASCII separators, "?",
    // control bytes below 0x20 and DEL are refused.
    if (c == ',' || c == ';' || c == '?' || byte < 0x20 || byte == 0x7F) {
      return OrderCheckError{OrderCheckError::Kind::ParamError, std::string(field), 0};
    }
  }
  return ok_status();
}

Status check_symbol_piece(std::string_view symbol) {
  if (symbol.empty()) return OrderCheckError{OrderCheckError::Kind::FieldEmptyError, "symbol", 0};
  return check_text_piece("symbol", symbol);
}

Status check_conditions(std::string_view name, const std::vector<Condition>& conditions,
                        bool may_be_empty) {
  if (conditions.empty() && !may_be_empty) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, std::string(name), 0};
  }
  for (const Condition& c : conditions) {
    // Conditions are checked in list order and the first failing one decides. Scheduled conditions
    // need a symbol here too, although their text carries "TIME".
    ZELAN_RETURN_IF_ERROR(check_symbol_piece(c.symbol));
    if (!parse_decimal(c.trigger_value)) {
      return OrderCheckError{OrderCheckError::Kind::ParamError, "triggerValue", 0};
    }
  }
  return ok_status();
}

std::string_view trading_type_flag(ConditionMarketType market) {
  return market == ConditionMarketType::Odd || market == ConditionMarketType::IntradayOdd ? "S"
                                                                                          : "T";
}

bool is_night(FutOptConditionMarketType market) {
  return market == FutOptConditionMarketType::FutureNight ||
         market == FutOptConditionMarketType::OptionNight;
}

bool is_options(FutOptConditionMarketType market) {
  return market == FutOptConditionMarketType::Option ||
         market == FutOptConditionMarketType::OptionNight;
}

Result<std::string> format_condition_text(const Condition& condition,
                                          ConditionMarketType market) {
  ZELAN_RETURN_IF_ERROR(check_pieces(condition));
  // A Scheduled condition ignores its own symbol and the market, but its symbol has still passed
  // check_pieces above.
  if (condition.market_type == TradingType::Scheduled) return text_of("N", "TIME", condition);
  // Reference takes the stock market's S/T flag; any other non-Scheduled type gets fixed_flag's
  // "I".
  const std::string_view flag = condition.market_type == TradingType::Reference
                                    ? trading_type_flag(market)
                                    : fixed_flag(condition.market_type);
  return text_of(flag, condition.symbol, condition);
}

Result<std::string> format_futopt_condition_text(const Condition& condition,
                                                 FutOptConditionMarketType market) {
  ZELAN_RETURN_IF_ERROR(check_pieces(condition));
  if (condition.market_type == TradingType::Scheduled) return text_of("N", "TIME", condition);
  std::string_view flag = fixed_flag(condition.market_type);
  if (condition.market_type == TradingType::Reference) {
    // The futures/options choice is made on the caller's symbol before conversion: a 7-byte symbol
    // gives F (G at night), an 8-byte one gives O (P at night).
    const bool futures = condition.symbol.size() < 8;
    flag = is_night(market) ? (futures ? "G" : "P") : (futures ? "F" : "O");
  }
  // A symbol the conversion refuses fails the whole text with that conversion's error.
  ZELAN_ASSIGN_OR_RETURN(std::string symbol,
                         futopt::to_gateway_futopt_symbol(condition.symbol));
  return text_of(flag, symbol, condition);
}

Result<std::string> joined_condition_texts(const std::vector<Condition>& conditions,
                                           ConditionMarketType market) {
  return joined(conditions, market, &format_condition_text);
}

Result<std::string> joined_futopt_condition_texts(const std::vector<Condition>& conditions,
                                                  FutOptConditionMarketType market) {
  return joined(conditions, market, &format_futopt_condition_text);
}

Condition condition_template(std::string symbol) {
  return Condition{TradingType::Reference, std::move(symbol), TriggerContent::BidPrice, "",
                   Operator::GreaterThan};
}

Condition convert_condition(Condition from_template, std::string target_price,
                            std::optional<TriggerContent> trigger, bool at_or_below) {
  from_template.trigger_value = std::move(target_price);
  // Both comparisons include the target price, so equality with it satisfies the condition.
  from_template.comparison =
      at_or_below ? Operator::LessThanOrEqual : Operator::GreaterThanOrEqual;
  // Only the template's symbol and trading type survive; its GreaterThan comparison and bid-price
  // trigger are always overwritten.
  from_template.trigger = trigger.value_or(TriggerContent::MatchedPrice);
  return from_template;
}

std::string_view single_condition_kind_code(ConditionMarketType market) {
  return market == ConditionMarketType::IntradayOdd ? "1305" : "1301";
}

std::string_view multi_condition_kind_code(ConditionMarketType market) {
  return market == ConditionMarketType::IntradayOdd ? "1305" : "1304";
}

std::string_view futopt_single_condition_kind_code(FutOptConditionMarketType market,
                                                   const Condition& condition) {
  const bool options = is_options(market);
  switch (condition.trigger) {
    case TriggerContent::BidPrice:
    case TriggerContent::AskPrice:
    case TriggerContent::MatchedPrice: return options ? "3301" : "2301";
    case TriggerContent::TotalQuantity: return options ? "3302" : "2302";
    // TotalValue has no futures/options code and yields an empty text; the return after the switch
    // gives the same for a value outside the listed enumerators.
    case TriggerContent::TotalValue: return "";
    case TriggerContent::Time: return options ? "3303" : "2303";
  }
  return "";
}

std::string_view futopt_multi_condition_kind_code(FutOptConditionMarketType market) {
  return is_options(market) ? "3304" : "2304";
}

std::string_view kind_code(ConditionMarketType market, const std::vector<Condition>& conditions) {
  // Exactly one condition takes the single code; zero conditions fall to the multi code, as
  // several do.
  return conditions.size() == 1 ? single_condition_kind_code(market)
                                : multi_condition_kind_code(market);
}

std::string_view futopt_kind_code(FutOptConditionMarketType market,
                                  const std::vector<Condition>& conditions) {
  // conditions[0] is read only on the size-one branch, so an empty list reaches the multi code
  // without indexing.
  return conditions.size() == 1 ? futopt_single_condition_kind_code(market, conditions[0])
                                : futopt_multi_condition_kind_code(market);
}

}  // namespace zelan::condition
