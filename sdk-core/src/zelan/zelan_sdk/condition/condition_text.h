// The condition texts of a contract and its kind codes.
//
// A condition text is five pieces joined by ",": flag, symbol, trigger code,
// value, operator code; several conditions of one contract are joined by
// ";". For example T,2330,MP,58050,1 (a Reference condition on 2330's
// matched price at or above 580.5, on a board-lot stock order) or
// N,TIME,TT,134000,1 (at 13:40:00).
//
//   flag      Scheduled "N", Index "I"; Reference: stock "S" on the odd-lot
//             markets, "T" otherwise; futures/options by the symbol's
//             length ("F" below 8 bytes, "O" from 8) or, on a night market,
//             "G" and "P"
//   symbol    "TIME" for a Scheduled condition; the stock symbol as given;
//             the futures/options symbol in its gateway form
//   trigger   BidPrice "BP", AskPrice "SP", MatchedPrice "MP",
//             TotalQuantity "TQ", TotalValue "TV", Time "TT"
//   value     the trigger value; a price (BP, SP, MP) that is a decimal text
//             in hundredths rounded half to even (580.5 -> 58050)
//   operator  GreaterThanOrEqual "1", LessThanOrEqual "2", GreaterThan "5",
//             LessThan "6"
//
// A symbol or trigger value holding ",", ";", "?" or a control character
// would change the meaning of the text: it is refused with ParamError
// naming the field ("symbol", "triggerValue"), before anything is built; so
// is an empty symbol (FieldEmptyError), which would leave the piece empty.
// The codes are those of the enum tables (models/enum_table.h).
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "zelan/models/condition_inputs.h"

namespace zelan::condition {

// ParamError carrying `field` when `text` holds ",", ";", "?" or a control
// character.
Status check_text_piece(std::string_view field, std::string_view text);

// A symbol that a text carries: present (FieldEmptyError "symbol"), then
// check_text_piece (ParamError "symbol").
Status check_symbol_piece(std::string_view symbol);

// The conditions a caller gives as the argument `name`: at least one
// (ParamError `name`; an optional list given empty passes with
// `may_be_empty`), each, whatever its trading type, with a symbol that
// passes check_symbol_piece and a trigger value that is a decimal text:
// digits with at most one point, at least one digit, no sign or blank
// (ParamError "triggerValue").
Status check_conditions(std::string_view name, const std::vector<Condition>& conditions,
                        bool may_be_empty = false);

// "S" for Odd and IntradayOdd, "T" for Common and Fixing.
std::string_view trading_type_flag(ConditionMarketType market);

// The condition text of a stock order's condition, or of a futures and
// options order's.
Result<std::string> format_condition_text(const Condition& condition,
                                          ConditionMarketType market);
Result<std::string> format_futopt_condition_text(const Condition& condition,
                                                 FutOptConditionMarketType market);

// The texts of `conditions` joined by ";" ("" for none).
Result<std::string> joined_condition_texts(const std::vector<Condition>& conditions,
                                           ConditionMarketType market);
Result<std::string> joined_futopt_condition_texts(const std::vector<Condition>& conditions,
                                                  FutOptConditionMarketType market);

// The template of a take-profit or stop-loss condition on `symbol`: a
// Reference condition (GreaterThan on the bid price, empty value) that
// `convert_condition` completes.
Condition condition_template(std::string symbol);

// The condition of a take-profit or stop-loss leg: the template's symbol and
// trading type, the leg's target price, LessThanOrEqual when `at_or_below`
// (else GreaterThanOrEqual), the leg's trigger (MatchedPrice when none).
Condition convert_condition(Condition from_template, std::string target_price,
                            std::optional<TriggerContent> trigger, bool at_or_below);

// The "orderKindNo" of a contract: stock "1305" for IntradayOdd, else "1301"
// for one condition and "1304" for any other number; futures/options with
// one condition by its trigger (futures "2301" for prices, "2302" total
// quantity, "" total value, "2303" time; options "33xx" alike), with any
// other number "2304" or "3304".
std::string_view single_condition_kind_code(ConditionMarketType market);
std::string_view multi_condition_kind_code(ConditionMarketType market);
std::string_view futopt_single_condition_kind_code(FutOptConditionMarketType market,
                                                   const Condition& condition);
std::string_view futopt_multi_condition_kind_code(FutOptConditionMarketType market);
std::string_view kind_code(ConditionMarketType market, const std::vector<Condition>& conditions);
std::string_view futopt_kind_code(FutOptConditionMarketType market,
                                  const std::vector<Condition>& conditions);

// Whether a futures/options market kind is a night session.
bool is_night(FutOptConditionMarketType market);
// Whether a futures/options market kind is an options market.
bool is_options(FutOptConditionMarketType market);

}  // namespace zelan::condition
