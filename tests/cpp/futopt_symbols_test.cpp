// Futures and options symbols: the product-code table, the gateway form of a
// symbol, the building of a symbol from its parts, and the decoders at the
// turn of the year, with "today" given or the date module's clock pinned.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "base/dates.h"
#include "support/local_instant.h"
#include "zelan/models/futopt_symbol.h"
#include "zelan/models/request_order.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::futopt {
namespace {

using namespace std::chrono;
using testing::local_instant;

// Noon UTC of a day: the same calendar day in every host time zone from
// UTC-11 to UTC+11.
dates::Instant noon(int y, unsigned m, unsigned d) {
  return sys_days{year{y} / month{m} / day{d}} + hours{12};
}

TEST(FutOptProductCode, TableRowsAndOthers) {
  const std::pair<const char*, const char*> rows[] = {
      {"CPF", "FICP"}, {"EXF", "FITE"}, {"FXF", "FITF"}, {"GBF", "FIGB"},
      {"GDF", "FIGD"}, {"MX1", "FIMT1"}, {"MX2", "FIMT2"}, {"MX4", "FIMT4"},
      {"MX5", "FIMT5"}, {"MXF", "FIMTX"}, {"T5F", "FIT5"}, {"TXF", "FITX"},
      // Whole-text matches only; anything else is its own code.
      {"TXO", "TXO"}, {"TX", "TX"}, {"TXFX", "TXFX"}, {"txf", "txf"}, {"", ""},
  };
  for (const auto& [product, code] : rows) EXPECT_EQ(futopt_product_code(product), code) << product;
}

// The one rewriter, by length (condition texts, trailing orders) and by the
// conditional order's market kind (order contents).
TEST(FutOptGatewaySymbol, FuturesOptionsAndCutPoints) {
  const dates::Instant june = noon(2025, 6, 15);
  const char* const kCutRefused = "Parameter symbol error, please check document";
  const std::pair<const char*, const char*> by_length[] = {
      {"TXFC5", "FITX202503"},
      {"MXFA6", "FIMTX202601"},
      {"ZZZC5", "ZZZ202503"},       // decoded, product outside the table
      {"TXFZZ", "FITXZZ"},          // undecodable: the last two bytes kept
      {"MXFC9", "FIMTXC9"},         // a year digit of neither year
      {"X", "X"},
      {"", ""},
      {"TXF20000C5", "FITX20000C5"},  // longer than 7 bytes: an option symbol
      {"TXO20000C5", "TXO20000C5"},
      {"\xe5\x8f\xb0" "C5", "\xe5\x8f\xb0" "202503"},  // a multi-byte product decodes
      // A cut point inside a UTF-8 character is refused, never cut.
      {"AB\xe5\x8f\xb0", kCutRefused},
      {"A\xe5\x8f\xb0" "00000C", kCutRefused},
      {"TXF\xe5\x8f\xb0" "0000", "FITX\xe5\x8f\xb0" "0000"},  // the cut is on a boundary
  };
  for (const auto& [symbol, expected] : by_length) {
    auto r = to_gateway_futopt_symbol(symbol, june);
    EXPECT_EQ(r.ok() ? *r : r.error().display(), expected) << symbol;
  }

  using M = FutOptConditionMarketType;
  struct Case {
    const char* symbol;
    M market;
    const char* expected;
  };
  const Case by_market[] = {
      {"TXFC5", M::Future, "FITX202503"},
      {"TXFC5", M::FutureNight, "FITX202503"},
      {"TXO18000A5", M::Option, "TXO18000A5"},       // head not in the table
      {"MXF18000A5", M::OptionNight, "FIMTX18000A5"},
      {"TXO1", M::Option, "TXO1"},                    // no longer than the tail
      {"TXFC5", M::Option, "TXFC5"},                  // an option by its kind, whatever its length
      {"TXF18000A5", M::Future, "TXF18000202501"},    // a futures kind is decoded, whatever its length
      {"ZZ", M::Future, "ZZ"},
      {"MXF??", M::FutureNight, "FIMTX??"},
      {"台指期", M::Future, kCutRefused},
      {"A\xe5\x8f\xb0" "00000C", M::Option, kCutRefused},
  };
  for (const Case& c : by_market) {
    auto r = to_gateway_futopt_symbol(c.symbol, c.market, june);
    EXPECT_EQ(r.ok() ? *r : r.error().display(), c.expected) << c.symbol;
  }
}

// The session's code maps as a login would leave them.
void fill_code_maps(SymbolMaps& maps) {
  maps.future_txsy_by_symb.map = {{"FITX", "TXF"}, {"FIMTX", ""}};
  maps.option_meta_by_symb.map = {{"TXO", OptionMeta{"TXO", 10}},
                                  {"FITXO", OptionMeta{"", 1}},
                                  {"CENT", OptionMeta{"CNT", 100}},
                                  {"ZERO", OptionMeta{"TZO", 0}},
                                  {"NEG", OptionMeta{"TNO", -10}}};
}

constexpr const char* kStrikeError = "Parameter strike error, please check document";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FutOptConvertSymbol, BuildsFuturesAndOptionSymbols) {
  SymbolMaps maps;
  fill_code_maps(maps);
  struct Case {
    const char* symbol;
    const char* expiry;
    std::optional<double> strike;
    std::optional<CallPut> call_put;
    const char* expected;  // a symbol, or the failure's display text
  };
  const Case cases[] = {
      {"FITX", "202506", std::nullopt, std::nullopt, "TXFF5"},
      {"FIMTX", "202612", std::nullopt, std::nullopt, "MTXL6"},  // empty code: "FI" dropped
      {"FITX", "202601", 20000.0, std::nullopt, "TXFA6"},       // strike alone: futures
      {"FITX", "202601", std::nullopt, CallPut::Call, "TXFA6"},  // call/put alone: futures
      {"TXO", "202506", 2000.0, CallPut::Call, "TXO20000F5"},
      {"FITXO", "202506", 20000.0, CallPut::Put, "TXO20000R5"},
      {"TXO", "202501", 1.5, CallPut::Put, "TXO00015M5"},
      {"TXO", "202512", 1.0, CallPut::UnDefined, "TXO00010L5"},
      {"CENT", "202506", 1.15, CallPut::Call, "CNT00115F5"},  // 114.999... rounds to 115
      {"TXO", "202506", 1234567.0, CallPut::Call, "TXO12345670F5"},
      {"CENT", "202506", -0.0, CallPut::Call, "CNT00000F5"},
      // A strike that is negative, not a number, or beyond 64 bits once
      // scaled is refused, never clamped or written with its sign.
      {"CENT", "202506", -0.5, CallPut::Call, kStrikeError},
      {"TXO", "202506", -0.01, CallPut::Put, kStrikeError},  // rounds to 0, still negative
      {"TXO", "202506", kNaN, CallPut::Call, kStrikeError},
      {"TXO", "202506", kInf, CallPut::Call, kStrikeError},
      {"TXO", "202506", -kInf, CallPut::Call, kStrikeError},
      {"TXO", "202506", 9.3e17, CallPut::Call, kStrikeError},  // 9.3e18 at scale 10
      {"TXO", "202506", 9.2e17, CallPut::Call, "TXO9200000000000000000F5"},
      {"FITX", "202706", std::nullopt, std::nullopt, "expiry_date"},
      {"FITX", "202406", std::nullopt, std::nullopt, "expiry_date"},
      {"FITX", "2025-06", std::nullopt, std::nullopt,
       "expiry_date format error, should be YYYYMM"},
      {"FITX", "202513", std::nullopt, std::nullopt,
       "expiry_date format error, should be YYYYMM"},
      {"FITX", "2025", std::nullopt, std::nullopt, "expiry_date format error, should be YYYYMM"},
      {"TXF", "202506", std::nullopt, std::nullopt, "Symbol Name error"},
      {"FITX", "202506", 100.0, CallPut::Call, "Symbol Name error"},  // not an option code
      // A strike scale of 0 or below names no symbol.
      {"ZERO", "202506", 2000.0, CallPut::Call, "Symbol Name error"},
      {"NEG", "202506", 2000.0, CallPut::Put, "Symbol Name error"},
      {"ZERO", "202506", std::nullopt, std::nullopt, "Symbol Name error"},  // not a futures code
  };
  for (const Case& c : cases) {
    auto r = convert_futopt_symbol(maps, c.symbol, c.expiry, c.strike, c.call_put,
                                   noon(2025, 6, 15));
    EXPECT_EQ(r.ok() ? *r : r.error().display(), c.expected) << c.symbol << " " << c.expiry;
  }
}

TEST(FutOptConvertSymbol, YearIsTakenAtUtcPlus8AndMapsMayBeEmpty) {
  SymbolMaps maps;
  fill_code_maps(maps);
  // 31 December 2025 20:00 UTC is already 1 January 2026 at UTC+8.
  const dates::Instant turn = sys_days{2025y / 12 / 31} + hours{20};
  auto next = convert_futopt_symbol(maps, "FITX", "202701", std::nullopt, std::nullopt, turn);
  ASSERT_TRUE(next.ok()) << next.error().display();
  EXPECT_EQ(*next, "TXFA7");
  auto past = convert_futopt_symbol(maps, "FITX", "202512", std::nullopt, std::nullopt, turn);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().get<SymbolError>()->kind, SymbolError::Kind::ExpiryDateError);

  const SymbolMaps empty;
  auto none = convert_futopt_symbol(empty, "FITX", "202601", std::nullopt, std::nullopt, turn);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().get<SymbolError>()->kind, SymbolError::Kind::SymbolNameError);
}

TEST(FutOptDecoders, AtTheTurnOfTheYear) {
  const dates::Date december{year{2025}, month{12}, day{31}};
  const std::pair<const char*, const char*> futures[] = {
      {"TXFA6", "202601"}, {"TXFL5", "202512"}, {"TXFA7", "Year value error, input is 7"},
  };
  for (const auto& [symbol, expected] : futures) {
    auto r = decode_future_symbol(symbol, december);
    EXPECT_EQ(r.ok() ? r->expiry : r.error().display(), expected) << symbol;
  }
  // A weekly January option seen in December expires next year: 7 January
  // 2026 is the first Wednesday.
  auto weekly = decode_option_symbol("TXO20000AK", december);
  ASSERT_TRUE(weekly.ok()) << weekly.error().display();
  EXPECT_EQ(weekly->expiry, "260107");
  // A weekly December option in December stays in this year (3 December 2025).
  auto same = decode_option_symbol("TXO20000XK", december);
  ASSERT_TRUE(same.ok()) << same.error().display();
  EXPECT_EQ(same->expiry, "251203");
  EXPECT_TRUE(same->is_put);
}

// Pins the date module's clock for one scope.
struct PinnedClock {
  explicit PinnedClock(dates::Instant at) { dates::pin_now(at); }
  ~PinnedClock() { dates::pin_now(std::nullopt); }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;
};

// Every "today" of the symbols goes through the date module's clock: the
// decoders' year (local calendar), the order decoding, the rewriter, and
// convertSymbol's year (UTC+8).
TEST(FutOptSymbolsClock, PinnedAtTheTurnOfTheLocalYearAndOfUtc8) {
  struct LocalCase {
    dates::Instant at;
    const char* symbol;
    const char* expiry;  // or the failure's text
    const char* gateway;
  };
  const dates::Instant new_years_eve = local_instant(2025, 12, 31, 23, 30);
  const dates::Instant new_year = local_instant(2026, 1, 1, 0, 30);
  const LocalCase local_cases[] = {
      {new_years_eve, "TXFL5", "202512", "FITX202512"},
      {new_years_eve, "TXFA6", "202601", "FITX202601"},
      {new_years_eve, "TXFA7", "Year value error, input is 7", "FITXA7"},
      {new_year, "TXFL5", "Year value error, input is 5", "FITXL5"},
      {new_year, "TXFA7", "202701", "FITX202701"},
  };
  for (const LocalCase& c : local_cases) {
    PinnedClock pinned(c.at);
    auto decoded = decode_future_symbol(c.symbol);
    EXPECT_EQ(decoded.ok() ? decoded->expiry : decoded.error().display(), c.expiry) << c.symbol;
    FutOptOrder order;
    order.symbol = c.symbol;
    auto wire = decode_futopt_order_symbols(order);
    EXPECT_EQ(wire.ok() ? wire->exdt : wire.error().display(), c.expiry) << c.symbol;
    EXPECT_EQ(to_gateway_futopt_symbol(c.symbol).value(), c.gateway) << c.symbol;
  }
  {
    // A weekly January option on the last evening of the year: next January.
    PinnedClock pinned(new_years_eve);
    EXPECT_EQ(decode_option_symbol("TXO20000AK").value().expiry, "260107");
  }

  SdkClient client;
  fill_code_maps(*client.symbol_maps);
  struct Utc8Case {
    dates::Instant at;
    const char* expiry;
    const char* expected;
  };
  // 16:00 UTC is midnight at UTC+8, whatever the host's zone.
  const dates::Instant last_second = sys_days{2025y / 12 / 31} + hours{15} + minutes{59} + seconds{59};
  const dates::Instant midnight = sys_days{2025y / 12 / 31} + hours{16};
  const Utc8Case utc8_cases[] = {
      {last_second, "202512", "TXFL5"},
      {last_second, "202701", "expiry_date"},
      {midnight, "202512", "expiry_date"},
      {midnight, "202701", "TXFA7"},
  };
  for (const Utc8Case& c : utc8_cases) {
    PinnedClock pinned(c.at);
    auto r = convert_symbol(client, "FITX", c.expiry, std::nullopt, std::nullopt);
    EXPECT_EQ(r.ok() ? *r : r.error().display(), c.expected) << c.expiry;
  }
}

}  // namespace
}  // namespace zelan::futopt
