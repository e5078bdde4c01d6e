// The checks of conditional orders, run before anything is built or sent:
// the order to place when the conditions are met, its price text, and the
// dates of a contract.
//
// Dates are read as "%Y/%m/%d" or "%Y%m%d" (base/dates.h) and always handed
// on as "%Y/%m/%d". The validity window of an end date starts at today's
// UTC date and ends N days later, both ends included.
//
// Thread rules: pure functions (the window's argument-less form reads the
// one clock, dates::now()); any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "base/result.h"
#include "zelan/models/condition_inputs.h"
#include "zelan/models/contract_request.h"

namespace zelan::condition {

// The validity windows of the placings.
inline constexpr int kConditionWindowDays = 90;
inline constexpr std::string_view kConditionWindowName = "Conditional orders";
inline constexpr int kTimeSliceWindowDays = 180;
inline constexpr std::string_view kTimeSliceWindowName = "Time Slice Order condition orders";

// A price text of a conditional order: ASCII digits with at most one point,
// at least one digit and at most two digits after the point (no sign: a
// price never changes sign); else the order-check PriceFormatError carrying
// the text.
Status check_condition_price(std::string_view price);

// A quantity of shares or lots: at least 1 (QuantityLessThan1Error
// "Quantity must >= 1, input is {}" carrying it).
Status check_at_least_one(std::int64_t quantity);

// A whole-number parameter that counts something (an interval, a
// percentage, a number of ticks): at least 1, else ParamError naming
// `field`.
Status check_param_at_least_one(std::int64_t value, const char* field);

// A quantity of shares that travels in lots of 1000: at least 1
// (check_at_least_one) and a multiple of 1000 (QuantityUnitError "Quantity
// must be multiply of 1000, input is {}"); never cut to fewer lots.
Status check_whole_lots(std::int64_t quantity);

// The numbers of a time-slice split, whatever its method and market, first
// failing rule wins: an interval of at least 1 (ParamError "interval"), a
// single quantity and a total (when given) of at least 1
// (check_at_least_one). Which members the method needs is check_required's
// (models/split_rules.h).
Status check_split_numbers(const SplitDescription& split);

// A whole number that travels as a signed 32-bit one; ParamError naming
// `field` outside that range.
Result<std::int32_t> within_32_bits(std::int64_t value, const char* field);

// A count (a percentage, a number of ticks) of at least 1 that travels as
// its hundredfold, a signed 32-bit number: the hundredfold, else ParamError
// naming `field`. The count is judged before it is multiplied, so no value
// wraps or overflows on the way.
Result<std::int32_t> hundredfold_within_32_bits(std::int64_t value, const char* field);

// A stock order, first failing rule wins: a symbol ("stock_no" empty), a
// quantity of at least 1, the units of its market (Common and Fixing:
// multiples of 1000 up to 499000; Odd and IntradayOdd: below 1000), a price
// exactly for Limit orders (check_condition_price), no UnSupported or
// UnDefined side or time in force.
Status check_condition_order(const ConditionOrder& order);

// A futures and options order: a symbol, a lot (when given) of at least 1,
// a price exactly for Limit orders (digits and one point; the decimals are
// judged when the content is built, which refuses more than two).
Status check_futopt_condition_order(const FutOptConditionOrder& order);

// A date text as "%Y/%m/%d"; ContractError DateFormatError when it is none
// of the two forms.
Result<std::string> normalize_date_text(std::string_view text);

// An end date as "%Y/%m/%d", which must lie between today (UTC, at `now`)
// and today plus `days`: DateFormatError, or DateOutOfRangeError carrying
// `name` and `days`.
Result<std::string> check_end_date_window(std::string_view text, int days, std::string_view name,
                                          dates::Instant now);
Result<std::string> check_end_date_window(std::string_view text, int days,
                                          std::string_view name);

}  // namespace zelan::condition
