// Futures and options symbols: the product-code table, the gateway form of a
// symbol, the building of a symbol from its parts, and the decoders at the
// turn of the year, with "today" fixed.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "zelan/models/futopt_symbol.h"
#include "zelan/zelan_sdk/futopt/symbols.h"

namespace zelan::futopt {
namespace {

using namespace std::chrono;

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

TEST(FutOptGatewaySymbol, FuturesOptionsAndCutPoints) {
  const dates::Instant june = noon(2025, 6, 15);
  const std::pair<const char*, const char*> cases[] = {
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
      // A cut point inside a UTF-8 character leaves the symbol unchanged.
      {"AB\xe5\x8f\xb0", "AB\xe5\x8f\xb0"},
      {"A\xe5\x8f\xb0" "00000C", "A\xe5\x8f\xb0" "00000C"},
      {"TXF\xe5\x8f\xb0" "0000", "FITX\xe5\x8f\xb0" "0000"},  // the cut is on a boundary
  };
  for (const auto& [symbol, expected] : cases) {
    EXPECT_EQ(to_gateway_futopt_symbol(symbol, june), expected) << symbol;
  }
}

// The session's code maps as a login would leave them.
void fill_code_maps(SymbolMaps& maps) {
  maps.future_txsy_by_symb.map = {{"FITX", "TXF"}, {"FIMTX", ""}};
  maps.option_meta_by_symb.map = {{"TXO", OptionMeta{"TXO", 10}},
                                  {"FITXO", OptionMeta{"", 1}},
                                  {"CENT", OptionMeta{"CNT", 100}}};
}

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
      {"CENT", "202506", -0.5, CallPut::Call, "CNT-0050F5"},  // the sign counts in the width
      {"TXO", "202506", 1234567.0, CallPut::Call, "TXO12345670F5"},
      {"FITX", "202706", std::nullopt, std::nullopt, "expiry_date"},
      {"FITX", "202406", std::nullopt, std::nullopt, "expiry_date"},
      {"FITX", "2025-06", std::nullopt, std::nullopt,
       "expiry_date format error, should be YYYYMM"},
      {"FITX", "202513", std::nullopt, std::nullopt,
       "expiry_date format error, should be YYYYMM"},
      {"FITX", "2025", std::nullopt, std::nullopt, "expiry_date format error, should be YYYYMM"},
      {"TXF", "202506", std::nullopt, std::nullopt, "Symbol Name error"},
      {"FITX", "202506", 100.0, CallPut::Call, "Symbol Name error"},  // not an option code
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
  const LocalToday december{2025, 12};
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

}  // namespace
}  // namespace zelan::futopt
