/*
 * Reads the quota entries of one stock from a fixed list path. gauges_from_reply first reads only
 * each entry's "ggno" through GaugeHead. It skips entries of the other kind, then reads the kept
 * entries in full with read_described. Every failure becomes OtherError. The singular readers take
 * the first entry; the stock-information reader also fills the first entry's missing values from
 * the second.
 */
#include "zelan/models/stock_info_records.h"

#include <string_view>
#include <utility>

#include "base/no_destructor.h"
#include "zelan/models/wire_described.h"

namespace zelan {

namespace wire {
Result<std::optional<std::string>> read_opt_text_lenient(const Json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  // dump gives compact JSON text, so a string value keeps its quotes, e.g. "A" gives "\"A\"".
  return std::optional<std::string>{value.dump()};
}
}  // namespace wire

namespace {

constexpr std::string_view kGaugeList = "/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES";
constexpr std::int64_t kMarginGroup = 3;

struct GaugeHead {
  std::int64_t ggno = 0;
};
constexpr wire::Field<GaugeHead> kGaugeHead[] = {
    wire::field<&GaugeHead::ggno, wire::read_i64>("ggno")};

Error other(const Error& reader_error) {
  return wire::reading_failure(reader_error, SdkError::Kind::OtherError);
}

// The entries whose "ggno" is (`margin`) or is not (otherwise) 3, read as R.
template <class R>
Result<std::vector<R>> gauges_from_reply(const Json& reply, bool margin) {
  constexpr std::string_view name = req::description<R>().name;
  // These statics are built once for each record type R. expected gives error text such as "struct
  // StockInfoQuota" for an entry that is not an object.
  static const NoDestructor<std::string> expected("struct " + std::string(name));
  // The head spec carries R's name, so a bad "ggno" error names the record being read.
  static const wire::RecordSpec<GaugeHead> head_spec{name, kGaugeHead};
  const Json* list = json_at(reply, kGaugeList);
  if (list == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  if (!list->is_array()) return other(wire::invalid_type(*list, "a sequence"));
  std::vector<R> out;
  for (const Json& entry : *list) {
    if (!entry.is_object()) return other(wire::invalid_type(entry, expected.get()));
    Result<GaugeHead> head = wire::read_record(entry, head_spec);
    if (!head.ok()) return other(head.error());
    // For example, with margin true an entry with ggno 3 is kept and one with ggno 1 is skipped
    // unread, so a malformed entry of the other kind causes no failure.
    if ((head.value().ggno == kMarginGroup) != margin) continue;
    Result<R> record = wire::read_described<R>(entry);
    if (!record.ok()) return other(record.error());
    out.push_back(std::move(record).value());
  }
  return out;
}

template <class T>
void take_missing(std::optional<T>& into, const std::optional<T>& from) {
  // A present value, even 0, is never replaced.
  if (!into) into = from;
}

}  // namespace

Result<std::vector<StockInfoQuota>> stock_info_quotas_from_reply(const Json& reply) {
  return gauges_from_reply<StockInfoQuota>(reply, false);
}

Result<std::vector<MarginQuota>> margin_quotas_from_reply(const Json& reply) {
  return gauges_from_reply<MarginQuota>(reply, true);
}

Result<StockInfoQuota> stock_info_quota_from_reply(const Json& reply) {
  ZELAN_ASSIGN_OR_RETURN(std::vector<StockInfoQuota> entries,
                         stock_info_quotas_from_reply(reply));
  if (entries.empty()) return SdkError::of(SdkError::Kind::EmptyDataError);
  // Only the front entry is moved out, so entries[1] stays intact for the merge.
  StockInfoQuota merged = std::move(entries.front());
  // A third or later entry is never consulted.
  if (entries.size() >= 2) {
    const StockInfoQuota& second = entries[1];
    take_missing(merged.daytrade_orig_quota, second.daytrade_orig_quota);
    take_missing(merged.daytrade_tradable_quota, second.daytrade_tradable_quota);
    take_missing(merged.precollect_single, second.precollect_single);
    take_missing(merged.precollect_accumulate, second.precollect_accumulate);
    take_missing(merged.status, second.status);
    take_missing(merged.disposition_status, second.disposition_status);
  }
  return merged;
}

Result<MarginQuota> margin_quota_from_reply(const Json& reply) {
  ZELAN_ASSIGN_OR_RETURN(std::vector<MarginQuota> entries, margin_quotas_from_reply(reply));
  if (entries.empty()) return SdkError::of(SdkError::Kind::EmptyDataError);
  // Later margin entries are ignored.
  return std::move(entries.front());
}

}  // namespace zelan
