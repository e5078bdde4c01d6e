/*
 * Finds the trading date. trading_date checks the account against the stock information operation,
 * sends the information request for one symbol and hands the reply to information_date_from_reply.
 * That reader walks the gauge list in order and reads each element in two steps: first its group
 * number, then its date text, but only for elements outside the skipped group. It returns the
 * first date it finds. Every reader failure along the way goes through other and becomes
 * OtherError.
 */
#include "zelan/zelan_sdk/accounting/trading_date.h"

#include "zelan/models/request_query.h"
#include "zelan/models/wire_reader.h"
#include "zelan/zelan_sdk/accounting/account_query.h"

namespace zelan::accounting {
namespace {

constexpr OperationSpec kStockInfo{"daytrade_and_stock_info", methods::kMarginLoanQuota,
                                   AccountKind::Stock,        std::nullopt,
                                   CommonPart::Stock,         std::nullopt};
// Elements in this group are passed over without their date ever being read.
constexpr std::int64_t kSkippedGroup = 3;

// Read apart from InfoDate, so a skipped element never needs a valid date field.
struct InfoHead {
  std::int64_t ggno = 0;
};
constexpr wire::Field<InfoHead> kInfoHead[] = {
    wire::field<&InfoHead::ggno, wire::read_i64>("ggno")};
constexpr wire::RecordSpec<InfoHead> kInfoHeadSpec{"StockInfoQuota", kInfoHead};

struct InfoDate {
  std::string ggdd;
};
constexpr wire::Field<InfoDate> kInfoDate[] = {
    wire::field<&InfoDate::ggdd, wire::read_text>("ggdd")};
constexpr wire::RecordSpec<InfoDate> kInfoDateSpec{"StockInfoQuota", kInfoDate};

Error other(const Error& reader_error) {
  return wire::reading_failure(reader_error, SdkError::Kind::OtherError);
}

}  // namespace

Result<std::string> information_date_from_reply(const Json& reply) {
  const Json* list = json_at(reply, "/XBIFSINSS/XBIFSINSS/0/XPIGAUGES/XPIGAUGES");
  if (list == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  if (!list->is_array()) return other(wire::invalid_type(*list, "a sequence"));
  for (const Json& element : *list) {
    if (!element.is_object()) return other(wire::invalid_type(element, "struct StockInfoQuota"));
    Result<InfoHead> head = wire::read_record(element, kInfoHeadSpec);
    if (!head.ok()) return other(head.error());
    // Example: if the first element has ggno 3 and the second has ggno 1, the result is the second
    // element's ggdd, and the first element's ggdd is never read.
    if (head.value().ggno == kSkippedGroup) continue;
    Result<InfoDate> date = wire::read_record(element, kInfoDateSpec);
    if (!date.ok()) return other(date.error());
    return std::move(date).value().ggdd;
  }
  return SdkError::of(SdkError::Kind::EmptyDataError);
}

Result<std::string> trading_date(SdkClient& client, const Account& account,
                                 const std::string& symbol) {
  // A failed check returns here, before anything is logged or sent.
  ZELAN_RETURN_IF_ERROR(check_operation(client, kStockInfo, account));
  ZELAN_DEBUG("sdk_core::zelan::zelan_sdk::stock::stock_info", "[daytrade_and_stock_info]");
  // The account was checked above; account_call checks it again at no cost.
  Result<Json> reply = account_call(client, kStockInfo, account, MarginLoanQuota{"0", symbol, "2"});
  if (!reply.ok()) return std::move(reply).error();
  return information_date_from_reply(reply.value());
}

}  // namespace zelan::accounting
