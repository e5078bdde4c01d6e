/*
 * Builds the body entries of a futures and options batch request. Price changes, lot changes and
 * cancellations each take their market code from change_market_code, and placement entries are
 * written without their per-order operation code.
 */
#include "zelan/models/futopt_batch_records.h"

namespace zelan {

std::string change_market_code(FutOptMarketType market_type) {
  switch (market_type) {
    case FutOptMarketType::Future:
    case FutOptMarketType::Option:
    case FutOptMarketType::FutureNight:
    case FutOptMarketType::OptionNight:
      // Only these four market types have a gateway code; any other type is sent as an empty
      // "lino".
      return std::string(to_wire(market_type));
    default:
      return std::string();
  }
}

FutOptBatchPriceEntry futopt_batch_price_entry(const FutOptModifyPrice& change) {
  return FutOptBatchPriceEntry{change_market_code(change.market_type), change.txse,
                               change.new_price, change.new_price_type};
}

FutOptBatchLotEntry futopt_batch_lot_entry(const FutOptModifyLot& change) {
  return FutOptBatchLotEntry{change_market_code(change.market_type), change.txse,
                             change.new_quantity};
}

FutOptBatchCancelEntry futopt_batch_cancel_entry(const FutOptOrderResult& order) {
  return FutOptBatchCancelEntry{change_market_code(order.market_type), order.order_no};
}

void write_batch_entries(Json& body, const std::vector<FutOptWireOrder>& entries) {
  write_numbered(body, entries);
  // Removes the numbered operation code of each written order, from 1 to the entry count; two
  // entries drop "_oxtp1" and "_oxtp2", so only the head's code remains.
  for (std::size_t i = 1; i <= entries.size(); ++i) body.erase("_oxtp" + std::to_string(i));
}

}  // namespace zelan
