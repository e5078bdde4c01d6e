// The records of the cash reservation, share reservation and share transfer
// requests ("VetXBFTXORD" and "LetXBFTXORD" on "ICPXBF"), whose replies
// carry them under "/XBFTXORDS". Each is at once the wire record and the
// record JavaScript sees, its properties in field order.
//
// Reading rules they share: keys matched exactly, unknown keys ignored;
// a field marked `may_be_missing()` keeps its default (the empty text, 0,
// `Unsupported`) when its key is absent, while null there fails as for a
// required field; "comp" is a JSON number given as its shortest decimal text
// (a string there fails); amounts and quantities are JSON integers within
// the signed 64-bit range, statuses within the signed 32-bit range.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/lenient.h"
#include "zelan/models/reply_reading.h"
#include "zelan/models/request_fields.h"

namespace zelan {

namespace wire {
// "mark": the string "TAIEX", "TAISDAQ" or "TAIEMG" gives its market, any
// other string `Unsupported`; an object of one member whose value is null is
// read by its key alike. Anything else fails ("invalid type: {found},
// expected string or map"; "invalid value: map, expected map with a single
// key" for an object of another size).
Result<Market> read_market_name(const Json& value);
}  // namespace wire

// A cash reservation as the gateway records it.
struct ReserveCashRecord {
  std::string seq_no;      // "txse"
  std::string date;        // "txdt"
  std::string time;        // "txtm"
  std::string branch_no;   // "comp", a JSON number
  std::string account;     // "sett"
  std::string currency;    // "symb"
  std::int64_t amount = 0;  // "txsh"
  std::int32_t status = 0;  // "txst"
  bool operator==(const ReserveCashRecord&) const = default;
};

constexpr auto describe(std::type_identity<ReserveCashRecord>) {
  using R = ReserveCashRecord;
  using namespace req;
  return record<R>("ReserveCashRecord", field("seq_no", "txse", &R::seq_no).may_be_missing(),
                   field("date", "txdt", &R::date).may_be_missing(),
                   field("time", "txtm", &R::time).may_be_missing(),
                   field("branch_no", "comp", &R::branch_no)
                       .read_with(&wire::json_number_to_f64_string),
                   field("account", "sett", &R::account),
                   field("currency", "symb", &R::currency).may_be_missing(),
                   field("amount", "txsh", &R::amount).may_be_missing(),
                   field("status", "txst", &R::status).may_be_missing());
}

// The cash reservation totals of an account.
struct ReserveCashSummary {
  std::string branch_no;             // "comp", a JSON number
  std::string account;               // "sett"
  std::string currency;              // "symb"
  std::int64_t reserved_amount = 0;  // "txsh"
  std::int64_t returned_amount = 0;  // "txks"
  std::int64_t ordered_amount = 0;   // "txxs"
  bool operator==(const ReserveCashSummary&) const = default;
};

constexpr auto describe(std::type_identity<ReserveCashSummary>) {
  using R = ReserveCashSummary;
  using namespace req;
  return record<R>("ReserveCashSummary",
                   field("branch_no", "comp", &R::branch_no)
                       .read_with(&wire::json_number_to_f64_string),
                   field("account", "sett", &R::account),
                   field("currency", "symb", &R::currency).may_be_missing(),
                   field("reserved_amount", "txsh", &R::reserved_amount).may_be_missing(),
                   field("returned_amount", "txks", &R::returned_amount).may_be_missing(),
                   field("ordered_amount", "txxs", &R::ordered_amount).may_be_missing());
}

// A share reservation as the gateway records it.
struct ReserveStockRecord {
  std::string seq_no;              // "txse"
  std::string stock_no;            // "symb"
  std::int64_t reserved_share = 0;  // "txsh", shares
  bool operator==(const ReserveStockRecord&) const = default;
};

constexpr auto describe(std::type_identity<ReserveStockRecord>) {
  using R = ReserveStockRecord;
  using namespace req;
  return record<R>("ReserveStockRecord", field("seq_no", "txse", &R::seq_no).may_be_missing(),
                   field("stock_no", "symb", &R::stock_no),
                   field("reserved_share", "txsh", &R::reserved_share).may_be_missing());
}

// One reserved stock of an account.
struct ReserveStockItem {
  std::string stock_no;                   // "symb"
  Market market = Market::Unsupported;    // "mark"
  std::int64_t reserved_share = 0;        // "txsh", shares
  bool operator==(const ReserveStockItem&) const = default;
};

constexpr auto describe(std::type_identity<ReserveStockItem>) {
  using R = ReserveStockItem;
  using namespace req;
  return record<R>(
      "ReserveStockItem", field("stock_no", "symb", &R::stock_no),
      field("market", "mark", &R::market).read_with(&wire::read_market_name).may_be_missing(),
      field("reserved_share", "txsh", &R::reserved_share).may_be_missing());
}

// One stock of an account that can be transferred.
struct TransferInventoryItem {
  std::string stock_no;                  // "symb"
  Market market = Market::Unsupported;   // "mark"
  std::int64_t available_share = 0;      // "txsh", shares
  bool operator==(const TransferInventoryItem&) const = default;
};

constexpr auto describe(std::type_identity<TransferInventoryItem>) {
  using R = TransferInventoryItem;
  using namespace req;
  return record<R>(
      "TransferInventoryItem", field("stock_no", "symb", &R::stock_no),
      field("market", "mark", &R::market).read_with(&wire::read_market_name).may_be_missing(),
      field("available_share", "txsh", &R::available_share).may_be_missing());
}

// One share transfer.
struct TransferRecord {
  std::string seq_no;            // "txse"
  std::string date;              // "txdt"
  std::string time;              // "txtm"
  std::string stock_no;          // "symb"
  std::int64_t quantity = 0;     // "txsh", shares
  std::string target_branch_no;  // "op_b"
  std::string target_account;    // "op_a"
  std::int32_t status = 0;       // "txst"
  bool operator==(const TransferRecord&) const = default;
};

constexpr auto describe(std::type_identity<TransferRecord>) {
  using R = TransferRecord;
  using namespace req;
  return record<R>("TransferRecord", field("seq_no", "txse", &R::seq_no).may_be_missing(),
                   field("date", "txdt", &R::date).may_be_missing(),
                   field("time", "txtm", &R::time).may_be_missing(),
                   field("stock_no", "symb", &R::stock_no),
                   field("quantity", "txsh", &R::quantity).may_be_missing(),
                   field("target_branch_no", "op_b", &R::target_branch_no).may_be_missing(),
                   field("target_account", "op_a", &R::target_account).may_be_missing(),
                   field("status", "txst", &R::status).may_be_missing());
}

// The records of a status-checked list reply, in reply order: none (an
// empty list) when "/XBFTXORDS" is absent or not an object, or its own
// "XBFTXORDS" is absent or null; that member as one record when it is an
// object, as one record per element when it is an array. A member that is
// a text, a number or a boolean, and the first record that does not read,
// fail the whole reply with ResponseParseError carrying the reader's text.
template <class R>
Result<std::vector<R>> read_xbf_records(const Json& member);  // the member, read as above
template <class R>
inline constexpr ReplyReading<std::vector<R>> kXbfRecords{"/XBFTXORDS/XBFTXORDS",
                                                          &read_xbf_records<R>, &no_records<R>};
template <class R>
Result<std::vector<R>> xbf_records_from_reply(const Json& reply) {
  return read_answer(reply, kXbfRecords<R>);
}

extern template Result<std::vector<ReserveStockItem>> read_xbf_records(const Json&);
extern template Result<std::vector<TransferRecord>> read_xbf_records(const Json&);
extern template Result<std::vector<TransferInventoryItem>> read_xbf_records(const Json&);

}  // namespace zelan
