/*
 * Implements the checked arithmetic on optional amounts: each result passes through checked, which
 * keeps the first non-finite field for status.
 */
#include "zelan/models/futopt_accounting_amounts.h"

#include <cmath>

#include "zelan/models/checked_sum.h"
#include "zelan/models/wire_reader.h"

namespace zelan::wire {

double CheckedAmounts::checked(double value, std::string_view field) {
  if (std::isfinite(value)) return value;
  // Only the first failing field is kept; later failures still give 0.
  if (!failed_field_) failed_field_ = std::string(field);
  return 0;
}

double CheckedAmounts::amount(Amount value, std::string_view field) {
  return checked(value.value_or(0), field);
}

double CheckedAmounts::difference(Amount plus, Amount minus, std::string_view field) {
  // Both sides are checked before subtracting, and then the result is checked: 1e308 minus -1e308
  // is infinite, so the call records the field and gives 0.
  return checked(checked(plus.value_or(0), field) - checked(minus.value_or(0), field), field);
}

double CheckedAmounts::sum_of_differences(std::pair<Amount, Amount> first,
                                          std::pair<Amount, Amount> second,
                                          std::string_view field) {
  const double a = difference(first.first, first.second, field);
  const double b = difference(second.first, second.second, field);
  return checked(a + b, field);
}

double CheckedAmounts::first_whole_pair(std::initializer_list<std::pair<Amount, Amount>> pairs,
                                        std::string_view field) {
  for (const auto& [plus, minus] : pairs) {
    // With the pairs (5, absent) and (7, 3), the first pair is passed over and the result is 4.
    if (plus && minus) return difference(plus, minus, field);
  }
  return 0;
}

Status CheckedAmounts::status() const {
  if (failed_field_) return amount_overflow(*failed_field_, Overflowed::Amount);
  return ok_status();
}

std::string first_text_or_zero(const std::optional<std::string>& first,
                               const std::optional<std::string>& second) {
  // An empty text counts as present and is returned as it is.
  if (first) return *first;
  if (second) return *second;
  return "0.0";
}

}  // namespace zelan::wire
