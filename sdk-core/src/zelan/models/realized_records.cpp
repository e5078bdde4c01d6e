/*
 * Turns a realized-gains reply into per-trade records and folds those records into summary rows.
 * read_reply_member takes the "XBBOPACCS" member from the reply, and the nested list inside it is
 * read element by element through a private wire layout. Each element becomes a RealizedRecord
 * that keeps only its first amounts entry. summarize_realized then groups the records by stock,
 * side and order type. It keeps the quantity and profit sums in checked 64-bit arithmetic, and the
 * quantity-weighted price in a separate double until the end.
 */
#include "zelan/models/realized_records.h"

#include <optional>
#include <tuple>
#include <utility>

#include "zelan/models/checked_sum.h"
#include "zelan/models/lenient.h"
#include "zelan/models/reply_member.h"
#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {

using namespace wire;

// One entry of "XBBOPAST".
struct DetailInner {
  std::optional<std::int32_t> profit;  // "jodo10060"
  std::optional<std::int32_t> loss;    // "joco10060"
};
// Both amounts are optional, so an entry that lacks either one still reads; the missing one later
// counts as 0.
constexpr Field<DetailInner> kDetailInner[] = {
    field<&DetailInner::profit, read_opt_i32>("jodo10060"),
    field<&DetailInner::loss, read_opt_i32>("joco10060"),
};
constexpr RecordSpec<DetailInner> kDetailInnerSpec{"DetailInner", kDetailInner};
Result<DetailInner> read_detail_inner(const Json& value) {
  return read_record(value, kDetailInnerSpec);
}

// One element of the realized list, as the gateway writes it.
struct RealizedInner {
  std::string date;
  std::string comp;
  std::string sett;
  std::string symb;
  BSAction losh = BSAction::UnDefined;
  std::int32_t opsh = 0;
  double oppr = 0;
  OrderType astr = OrderType::UnDefined;
  std::vector<DetailInner> amounts;
};
using I = RealizedInner;
// comp arrives as a JSON number and is turned into the text branch_no.
constexpr Field<I> kRealizedInner[] = {
    field<&I::date, read_text>("date"),
    field<&I::comp, json_number_to_f64_string>("comp"),
    field<&I::sett, read_text>("sett"),
    field<&I::symb, read_text>("symb"),
    field<&I::losh, parse_bs_action>("losh"),
    field<&I::opsh, read_i32>("opsh"),
    field<&I::oppr, read_f64>("oppr"),
    field<&I::astr, parse_order_type>("astr"),
    field<&I::amounts, read_list<DetailInner, &read_detail_inner>>("XBBOPAST"),
};
constexpr RecordSpec<I> kRealizedInnerSpec{"RealizedInner", kRealizedInner};

// The reply: only "XBBOPACCS" is read.
struct RealizedResponse {
  // name labels the reader's errors; key is the one member that read_reply_member takes from the
  // reply.
  static constexpr std::string_view name = "RealizedResponse";
  static constexpr std::string_view key = "XBBOPACCS";
};

}  // namespace

Result<RealizedRecord> realized_record_from_value(const Json& element) {
  Result<I> read = read_record(element, kRealizedInnerSpec);
  if (!read.ok()) return std::move(read).error();
  I& inner = read.value();
  // The two trailing zeros are the profit and the loss, filled in below when amounts exist.
  RealizedRecord out{std::move(inner.date),
                     std::move(inner.comp),
                     std::move(inner.sett),
                     std::move(inner.symb),
                     inner.losh,
                     inner.opsh,
                     inner.oppr,
                     inner.astr,
                     0,
                     0};
  // Only the first entry counts; later entries are ignored, and an empty list leaves both at 0.
  if (!inner.amounts.empty()) {
    out.realized_profit = inner.amounts.front().profit.value_or(0);
    out.realized_loss = inner.amounts.front().loss.value_or(0);
  }
  return out;
}

Result<std::vector<RealizedRecord>> realized_records_from_reply(const Json& reply) {
  auto member = read_reply_member<RealizedResponse>(reply);
  if (!member.ok()) return std::move(member).error();
  // An absent or null member is an empty list, not an error.
  if (!member.value()) return std::vector<RealizedRecord>{};
  // The pointer steps into the first element of XBBOPACCS and then through XBBOPRNSS twice; a
  // missing step anywhere also gives an empty list.
  const Json* list = json_at(*member.value(), "/XBBOPACCS/0/XBBOPRNSS/XBBOPRNSS");
  if (list == nullptr) return std::vector<RealizedRecord>{};
  return collect_records<&realized_record_from_value>(*list);
}

Result<std::vector<RealizedSummary>> summarize_realized(const std::vector<RealizedRecord>& records,
                                                        const std::string& start_date,
                                                        const std::string& end_date) {
  struct Group {
    RealizedSummary row;
    // amount is the running sum of quantity x price, kept outside the row until the average is
    // taken.
    double amount = 0;
  };
  std::vector<Group> groups;
  for (const RealizedRecord& r : records) {
    auto key = std::tie(r.stock_no, r.buy_sell, r.order_type);
    Group* group = nullptr;
    // A linear search keeps the groups in order of first appearance, at a cost that grows with
    // records times groups.
    for (Group& g : groups) {
      if (std::tie(g.row.stock_no, g.row.buy_sell, g.row.order_type) == key) {
        group = &g;
        break;
      }
    }
    if (group == nullptr) {
      RealizedSummary row;
      row.start_date = start_date;
      row.end_date = end_date;
      // Branch and account come from the group's first trade; later trades are not compared on
      // them.
      row.branch_no = r.branch_no;
      row.account = r.account;
      row.stock_no = r.stock_no;
      row.buy_sell = r.buy_sell;
      row.order_type = r.order_type;
      groups.push_back(Group{std::move(row), 0});
      // The pointer is only used within this iteration, before any later push_back can move the
      // elements.
      group = &groups.back();
    }
    // Both sums are checked before either is stored, so an overflowing record fails the whole call
    // and no partial group is returned.
    const std::optional<std::int64_t> qty = checked_add(group->row.filled_qty, r.filled_qty);
    if (!qty) return reading_failure(amount_overflow("filledQty"));
    // Profit and loss are widened before subtracting; profit 500 and loss 200 add 300.
    const std::optional<std::int64_t> pnl = checked_add(
        group->row.realized_profit_and_loss,
        static_cast<std::int64_t>(r.realized_profit) - static_cast<std::int64_t>(r.realized_loss));
    if (!pnl) return reading_failure(amount_overflow("realizedProfitAndLoss"));
    group->row.filled_qty = *qty;
    group->row.realized_profit_and_loss = *pnl;
    group->amount += static_cast<double>(r.filled_qty) * r.filled_price;
  }
  std::vector<RealizedSummary> out;
  out.reserve(groups.size());
  for (Group& g : groups) {
    // Quantities 100 at 10.0 and 300 at 12.0 give an amount of 4600 over 400, an average of 11.5;
    // a zero quantity sum gives 0 instead of dividing.
    g.row.filled_avg_price =
        g.row.filled_qty == 0 ? 0.0 : g.amount / static_cast<double>(g.row.filled_qty);
    out.push_back(std::move(g.row));
  }
  return out;
}

}  // namespace zelan
