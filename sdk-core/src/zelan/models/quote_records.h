// The stock quote record: at once the gateway's wire record (under
// "NFSLISTS") and the record JavaScript sees.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zelan/models/enums.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

struct SymbolQuote {
  std::string market;                          // "mark"
  std::string symbol;                          // "symb"
  bool istib_or_psb = false;                   // "bord": true exactly for the text "3"
  MarketType market_type = MarketType::UnDefined;  // "lino": 0, 20, 30; else UnDefined
  std::optional<std::int32_t> status;          // "shar"
  std::optional<double> reference_price;       // "refe"
  std::int32_t unit = 0;                       // "txun"
  std::string update_time;                     // "time"
  std::optional<double> limitup_price;         // "snul"
  std::optional<double> limitdown_price;       // "snll"
  std::optional<double> open_price;            // "snop"
  std::optional<double> high_price;            // "snhi"
  std::optional<double> low_price;             // "snlo"
  std::optional<double> last_price;            // "sndp"
  std::optional<std::int64_t> total_volume;    // "snvo"
  std::optional<std::int64_t> total_transaction;  // "sntn"
  std::optional<std::int64_t> total_value;     // "sntu"
  std::optional<std::int64_t> last_size;       // "sndv"
  std::optional<std::int64_t> last_transaction;  // "sndt"
  std::optional<std::int64_t> last_value;      // "sndm"
  std::optional<double> bid_price;             // "snbp"
  std::optional<std::int64_t> bid_volume;      // "snbv"
  std::optional<double> ask_price;             // "snap"
  std::optional<std::int64_t> ask_volume;      // "snav"
  bool operator==(const SymbolQuote&) const = default;
};

namespace wire {
template <>
struct WireRecord<SymbolQuote> {
  static const RecordSpec<SymbolQuote> spec;
};

// "bord": a JSON string; true exactly when it is "3".
Result<bool> read_board_flag(const Json& value);
// "lino" of a quote: a 32-bit integer; 0 Common, 20 IntradayOdd, 30 Fixing,
// any other UnDefined (no log line).
Result<MarketType> read_quote_market_type(const Json& value);
}  // namespace wire

}  // namespace zelan
