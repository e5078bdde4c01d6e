// The body forms of a futures and options batch request ("BatXBFTXOrd"):
// the keys a batch carries once (`FutOptBatchHead`) and one record per kind
// of entry, whose keys `write_numbered` (batch_records.h) writes with the
// entry's position appended ("lino1", "txse12").
//
// A placement batch's entries are the decoded wire orders themselves
// (request_order.h), without their own operation code.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zelan/models/batch_records.h"
#include "zelan/models/enums.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/request_order.h"

namespace zelan {

// The operation code ("10" place, "15" price, "20" lots, "30" cancel) and,
// for changes and cancellations, the date the batch is made.
struct FutOptBatchHead {
  std::string oxtp;
  std::optional<std::string> date;
};

constexpr auto describe(std::type_identity<FutOptBatchHead>) {
  using R = FutOptBatchHead;
  using namespace req;
  return record<R>("FutOptBatchHead", field("oxtp", "_oxtp", &R::oxtp),
                   field("date", "date", &R::date));
}

// The market code of a change or a cancellation: "1", "2", "31", "32"; the
// empty text for a market type the gateway has no code for.
std::string change_market_code(FutOptMarketType market_type);

// A price change: the new price and the new price type only when set.
struct FutOptBatchPriceEntry {
  std::string market;  // change_market_code
  std::string txse;
  std::optional<std::string> new_price;
  std::optional<FutOptPriceType> new_price_type;
};

constexpr auto describe(std::type_identity<FutOptBatchPriceEntry>) {
  using R = FutOptBatchPriceEntry;
  using namespace req;
  return record<R>("FutOptBatchPriceEntry", field("market", "lino", &R::market),
                   field("txse", "txse", &R::txse), field("new_price", "ttra", &R::new_price),
                   field("new_price_type", "ttpt", &R::new_price_type));
}

FutOptBatchPriceEntry futopt_batch_price_entry(const FutOptModifyPrice& change);

// A lot change; the new lot goes as a JSON integer.
struct FutOptBatchLotEntry {
  std::string market;
  std::string txse;
  std::int64_t new_lot = 0;
};

constexpr auto describe(std::type_identity<FutOptBatchLotEntry>) {
  using R = FutOptBatchLotEntry;
  using namespace req;
  return record<R>("FutOptBatchLotEntry", field("market", "lino", &R::market),
                   field("txse", "txse", &R::txse), field("new_lot", "ttva", &R::new_lot));
}

FutOptBatchLotEntry futopt_batch_lot_entry(const FutOptModifyLot& change);

// A cancellation: the order's market and order number (null when it has none).
struct FutOptBatchCancelEntry {
  std::string market;
  std::optional<std::string> order_no;
};

constexpr auto describe(std::type_identity<FutOptBatchCancelEntry>) {
  using R = FutOptBatchCancelEntry;
  using namespace req;
  return record<R>("FutOptBatchCancelEntry", field("market", "lino", &R::market),
                   null_field("order_no", "comm", &R::order_no));
}

FutOptBatchCancelEntry futopt_batch_cancel_entry(const FutOptOrderResult& order);

// The data of a futures and options batch request.
template <class Entry>
using FutOptBatchBody = BatchBody<Entry, FutOptBatchHead>;

// The entries of a placement batch: numbered, without each wire order's own
// operation code (the batch carries one, in its head).
void write_batch_entries(Json& body, const std::vector<FutOptWireOrder>& entries);

}  // namespace zelan
