/*
 * Reads two quote fields with their own rules: a board flag that is true only for the text "3",
 * and a market type mapped from its numeric code.
 */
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
      // Unknown codes, negative ones included, read as UnDefined instead of failing.
      return MarketType::UnDefined;
  }
}

}  // namespace zelan::wire
