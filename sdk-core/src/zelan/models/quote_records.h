// The stock quote record: at once the gateway's wire record (under
// "NFSLISTS", and each element of the snapshot list) and the record
// JavaScript sees, its properties in field order; an absent optional value
// leaves its property out.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_described.h"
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
// "bord": a JSON string; true exactly when it is "3".
Result<bool> read_board_flag(const Json& value);
// "lino" of a quote: a 32-bit integer; 0 Common, 20 IntradayOdd, 30 Fixing,
// any other UnDefined (no log line).
Result<MarketType> read_quote_market_type(const Json& value);
}  // namespace wire

constexpr auto describe(std::type_identity<SymbolQuote>) {
  using R = SymbolQuote;
  using namespace req;
  return record<R>(
      "SymbolQuote", field("market", "mark", &R::market), field("symbol", "symb", &R::symbol),
      field("istib_or_psb", "bord", &R::istib_or_psb).read_with(&wire::read_board_flag),
      field("market_type", "lino", &R::market_type).read_with(&wire::read_quote_market_type),
      field("status", "shar", &R::status), field("reference_price", "refe", &R::reference_price),
      field("unit", "txun", &R::unit), field("update_time", "time", &R::update_time),
      field("limitup_price", "snul", &R::limitup_price),
      field("limitdown_price", "snll", &R::limitdown_price),
      field("open_price", "snop", &R::open_price), field("high_price", "snhi", &R::high_price),
      field("low_price", "snlo", &R::low_price), field("last_price", "sndp", &R::last_price),
      field("total_volume", "snvo", &R::total_volume),
      field("total_transaction", "sntn", &R::total_transaction),
      field("total_value", "sntu", &R::total_value), field("last_size", "sndv", &R::last_size),
      field("last_transaction", "sndt", &R::last_transaction),
      field("last_value", "sndm", &R::last_value), field("bid_price", "snbp", &R::bid_price),
      field("bid_volume", "snbv", &R::bid_volume), field("ask_price", "snap", &R::ask_price),
      field("ask_volume", "snav", &R::ask_volume));
}

namespace wire {
template <>
struct WireRecord<SymbolQuote> {
  static inline const RecordSpec<SymbolQuote>& spec = described_spec<SymbolQuote>();
};
}  // namespace wire

}  // namespace zelan
