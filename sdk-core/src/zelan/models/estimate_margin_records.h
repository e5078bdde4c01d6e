// The estimated margin of a futures and options order: the wire record
// `EstimateMarginInner` at "/XBFTXACC" of an estimate-margin reply and the
// record `EstimateMarginResult` that JavaScript sees.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// The record at "/XBFTXACC"; 4 fields in this order (also the array form's).
struct EstimateMarginInner {
  std::string date;
  std::string curr;
  std::optional<double> joco500;
  std::optional<double> jodo500;
  bool operator==(const EstimateMarginInner&) const = default;
};

constexpr auto describe(std::type_identity<EstimateMarginInner>) {
  using R = EstimateMarginInner;
  using namespace req;
  return record<R>("EstimateMarginInner", key_field("date", &R::date),
                   key_field("curr", &R::curr), key_field("joco500", &R::joco500),
                   key_field("jodo500", &R::jodo500));
}

// What JavaScript receives: {date, currency, estimateMargin}.
struct EstimateMarginResult {
  std::string date;
  std::string currency;
  double estimate_margin = 0;  // joco500 − jodo500, an absent amount counting as 0
  bool operator==(const EstimateMarginResult&) const = default;
};

constexpr auto describe(std::type_identity<EstimateMarginResult>) {
  using R = EstimateMarginResult;
  using namespace req;
  return record<R>("EstimateMarginResult", shown("date", &R::date),
                   shown("currency", &R::currency),
                   shown("estimate_margin", &R::estimate_margin));
}

// The result of one "/XBFTXACC" value: the reader's error when it does not
// read as EstimateMarginInner, or "amount overflow in `estimateMargin`" when
// the difference leaves the range of a double (an amount too large to be a
// margin is a reply that cannot be read, never an infinite figure).
Result<EstimateMarginResult> estimate_margin_from_value(const Json& value);

}  // namespace zelan
