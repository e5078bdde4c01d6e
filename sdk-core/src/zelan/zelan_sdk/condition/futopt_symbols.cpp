#include "zelan/zelan_sdk/condition/futopt_symbols.h"

#include <array>
#include <utility>

#include "zelan/models/futopt_symbol.h"

namespace zelan::condition {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kProductCodes{{
    {"CPF", "FICP"},
    {"EXF", "FITE"},
    {"FXF", "FITF"},
    {"GBF", "FIGB"},
    {"GDF", "FIGD"},
    {"MX1", "FIMT1"},
    {"MX2", "FIMT2"},
    {"MX4", "FIMT4"},
    {"MX5", "FIMT5"},
    {"MXF", "FIMTX"},
    {"T5F", "FIT5"},
    {"TXF", "FITX"},
}};

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Head and tail of `symbol` with the tail's last `tail` bytes (the whole
// symbol as tail when it is not longer).
Result<std::pair<std::string, std::string>> cut_tail(std::string_view symbol, std::size_t tail) {
  const std::size_t at = symbol.size() > tail ? symbol.size() - tail : 0;
  if (at < symbol.size() && is_continuation_byte(symbol[at])) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, "symbol", 0};
  }
  return std::pair{std::string(symbol.substr(0, at)), std::string(symbol.substr(at))};
}

std::string joined(std::string head, std::string tail) {
  if (auto code = gateway_product_code(head)) head = std::string(*code);
  return head + tail;
}

Result<std::string> future_form(std::string_view symbol) {
  if (auto parts = decode_future_symbol(symbol); parts.ok()) {
    return joined(std::move(parts->product), std::move(parts->expiry));
  }
  ZELAN_ASSIGN_OR_RETURN(auto cut, cut_tail(symbol, 2));
  return joined(std::move(cut.first), std::move(cut.second));
}

Result<std::string> option_form(std::string_view symbol) {
  ZELAN_ASSIGN_OR_RETURN(auto cut, cut_tail(symbol, 7));
  return joined(std::move(cut.first), std::move(cut.second));
}

}  // namespace

std::optional<std::string_view> gateway_product_code(std::string_view product) {
  for (const auto& [head, code] : kProductCodes) {
    if (head == product) return code;
  }
  return std::nullopt;
}

Result<std::string> gateway_order_symbol(std::string_view symbol,
                                         FutOptConditionMarketType market) {
  const bool option = market == FutOptConditionMarketType::Option ||
                      market == FutOptConditionMarketType::OptionNight;
  return option ? option_form(symbol) : future_form(symbol);
}

Result<std::string> gateway_condition_symbol(std::string_view symbol) {
  return symbol.size() < 8 ? future_form(symbol) : option_form(symbol);
}

}  // namespace zelan::condition
