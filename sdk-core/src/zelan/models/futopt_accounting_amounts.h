// The arithmetic of the futures and options account views: the gateway
// reports a figure as separate amounts (a "debit" and a "credit" side, or
// two sides of a journal entry), and a public field is their difference, a
// sum of two differences, or one side alone.
//
// Every result is checked: one that is not a finite number (two amounts
// whose difference or sum leaves the range of a double, or an amount that
// is itself not finite) is a reading failure "amount overflow in `{field}`"
// naming the JavaScript property, never a wrapped or infinite value.
//
// Thread rules: plain values; any thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/result.h"

namespace zelan::wire {

// A gateway amount; an absent one counts as 0.
using Amount = std::optional<double>;

// Collects the figures of one record: each call gives its checked result
// (0 after a failure) and the first failure is kept for `status`.
class CheckedAmounts {
 public:
  // The amount alone (0 when absent).
  double amount(Amount value, std::string_view field);
  // `plus` − `minus`.
  double difference(Amount plus, Amount minus, std::string_view field);
  // (`a` − `b`) + (`c` − `d`): each difference checked, then their sum.
  double sum_of_differences(std::pair<Amount, Amount> first, std::pair<Amount, Amount> second,
                            std::string_view field);
  // The difference of the first pair whose two amounts are both present; a
  // pair with one side absent is passed over whole; 0 when none is whole.
  double first_whole_pair(std::initializer_list<std::pair<Amount, Amount>> pairs,
                          std::string_view field);

  // The first overflow, if any.
  Status status() const;

 private:
  double checked(double value, std::string_view field);
  std::optional<std::string> failed_field_;
};

// The market price text of a position: the first text present (an empty
// one included), else "0.0".
std::string first_text_or_zero(const std::optional<std::string>& first,
                               const std::optional<std::string>& second);

}  // namespace zelan::wire
