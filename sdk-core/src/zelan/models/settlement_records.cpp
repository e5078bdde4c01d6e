/*
 * Reads the settlement reply. settlements_from_reply finds the "XBBOPACCS" member, reads the
 * account from "ptid" and "comp", and passes each element of the inner "XBBOPACCS" list to
 * settlement_detail_from_value through collect_records. Each day is read in two passes. First it
 * is read as SettlementHidden, which keeps its "XBBOPLDRS" as raw JSON. Only when that value is
 * present and not null is it decoded through Wrapper into SettlementValue rows. The first row
 * fills the detail in with_values, which computes the four totals with checked arithmetic and
 * turns an overflow into a reader error.
 */
#include "zelan/models/settlement_records.h"

#include <utility>

#include "zelan/models/checked_sum.h"
#include "zelan/models/reply_member.h"
#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {

using namespace wire;

// The settlement values of a day, as the gateway writes them.
struct SettlementValue {
  std::string setd;
  // An absent amount stays absent in the detail but counts as 0 in the totals.
  std::optional<std::int64_t> cror1;
  std::optional<std::int64_t> crtx10;
  std::optional<std::int64_t> cror1000;
  std::optional<std::int64_t> crtx20;
  std::optional<std::int64_t> dbor1;
  std::optional<std::int64_t> crmx10;
  std::optional<std::int64_t> dbor1000;
  std::optional<std::int64_t> crmx20;
  std::optional<std::string> curr;
};
using V = SettlementValue;
constexpr Field<V> kSettlementValue[] = {
    field<&V::setd, read_text>("setd"),        field<&V::cror1, read_opt_i64>("cror1"),
    field<&V::crtx10, read_opt_i64>("crtx10"), field<&V::cror1000, read_opt_i64>("cror1000"),
    field<&V::crtx20, read_opt_i64>("crtx20"), field<&V::dbor1, read_opt_i64>("dbor1"),
    field<&V::crmx10, read_opt_i64>("crmx10"), field<&V::dbor1000, read_opt_i64>("dbor1000"),
    field<&V::crmx20, read_opt_i64>("crmx20"), field<&V::curr, read_opt_text>("curr"),
};
constexpr RecordSpec<V> kSettlementValueSpec{"SettlementValue", kSettlementValue};
// This is a named function so that read_list can take it as a template argument in kWrapper.
Result<V> read_settlement_value(const Json& value) {
  return read_record(value, kSettlementValueSpec);
}

// The one-member holder of a day's values.
struct Wrapper {
  std::optional<std::vector<V>> values;
};
// The rows sit under a second "XBBOPLDRS" inside the day's own "XBBOPLDRS" member.
constexpr Field<Wrapper> kWrapper[] = {
    field<&Wrapper::values, read_opt<&read_list<V, &read_settlement_value>>>("XBBOPLDRS"),
};
constexpr RecordSpec<Wrapper> kWrapperSpec{"Wrapper", kWrapper};

// One day of the list.
struct SettlementHidden {
  std::string date;
  std::optional<Json> values;
};
// The values stay raw at this stage, so a null member never reaches the Wrapper reader and gives a
// date-only detail.
constexpr Field<SettlementHidden> kSettlementHidden[] = {
    field<&SettlementHidden::date, read_text>("date"),
    field<&SettlementHidden::values, read_opt_raw>("XBBOPLDRS", Presence::Defaulted),
};
constexpr RecordSpec<SettlementHidden> kSettlementHiddenSpec{"SettlementHidden", kSettlementHidden};

// The reply: only "XBBOPACCS" is read.
struct SettlementResponse {
  // read_reply_member uses these two names: the record name for messages and the key of the reply
  // member it reads.
  static constexpr std::string_view name = "SettlementResponse";
  static constexpr std::string_view key = "XBBOPACCS";
};

std::int64_t or_zero(const std::optional<std::int64_t>& v) { return v.value_or(0); }

// An empty sum means the checked arithmetic overflowed. The field name goes into the error text,
// e.g. "totalFee".
Result<std::int64_t> total(std::optional<std::int64_t> sum, std::string_view field) {
  if (!sum) return amount_overflow(field);
  return *sum;
}

Result<SettlementDetail> with_values(std::string date, const V& v) {
  SettlementDetail d;
  d.date = std::move(date);
  d.settlement_date = v.setd;
  d.buy_value = v.cror1;
  d.buy_fee = v.crtx10;
  // The buy settlement is stored negated, e.g. cror1000 500 gives -500; when cror1000 is absent,
  // buy_settlement stays absent.
  if (v.cror1000) {
    ZELAN_ASSIGN_OR_RETURN(d.buy_settlement, total(checked_sub(0, *v.cror1000), "buySettlement"));
  }
  d.buy_tax = v.crtx20;
  d.sell_value = v.dbor1;
  d.sell_fee = v.crmx10;
  d.sell_settlement = v.dbor1000;
  d.sell_tax = v.crmx20;
  // For example, cror1 absent and dbor1 1200 give total_bs_value 1200.
  ZELAN_ASSIGN_OR_RETURN(d.total_bs_value,
                         total(checked_add(or_zero(v.cror1), or_zero(v.dbor1)), "totalBsValue"));
  ZELAN_ASSIGN_OR_RETURN(d.total_fee,
                         total(checked_add(or_zero(v.crtx10), or_zero(v.crmx10)), "totalFee"));
  ZELAN_ASSIGN_OR_RETURN(d.total_tax,
                         total(checked_add(or_zero(v.crtx20), or_zero(v.crmx20)), "totalTax"));
  // For example, dbor1000 800 and cror1000 500 give 300. With both absent the total is 0, not
  // absent.
  ZELAN_ASSIGN_OR_RETURN(
      d.total_settlement_amount,
      total(checked_sub(or_zero(v.dbor1000), or_zero(v.cror1000)), "totalSettlementAmount"));
  d.currency = v.curr;
  return d;
}

}  // namespace

Result<SettlementDetail> settlement_detail_from_value(const Json& day) {
  Result<SettlementHidden> hidden = read_record(day, kSettlementHiddenSpec);
  if (!hidden.ok()) return std::move(hidden).error();
  SettlementHidden& h = hidden.value();
  // A values member that is present but does not read as Wrapper fails the whole day rather than
  // falling back to a date-only detail.
  if (h.values && !h.values->is_null()) {
    Result<Wrapper> wrapper = read_record(*h.values, kWrapperSpec);
    if (!wrapper.ok()) return std::move(wrapper).error();
    const std::optional<std::vector<V>>& values = wrapper.value().values;
    // Only the first row is used; any later rows are ignored.
    if (values && !values->empty()) return with_values(std::move(h.date), values->front());
  }
  // When values are absent, null, or an empty list, only the date is filled in.
  SettlementDetail d;
  d.date = std::move(h.date);
  return d;
}

Result<SettlementResult> settlements_from_reply(const Json& reply) {
  auto member = read_reply_member<SettlementResponse>(reply);
  if (!member.ok()) return Error::message(error_text(member.error()));
  // A missing or null "XBBOPACCS" is reported as an empty target, not as a parse error.
  if (!member.value()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  const Json& accounts = *member.value();
  // Each of the three members is looked up independently; if any one is missing, the result is
  // EmptyTargetResponseError before any of them is read.
  const Json* ptid = json_at(accounts, "/ptid");
  const Json* comp = json_at(accounts, "/comp");
  const Json* list = json_at(accounts, "/XBBOPACCS");
  if (ptid == nullptr || comp == nullptr || list == nullptr) {
    return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  }
  SettlementResult out;
  Result<std::string> account = read_text(*ptid);
  if (!account.ok()) return reading_failure(account.error());
  Result<std::int64_t> branch = read_i64(*comp);
  if (!branch.ok()) return reading_failure(branch.error());
  // The branch is read as an integer and rewritten in decimal, e.g. comp 6460 gives "6460".
  out.account = SettlementAccount{std::to_string(branch.value()), std::move(account).value()};
  // The details keep the list's order, and a day that fails to read ends the whole result with an
  // error.
  ZELAN_ASSIGN_OR_RETURN(out.details, collect_records<&settlement_detail_from_value>(*list));
  return out;
}

}  // namespace zelan
