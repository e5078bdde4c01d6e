/*
 * Turns user-facing futures and options symbols into the gateway's forms. to_gateway_futopt_symbol
 * chooses between two forms, by symbol length or by market type. The option form maps the head and
 * keeps a 7-byte tail. The future form is the product code plus the expiry of a decoded symbol,
 * or, when decoding fails, the mapped head with a 2-byte tail. convert_futopt_symbol builds a
 * symbol from a product, an expiry month and an optional strike and side, using the session's
 * symbol maps. It copies each map entry out under that map's mutex and formats after the lock is
 * released.
 */
#include "zelan/zelan_sdk/futopt/symbols.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "base/error.h"
#include "base/no_destructor.h"
#include "zelan/models/futopt_symbol.h"

namespace zelan::futopt {
namespace {

// In the overload without a market, a symbol longer than this is treated as an option.
constexpr std::size_t kFutureSymbolMaxBytes = 7;
constexpr std::size_t kFutureTailBytes = 2;
constexpr std::size_t kOptionTailBytes = 7;

Error symbol_error(SymbolError::Kind kind) { return Error(SymbolError{kind, {}}); }

// True for UTF-8 bytes of the form 10xxxxxx, which never begin a character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U; }

// The mapped head of `symbol` followed by its last `tail` bytes unchanged (a
// symbol no longer than the tail: "" mapped, the whole symbol kept).
Result<std::string> map_head(std::string_view symbol, std::size_t tail) {
  // Example: "TXFC4" with a 2-byte tail cuts at 3, and "TXF" maps to "FITX", giving "FITXC4".
  const std::size_t cut = symbol.size() > tail ? symbol.size() - tail : 0;
  // A cut that would split a multi-byte character is refused rather than mapping half of it.
  if (cut < symbol.size() && is_continuation_byte(symbol[cut])) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, "symbol", 0};
  }
  // futopt_product_code returns its argument when the head is not in the table; it is copied into
  // out at once.
  std::string out(futopt_product_code(symbol.substr(0, cut)));
  out.append(symbol.substr(cut));
  return out;
}

Result<std::string> future_form(std::string_view symbol, dates::Instant now) {
  auto parts = decode_future_symbol(symbol, dates::local_date(now));
  // An undecodable symbol is not an error here; it falls back to the plain head-and-tail form.
  if (!parts.ok()) return map_head(symbol, kFutureTailBytes);
  std::string out(futopt_product_code(parts->product));
  out += parts->expiry;
  return out;
}

// strike x scale (a scale above 0), rounded to the nearest integer. A
// strike that is negative or not a number, or whose product lies beyond the
// 64-bit range, is refused (OrderCheckError ParamError "strike"), never
// clamped or given another sign.
Result<std::int64_t> scaled_strike(double strike, std::int32_t scale) {
  // std::round rounds halves away from zero: 18000.5 at scale 10 gives 180005.
  const double product = std::round(strike * static_cast<double>(scale));
  // 2^63 is exact as a double, so product < 2^63 keeps the cast in range; strike >= 0 keeps the
  // product from being negative.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // Written so that NaN fails the test too.
  if (!(strike >= 0 && product < kLimit)) {
    return OrderCheckError{OrderCheckError::Kind::ParamError, "strike", 0};
  }
  return static_cast<std::int64_t>(product);
}

// "YYYYMM": exactly six digits, month 1..12.
std::optional<std::pair<int, int>> read_expiry_month(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // stoi cannot fail here, since the six characters were checked as digits.
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = std::stoi(std::string(text.substr(4, 2)));
  if (month < 1 || month > 12) return std::nullopt;
  return std::pair{year, month};
}

}  // namespace

std::string_view futopt_product_code(std::string_view product) {
  using Table = std::unordered_map<std::string_view, std::string_view>;
  // NoDestructor keeps the table alive through program exit; the static local is built once, even
  // with concurrent first calls.
  static const NoDestructor<Table> table(Table{
      {"CPF", "FICP"},   {"EXF", "FITE"},   {"FXF", "FITF"},   {"GBF", "FIGB"},
      {"GDF", "FIGD"},   {"MX1", "FIMT1"},  {"MX2", "FIMT2"},  {"MX4", "FIMT4"},
      {"MX5", "FIMT5"},  {"MXF", "FIMTX"},  {"T5F", "FIT5"},   {"TXF", "FITX"},
  });
  const auto it = table.get().find(product);
  return it == table.get().end() ? product : it->second;
}

Result<std::string> to_gateway_futopt_symbol(std::string_view symbol, dates::Instant now) {
  if (symbol.size() > kFutureSymbolMaxBytes) return map_head(symbol, kOptionTailBytes);
  return future_form(symbol, now);
}

Result<std::string> to_gateway_futopt_symbol(std::string_view symbol,
                                             FutOptConditionMarketType market,
                                             dates::Instant now) {
  const bool option = market == FutOptConditionMarketType::Option ||
                      market == FutOptConditionMarketType::OptionNight;
  return option ? map_head(symbol, kOptionTailBytes) : future_form(symbol, now);
}

Result<std::string> convert_futopt_symbol(const SymbolMaps& maps, std::string_view symbol,
                                          std::string_view expiry,
                                          std::optional<double> strike,
                                          std::optional<CallPut> call_put, dates::Instant now) {
  // The expiry year must be the current gateway year or the next one; any other year is
  // ExpiryDateError.
  const auto month = read_expiry_month(expiry);
  if (!month) return symbol_error(SymbolError::Kind::ExpiryDateFormatError);
  const auto [year, month_no] = *month;
  const int this_year = static_cast<int>(dates::gateway_date(now).year());
  if (year != this_year && year != this_year + 1) {
    return symbol_error(SymbolError::Kind::ExpiryDateError);
  }
  const char year_digit = static_cast<char>('0' + year % 10);
  const std::string key(symbol);

  if (strike && call_put) {
    // The entry is copied out so the map's lock is released before the strike is scaled and
    // formatted.
    OptionMeta meta;
    {
      std::lock_guard lock(maps.option_meta_by_symb.mutex);
      const auto it = maps.option_meta_by_symb.map.find(key);
      if (it == maps.option_meta_by_symb.map.end()) {
        return symbol_error(SymbolError::Kind::SymbolNameError);
      }
      meta = it->second;
    }
    if (meta.scale <= 0) return symbol_error(SymbolError::Kind::SymbolNameError);
    // The product comes from txsy when that is non-empty, and otherwise from strip_fi_prefix of
    // the given symbol.
    const std::string product = meta.txsy.empty() ? strip_fi_prefix(symbol) : meta.txsy;
    auto number = scaled_strike(*strike, meta.scale);
    if (!number.ok()) return std::move(number).error();
    // Calls take letters A to L for months 1 to 12 and puts take M to X; a put in month 3 gives
    // 'O'.
    const char letter = static_cast<char>((*call_put == CallPut::Put ? 'M' : 'A') + month_no - 1);
    // The strike is zero-padded to at least five digits. Product "TXO", strike 18000 at scale 1, a
    // call in month 1 and a year ending in 5 give "TXO18000A5".
    return fmt::format("{}{:05}{}{}", product, *number, letter, year_digit);
  }

  std::string code;
  {
    std::lock_guard lock(maps.future_txsy_by_symb.mutex);
    const auto it = maps.future_txsy_by_symb.map.find(key);
    if (it == maps.future_txsy_by_symb.map.end()) {
      return symbol_error(SymbolError::Kind::SymbolNameError);
    }
    code = it->second;
  }
  const std::string product = code.empty() ? strip_fi_prefix(symbol) : code;
  // Futures take the month letter A to L and the last digit of the year after the product.
  return fmt::format("{}{}{}", product, static_cast<char>('A' + month_no - 1), year_digit);
}

Result<std::string> convert_symbol(SdkClient& client, const std::string& symbol,
                                   const std::string& expiry, std::optional<double> strike,
                                   std::optional<CallPut> call_put) {
  // The client mutex is taken first and the map mutexes inside it, in the same order as the order
  // path.
  std::lock_guard lock(client.mutex);
  return convert_futopt_symbol(*client.symbol_maps, symbol, expiry, strike, call_put,
                               dates::now());
}

}  // namespace zelan::futopt
