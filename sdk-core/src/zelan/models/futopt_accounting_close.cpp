/*
 * Builds closed-position records from the inventory list. Each element is read as
 * FutOptInventoryInner. Rows without journal entries are skipped with a log line, and the rest
 * become CloseRecords whose fee and tax come from their journal entries.
 */
#include "zelan/models/futopt_accounting_close.h"

#include "base/logger.h"
#include "zelan/models/futopt_accounting_amounts.h"
#include "zelan/models/request_text.h"
#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {

// Journal codes read by close_record_of: 10 sets the transaction fee and 20 sets the tax.
constexpr std::int64_t kFeeEntry = 10;
constexpr std::int64_t kTaxEntry = 20;

}  // namespace

Result<CloseRecord> close_record_of(const FutOptInventoryInner& w) {
  CloseRecord r;
  r.date = w.date;
  r.branch_no = w.comp;
  r.account = w.sett;
  r.position_kind = w.coli;
  r.order_no = w.comm;
  r.order_type = w.ortr;
  r.market = w.mark;
  r.symbol = w.symb;
  r.expiry_date = w.exdt;
  r.strike_price = w.stpr;
  r.call_put = w.capu;
  r.buy_sell = w.losh;
  r.price = w.pric;
  r.orig_lots = w.lots;

  // The journal list sits inside cafjourns under "CAFJOURNS"; a cafjourns without that key fails
  // the same way as an absent one.
  const Json* entries = w.cafjourns ? json_at(*w.cafjourns, "/CAFJOURNS") : nullptr;
  if (entries == nullptr) return wire::missing_field("CAFJOURNS");
  auto cells = wire::read_list<FutOptInventoryCell>(*entries);
  if (!cells.ok()) return std::move(cells).error();
  wire::CheckedAmounts a;
  for (const FutOptInventoryCell& cell : *cells) {
    // A later entry with the same code overwrites the earlier one; with no such entry the field
    // stays absent.
    if (cell.jono == kFeeEntry) {
      r.transaction_fee = a.difference(cell.joco, cell.jodo, "transactionFee");
    } else if (cell.jono == kTaxEntry) {
      r.tax = a.difference(cell.joco, cell.jodo, "tax");
    }
  }
  ZELAN_RETURN_IF_ERROR(a.status());
  return r;
}

Result<std::vector<CloseRecord>> close_record_list(const Json& value) {
  if (!value.is_array()) return wire::invalid_type(value, "a sequence");
  std::vector<CloseRecord> out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto element = wire::read_wire<FutOptInventoryInner>(value[i]);
    if (!element.ok()) return std::move(element).error();
    // Skipped rows are logged with their index, so a gap in the output can be traced back to its
    // element.
    if (!element->cafjourns) {
      ZELAN_INFO(kCloseRecordLogTarget,
                 "close record {} (order {}, symbol {}, date {}) has no CAFJOURNS: passed over", i,
                 req::printed_text(element->comm), req::printed_text(element->symb),
                 req::printed_text(element->date));
      continue;
    }
    auto record = close_record_of(*element);
    if (!record.ok()) return std::move(record).error();
    out.push_back(std::move(record).value());
  }
  return out;
}

}  // namespace zelan
