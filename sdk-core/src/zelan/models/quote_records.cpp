#include "zelan/models/quote_records.h"

namespace zelan::wire {

Result<bool> read_board_flag(const Json& value) {
  auto text = read_text(value);
  if (!text.ok()) return std::move(text).error();
  return text.value() == "3";
}

Result<MarketType> read_quote_market_type(const Json& value) {
  auto code = read_i32(value);
  if (!code.ok()) return std::move(code).error();
  switch (code.value()) {
    case 0:
      return MarketType::Common;
    case 20:
      return MarketType::IntradayOdd;
    case 30:
      return MarketType::Fixing;
    default:
      return MarketType::UnDefined;
  }
}

namespace {

using Q = SymbolQuote;
constexpr Field<Q> kSymbolQuote[] = {
    field<&Q::market, read_text>("mark"),
    field<&Q::symbol, read_text>("symb"),
    field<&Q::istib_or_psb, read_board_flag>("bord"),
    field<&Q::market_type, read_quote_market_type>("lino"),
    field<&Q::status, read_opt_i32>("shar"),
    field<&Q::reference_price, read_opt_f64>("refe"),
    field<&Q::unit, read_i32>("txun"),
    field<&Q::update_time, read_text>("time"),
    field<&Q::limitup_price, read_opt_f64>("snul"),
    field<&Q::limitdown_price, read_opt_f64>("snll"),
    field<&Q::open_price, read_opt_f64>("snop"),
    field<&Q::high_price, read_opt_f64>("snhi"),
    field<&Q::low_price, read_opt_f64>("snlo"),
    field<&Q::last_price, read_opt_f64>("sndp"),
    field<&Q::total_volume, read_opt_i64>("snvo"),
    field<&Q::total_transaction, read_opt_i64>("sntn"),
    field<&Q::total_value, read_opt_i64>("sntu"),
    field<&Q::last_size, read_opt_i64>("sndv"),
    field<&Q::last_transaction, read_opt_i64>("sndt"),
    field<&Q::last_value, read_opt_i64>("sndm"),
    field<&Q::bid_price, read_opt_f64>("snbp"),
    field<&Q::bid_volume, read_opt_i64>("snbv"),
    field<&Q::ask_price, read_opt_f64>("snap"),
    field<&Q::ask_volume, read_opt_i64>("snav"),
};

}  // namespace

const RecordSpec<SymbolQuote> WireRecord<SymbolQuote>::spec{"SymbolQuote", kSymbolQuote};

}  // namespace zelan::wire
