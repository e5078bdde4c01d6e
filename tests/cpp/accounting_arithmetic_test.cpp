// The arithmetic of the account queries, against hand-computed tables: the
// settlement totals and the realized summary, with their overflow and
// zero-quantity cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "zelan/models/checked_sum.h"
#include "zelan/models/realized_records.h"
#include "zelan/models/settlement_records.h"
#include "zelan/models/wire_reader.h"

namespace {

using namespace zelan;  // NOLINT
using std::nullopt;
using I64 = std::optional<std::int64_t>;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::string display(const Error& e) { return e.display(); }

// These return nullopt when the exact result leaves int64: 0 - kMin would be kMax + 1, one past
// the top, while -1 - kMin is exactly kMax.
TEST(AccountingArithmetic, CheckedSums) {
  EXPECT_EQ(checked_add(kMax - 1, 1), kMax);
  EXPECT_EQ(checked_add(kMax, 1), nullopt);
  EXPECT_EQ(checked_add(kMin, -1), nullopt);
  EXPECT_EQ(checked_add(kMin, kMax), -1);
  EXPECT_EQ(checked_sub(0, kMin), nullopt);
  EXPECT_EQ(checked_sub(-1, kMin), kMax);
  EXPECT_EQ(checked_sub(kMin, 1), nullopt);
  EXPECT_EQ(checked_sub(kMax, -1), nullopt);
  EXPECT_EQ(checked_sub(5, 7), -2);
}

// The detail of one day whose first value carries `values` (JSON members).
Result<SettlementDetail> day(const std::string& values) {
  // The given members go into the first of two entries on one date; the tables below show the
  // second entry's cror1 of 999 never counts, so only the first entry is read.
  return settlement_detail_from_value(
      parse_json(R"({"date":"20261213","XBBOPLDRS":{"XBBOPLDRS":[{"setd":"20261215")" + values +
                 R"(},{"setd":"later","cror1":999}]}})")
          .value());
}

TEST(AccountingArithmetic, SettlementTotals) {
  struct Case {
    const char* values;
    // buyValue, buyFee, buySettlement, buyTax, sellValue, sellFee, sellSettlement, sellTax,
    // totalBsValue, totalFee, totalTax, totalSettlementAmount
    I64 expected[12];
  };
  // First case traced: buySettlement is cror1000 negated, -1021; totalBsValue 1000 + 500 = 1500,
  // totalFee 20 + 10 = 30, totalTax 0 + 10 = 10, totalSettlementAmount -1021 + 480 = -541. Absent
  // members leave their own fields absent but count as 0 in the totals. kMax + kMin gives -1
  // without overflow, and negating -kMax gives kMax.
  const Case cases[] = {
      {R"(,"cror1":1000,"crtx10":20,"cror1000":1021,"crtx20":0,"dbor1":500,"crmx10":10,)"
       R"("dbor1000":480,"crmx20":10,"curr":"TWD")",
       {1000, 20, -1021, 0, 500, 10, 480, 10, 1500, 30, 10, -541}},
      {R"(,"dbor1000":100)",
       {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 100, nullopt, 0, 0, 0, 100}},
      {"", {nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, 0, 0, 0, 0}},
      {R"(,"cror1":9223372036854775807,"dbor1":-9223372036854775808)",
       {kMax, nullopt, nullopt, nullopt, kMin, nullopt, nullopt, nullopt, -1, 0, 0, 0}},
      {R"(,"cror1000":-9223372036854775807,"dbor1000":0)",
       {nullopt, nullopt, kMax, nullopt, nullopt, nullopt, 0, nullopt, 0, 0, 0, kMax}},
  };
  for (const Case& c : cases) {
    auto read = day(c.values);
    ASSERT_TRUE(read.ok()) << c.values << ": " << display(read.error());
    const SettlementDetail& d = read.value();
    const I64 got[12] = {d.buy_value,       d.buy_fee,    d.buy_settlement,
                         d.buy_tax,         d.sell_value, d.sell_fee,
                         d.sell_settlement, d.sell_tax,   d.total_bs_value,
                         d.total_fee,       d.total_tax,  d.total_settlement_amount};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.values << " #" << i;
    EXPECT_EQ(d.settlement_date, "20261215") << c.values;
  }
  auto first = day(R"(,"curr":"TWD")");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value().currency, "TWD");
}

TEST(AccountingArithmetic, SettlementOverflowNamesTheField) {
  struct Case {
    const char* values;
    const char* field;
  };
  // Each case overflows in one derived value: kMax + 1, kMin + -1, kMax + kMax, negating kMin, and
  // -1 (buySettlement of cror1000 1) plus kMin.
  const Case cases[] = {
      {R"(,"cror1":9223372036854775807,"dbor1":1)", "totalBsValue"},
      {R"(,"crtx10":-9223372036854775808,"crmx10":-1)", "totalFee"},
      {R"(,"crtx20":9223372036854775807,"crmx20":9223372036854775807)", "totalTax"},
      {R"(,"cror1000":-9223372036854775808)", "buySettlement"},
      {R"(,"cror1000":1,"dbor1000":-9223372036854775808)", "totalSettlementAmount"},
  };
  for (const Case& c : cases) {
    auto read = day(c.values);
    ASSERT_FALSE(read.ok()) << c.values;
    // error_text gives the bare reason, naming the result field rather than the wire key.
    EXPECT_EQ(wire::error_text(read.error()), std::string("integer overflow in `") + c.field + "`");
  }
  // Through the whole reply it is the query's ResponseParseError.
  auto reply = settlements_from_reply(
      parse_json(
          R"({"XBBOPACCS":{"ptid":"1","comp":1,"XBBOPACCS":[{"date":"1","XBBOPLDRS":{"XBBOPLDRS":[)"
          R"({"setd":"1","cror1":9223372036854775807,"dbor1":1}]}}]}})")
          .value());
  ASSERT_FALSE(reply.ok());
  // Through settlements_from_reply the same reason is wrapped in the query's ResponseParseError
  // message.
  EXPECT_EQ(display(reply.error()),
            "回傳格式解析失敗: 原因 integer overflow in `totalBsValue` 請洽所屬營業員");
}

// Every trade shares one date and account; the record takes quantity and price before the order
// type.
RealizedRecord trade(std::string stock, BSAction side, OrderType type, std::int32_t qty,
                     double price, std::int32_t profit, std::int32_t loss,
                     std::string branch = "6460") {
  return RealizedRecord{
      "20261213", std::move(branch), "0012345", std::move(stock), side, qty, price, type, profit,
      loss};
}

// Summary rows sorted, since their order is not part of the contract.
std::vector<RealizedSummary> sorted(std::vector<RealizedSummary> rows) {
  // Each (stock, side, order type) triple appears once among the expected rows, so this sort fixes
  // their order.
  std::sort(rows.begin(), rows.end(), [](const RealizedSummary& a, const RealizedSummary& b) {
    return std::tie(a.stock_no, a.buy_sell, a.order_type) <
           std::tie(b.stock_no, b.buy_sell, b.order_type);
  });
  return rows;
}

RealizedSummary row(std::string stock, BSAction side, OrderType type, std::int64_t qty, double avg,
                    std::int64_t pnl, std::string branch = "6460") {
  return RealizedSummary{
      "20261213", "20261213", std::move(branch), "0012345", std::move(stock), side, type, qty,
      avg,        pnl};
}

TEST(AccountingArithmetic, RealizedSummaryTable) {
  const auto B = BSAction::Buy;
  const auto S = BSAction::Sell;
  const auto cash = OrderType::Stock;
  const auto day_trade = OrderType::DayTrade;
  // Grouping is by stock, side and order type, with the branch taken from the group's first
  // record. 2330 Buy cash: quantity 1000 + 2000 = 3000, average (10000 + 26000) / 3000 = 12.0,
  // profit and loss (500 - 0) + (0 - 200) = 300. 2330 Sell: 2147483647 - (-2147483648) =
  // 4294967295. 0050: quantities 5 and -5 sum to 0, and the average comes out as 0.0 instead of a
  // division by zero.
  const std::vector<RealizedRecord> records = {
      trade("2330", B, cash, 1000, 10.0, 500, 0),
      trade("2317", S, cash, 1000, 105.5, 0, 300, "9999"),
      trade("2330", B, cash, 2000, 13.0, 0, 200, "other branch"),       // branch of the first kept
      trade("2330", B, day_trade, 1000, 12.0, 100, 0),                  // another order type
      trade("2330", S, cash, 1000, 12.0, 2147483647, -2147483647 - 1),  // difference beyond 32 bits
      trade("0050", B, cash, 5, 150.0, 0, 0),
      trade("0050", B, cash, -5, 150.0, 0, 0),  // quantities adding up to 0
  };
  auto summary = summarize_realized(records, "20261213", "20261213");
  ASSERT_TRUE(summary.ok()) << display(summary.error());
  EXPECT_EQ(sorted(summary.value()), sorted({row("2330", B, cash, 3000, 12.0, 300),
                                             row("2317", S, cash, 1000, 105.5, -300, "9999"),
                                             row("2330", B, day_trade, 1000, 12.0, 100),
                                             row("2330", S, cash, 1000, 12.0, 4294967295LL),
                                             row("0050", B, cash, 0, 0.0, 0)}));

  // No records yields an empty summary, not an error.
  auto none = summarize_realized({}, "d", "d");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
}

TEST(AccountingArithmetic, RealizedSummarySumsBeyond32Bits) {
  // Three trades of 2e9 shares: quantity 6e9; each profit minus loss is 2e9 - (-2e9) = 4e9, for
  // 12e9 in all; average price stays 1.0.
  std::vector<RealizedRecord> records(
      3, trade("2330", BSAction::Buy, OrderType::Stock, 2000000000, 1.0, 2000000000, -2000000000));
  auto summary = summarize_realized(records, "d", "d");
  ASSERT_TRUE(summary.ok());
  ASSERT_EQ(summary.value().size(), 1u);
  EXPECT_EQ(summary.value()[0].filled_qty, 6000000000LL);
  EXPECT_EQ(summary.value()[0].realized_profit_and_loss, 12000000000LL);
  EXPECT_EQ(summary.value()[0].filled_avg_price, 1.0);
}

}  // namespace
