/*
 * Converts a futures or options symbol into the gateway's form. A symbol is split into head and
 * tail by byte count, and the head is replaced through the product-code table. Futures first try
 * the futures decoder, while options always cut a fixed tail. A cut that would fall inside a
 * multi-byte UTF-8 character is refused.
 */
#include "zelan/zelan_sdk/condition/futopt_symbols.h"

#include <utility>

#include "zelan/models/futopt_symbol.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::condition {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; a cut before one would split a character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Head and tail of `symbol` with the tail's last `tail` bytes (the whole
// symbol as tail when it is not longer).
Result<std::pair<std::string, std::string>> cut_tail(std::string_view symbol, std::size_t tail) {
  // "MXFF4" with tail 2 cuts at 3, giving "MXF" and "F4". A tail at least as long as the symbol
  // cuts at 0, so the head is empty.
  const std::size_t at = symbol.size() > tail ? symbol.size() - tail : 0;
  // The bound check skips an empty symbol, where the cut point equals the size.
  if (at < symbol.size() && is_continuation_byte(symbol[at])) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, "symbol", 0};
  }
  return std::pair{std::string(symbol.substr(0, at)), std::string(symbol.substr(at))};
}

std::string joined(std::string_view head, std::string_view tail) {
  std::string out(futopt::futopt_product_code(head));
  out.append(tail);
  return out;
}

Result<std::string> future_form(std::string_view symbol) {
  // A decoded futures symbol uses its product and expiry; otherwise the fallback cuts the last 2
  // bytes.
  if (auto parts = decode_future_symbol(symbol); parts.ok()) {
    return joined(parts->product, parts->expiry);
  }
  ZELAN_ASSIGN_OR_RETURN(auto cut, cut_tail(symbol, 2));
  return joined(cut.first, cut.second);
}

Result<std::string> option_form(std::string_view symbol) {
  ZELAN_ASSIGN_OR_RETURN(auto cut, cut_tail(symbol, 7));
  return joined(cut.first, cut.second);
}

}  // namespace

Result<std::string> gateway_order_symbol(std::string_view symbol,
                                         FutOptConditionMarketType market) {
  // Only Option and OptionNight take the 7-byte options cut; every other kind is cut as futures.
  const bool option = market == FutOptConditionMarketType::Option ||
                      market == FutOptConditionMarketType::OptionNight;
  return option ? option_form(symbol) : future_form(symbol);
}

Result<std::string> gateway_condition_symbol(std::string_view symbol) {
  // Chooses by length alone, so "TXFF4" (5 bytes) is cut as futures and any symbol of 8 or more
  // bytes as options.
  return symbol.size() < 8 ? future_form(symbol) : option_form(symbol);
}

}  // namespace zelan::condition
