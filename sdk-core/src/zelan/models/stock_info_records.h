// The records of the day-trade, stock information and margin quota query
// ("RepXBIFSINS" on "ICPXBI"): its reply holds a list of quota entries of one
// stock at "/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES", each entry tagged by
// its number "ggno". Entries numbered 3 are margin and short-sale quotas
// (`MarginQuota`); every other entry is day-trade and stock information
// (`StockInfoQuota`). The same keys mean different quantities in the two.
//
// Both records are at once the wire records and the records JavaScript sees.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_fields.h"

namespace zelan {

namespace wire {
// Any JSON value as its compact JSON text (a string keeps its quotes, an
// object its members in key order); null gives absent. Never fails.
Result<std::optional<std::string>> read_opt_text_lenient(const Json& value);
}  // namespace wire

// One day-trade and stock information entry (any "ggno" but 3).
struct StockInfoQuota {
  std::optional<std::string> stock_no;                  // "symb"
  std::string date;                                     // "ggdd"
  std::optional<std::int64_t> daytrade_orig_quota;      // "ggso"
  std::optional<std::int64_t> daytrade_tradable_quota;  // "ggsr"
  std::optional<std::int64_t> precollect_single;        // "gglo"
  std::optional<std::int64_t> precollect_accumulate;    // "gglr"
  std::optional<std::int32_t> status;                   // "ggif"
  std::optional<std::string> disposition_status;        // "ggax", the value as JSON text
  bool operator==(const StockInfoQuota&) const = default;
};

constexpr auto describe(std::type_identity<StockInfoQuota>) {
  using R = StockInfoQuota;
  using namespace req;
  return record<R>(
      "StockInfoQuota", field("stock_no", "symb", &R::stock_no), field("date", "ggdd", &R::date),
      field("daytrade_orig_quota", "ggso", &R::daytrade_orig_quota),
      field("daytrade_tradable_quota", "ggsr", &R::daytrade_tradable_quota),
      field("precollect_single", "gglo", &R::precollect_single),
      field("precollect_accumulate", "gglr", &R::precollect_accumulate),
      field("status", "ggif", &R::status),
      field("disposition_status", "ggax", &R::disposition_status)
          .read_with(&wire::read_opt_text_lenient));
}

// One margin and short-sale quota entry ("ggno" 3).
struct MarginQuota {
  std::optional<std::string> stock_no;                   // "symb"
  std::string date;                                      // "ggdd"
  std::optional<std::int64_t> shortsell_orig_quota;      // "ggso"
  std::optional<std::int64_t> shortsell_tradable_quota;  // "ggsr"
  std::optional<std::int64_t> margin_orig_quota;         // "gglo"
  std::optional<std::int64_t> margin_tradable_quota;     // "gglr"
  std::optional<std::int32_t> margin_ratio;              // "gglx"
  std::optional<std::int32_t> short_ratio;               // "ggsx"
  bool operator==(const MarginQuota&) const = default;
};

constexpr auto describe(std::type_identity<MarginQuota>) {
  using R = MarginQuota;
  using namespace req;
  return record<R>("MarginQuota", field("stock_no", "symb", &R::stock_no),
                   field("date", "ggdd", &R::date),
                   field("shortsell_orig_quota", "ggso", &R::shortsell_orig_quota),
                   field("shortsell_tradable_quota", "ggsr", &R::shortsell_tradable_quota),
                   field("margin_orig_quota", "gglo", &R::margin_orig_quota),
                   field("margin_tradable_quota", "gglr", &R::margin_tradable_quota),
                   field("margin_ratio", "gglx", &R::margin_ratio),
                   field("short_ratio", "ggsx", &R::short_ratio));
}

// The entries of a status-checked reply of the kind each reader takes, in
// list order. Nothing at the list's place: EmptyTargetResponseError
// ("查無資料"). A list that is not an array, an entry that is not an object
// or has no integer "ggno", and an entry of the reader's kind that does not
// read: OtherError with the reader's text (entries read before it are
// dropped). Entries of the other kind are skipped unread.
Result<std::vector<StockInfoQuota>> stock_info_quotas_from_reply(const Json& reply);
Result<std::vector<MarginQuota>> margin_quotas_from_reply(const Json& reply);

// The day-trade and stock information of a reply: the only entry, or the
// first two merged field by field (the first's value where it has one, else
// the second's; the date and the stock number always the first's); later
// entries are ignored. No entry: EmptyDataError ("無資料"). Failures as
// stock_info_quotas_from_reply.
Result<StockInfoQuota> stock_info_quota_from_reply(const Json& reply);

// The margin quota of a reply: its first "ggno" 3 entry. None:
// EmptyDataError ("無資料"). Failures as margin_quotas_from_reply.
Result<MarginQuota> margin_quota_from_reply(const Json& reply);

}  // namespace zelan
