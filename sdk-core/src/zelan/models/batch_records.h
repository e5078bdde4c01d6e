// Stock batch records: `BatchResult`, one batch of orders as the batch list
// returns it and as the batch detail takes it back from JavaScript, and the
// body forms of a batch request.
//
// A batch request body carries its fixed keys once (`BatchHead`) and each
// entry's keys with the entry's position appended ("lino1", "txse12"): the
// entry records below are described like any request record and
// `write_numbered` renames their keys.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/lenient.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/request_order.h"
#include "zelan/models/wire_described.h"

namespace zelan {

// One batch; the same five fields on the wire and in JavaScript, all
// required in both directions.
struct BatchResult {
  std::int32_t function_type = 0;  // "_oxtp"
  std::string date;                // "date"
  std::string branch_no;           // "comp" (a number on the wire)
  std::string account;             // "sett"
  std::string batch_seq_no;        // "txse"
  bool operator==(const BatchResult&) const = default;
};

constexpr auto describe(std::type_identity<BatchResult>) {
  using R = BatchResult;
  using namespace req;
  return record<R>(
      "BatchResult", field("function_type", "_oxtp", &R::function_type),
      field("date", "date", &R::date),
      field("branch_no", "comp", &R::branch_no).read_with(wire::json_number_to_f64_string),
      field("account", "sett", &R::account), field("batch_seq_no", "txse", &R::batch_seq_no));
}

// A list of batches: a JSON array only, the first failing element's error.
Result<std::vector<BatchResult>> read_batch_results(const Json& array);

// ---------------------------------------------------------------- request bodies

// The keys a batch carries once, after the common part: its operation code
// and, for changes and cancellations, the fixed domain, sub-domain and
// session.
struct BatchHead {
  std::string oxtp;  // "_oxtp": "10" place, "15" price, "20" quantity, "30" cancel
  std::optional<std::string> domn;
  std::optional<std::string> sbdm;
  std::optional<std::string> sess;
};

constexpr auto describe(std::type_identity<BatchHead>) {
  using R = BatchHead;
  using namespace req;
  return record<R>("BatchHead", field("oxtp", "_oxtp", &R::oxtp), field("domn", "domn", &R::domn),
                   field("sbdm", "sbdm", &R::sbdm), field("sess", "sess", &R::sess));
}

// A new order in a batch. Its own operation code and date are not sent; a
// missing session goes as "0", a missing price as null.
struct BatchOrderEntry {
  MarketType market_type = MarketType::Common;
  std::string sess = "0";
  BSAction buy_sell = BSAction::Buy;
  std::string stock_no;
  PriceType price_type = PriceType::Limit;
  std::optional<std::string> price;
  std::int64_t quantity = 0;
  TimeInForce time_in_force = TimeInForce::ROD;
  OrderType order_type = OrderType::Stock;
  std::optional<std::string> user_def;
};

constexpr auto describe(std::type_identity<BatchOrderEntry>) {
  using R = BatchOrderEntry;
  using namespace req;
  return record<R>("BatchOrderEntry", field("market_type", "lino", &R::market_type),
                   field("sess", "sess", &R::sess), field("buy_sell", "losh", &R::buy_sell),
                   field("stock_no", "symb", &R::stock_no),
                   field("price_type", "txpt", &R::price_type),
                   null_field("price", "txpr", &R::price), field("quantity", "txsh", &R::quantity),
                   field("time_in_force", "txcn", &R::time_in_force),
                   field("order_type", "txtr", &R::order_type),
                   field("user_def", "clor", &R::user_def));
}

BatchOrderEntry batch_order_entry(const Order& order);

// A price change in a batch: the new price and the new price type only when
// set.
struct BatchPriceEntry {
  MarketType market_type = MarketType::Common;
  std::string txse;
  std::optional<std::string> new_price;
  std::optional<PriceType> new_price_type;
};

constexpr auto describe(std::type_identity<BatchPriceEntry>) {
  using R = BatchPriceEntry;
  using namespace req;
  return record<R>("BatchPriceEntry", field("market_type", "lino", &R::market_type),
                   field("txse", "txse", &R::txse), field("new_price", "ttra", &R::new_price),
                   field("new_price_type", "ttpt", &R::new_price_type));
}

BatchPriceEntry batch_price_entry(const ModifyPrice& change);

// A quantity change in a batch; the new quantity goes as a JSON integer.
struct BatchQuantityEntry {
  std::string txse;
  std::int64_t new_quantity = 0;
  MarketType market_type = MarketType::Common;
};

constexpr auto describe(std::type_identity<BatchQuantityEntry>) {
  using R = BatchQuantityEntry;
  using namespace req;
  return record<R>("BatchQuantityEntry", field("txse", "txse", &R::txse),
                   field("new_quantity", "ttva", &R::new_quantity),
                   field("market_type", "lino", &R::market_type));
}

BatchQuantityEntry batch_quantity_entry(const ModifyQuantity& change);

// A cancellation in a batch: the order's sequence number and market type.
struct BatchCancelEntry {
  std::string txse;
  MarketType market_type = MarketType::Common;
};

constexpr auto describe(std::type_identity<BatchCancelEntry>) {
  using R = BatchCancelEntry;
  using namespace req;
  return record<R>("BatchCancelEntry", field("txse", "txse", &R::txse),
                   field("market_type", "lino", &R::market_type));
}

BatchCancelEntry batch_cancel_entry(const OrderResult& order);

// The data of a batch request: the head's keys are written as they are, the
// entries by `write_numbered` (they only print as part of the record).
template <class Entry, class Head = BatchHead>
struct BatchBody {
  Head head;
  std::vector<Entry> entries;
};

template <class Entry, class Head>
constexpr auto describe(std::type_identity<BatchBody<Entry, Head>>) {
  using R = BatchBody<Entry, Head>;
  using namespace req;
  return record<R>("BatchBody", flatten("head", &R::head), unsent("entries", &R::entries));
}

// Writes each entry's keys into `body` with its position (from 1, decimal)
// appended.
template <req::Described Entry>
void write_numbered(Json& body, const std::vector<Entry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const Json entry = req::request_body(entries[i]);
    for (const auto& [key, value] : entry.items()) body[key + n] = value;
  }
}

// The entries of a batch body as the batch sends them: numbered. An entry
// type that sends otherwise has its own overload.
template <req::Described Entry>
void write_batch_entries(Json& body, const std::vector<Entry>& entries) {
  write_numbered(body, entries);
}

}  // namespace zelan
