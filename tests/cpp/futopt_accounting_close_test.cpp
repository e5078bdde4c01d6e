// Closed-position records: the fee and the tax taken from the journal
// entries, elements without entries passed over, the lenient call/put code,
// and the failures of an element, its entries and its figures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "zelan/models/futopt_accounting_close.h"
#include "zelan/models/wire_reader.h"

namespace {

using namespace zelan;  // NOLINT

// On text that does not parse, the test records a failure and gets an empty Json, so it goes on to
// fail an assertion instead of stopping.
Json parse(const std::string& text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : Json();
}

template <class T>
std::string error_of(const Result<T>& r) {
  // A successful read becomes "<read>", so an expected error text shows a readable mismatch.
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

// A valid element with no CAFJOURNS key; the tests add or alter it. The expected record shows stpr
// 185000 read back as 18500.0, capu 2 as Put, losh 2 as Sell and ortr 4 as FdayTrade.
constexpr const char* kElement =
    R"({"date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c001","ortr":4,"mark":"F",
        "symb":"TXO","exdt":202406,"stpr":185000,"capu":2,"losh":2,"pric":18000.5,"lots":2})";

// A journal entry with code `jono`, "joco" and "jodo".
Json entry(int jono, double joco, double jodo) {
  return Json{{"jono", jono}, {"curr", "TWD"}, {"acco", "a"}, {"joco", joco}, {"jocr", 0},
              {"jocv", 0},    {"joci", 0},       {"jodo", jodo}, {"jodr", 0},   {"jodv", 0},
              {"jodi", 0}};
}

// kElement with `entries` as its journal list.
Json element_with(Json entries) {
  Json e = parse(kElement);
  // The entry list sits two levels deep, as CAFJOURNS inside CAFJOURNS.
  e["CAFJOURNS"] = Json{{"CAFJOURNS", std::move(entries)}};
  return e;
}

// Entry 10 gives the fee as joco − jodo = 55 − 5 = 50, entry 20 gives the tax as 0 − 3 = −3, and
// entry 30 is left out.
TEST(CloseRecords, EveryFieldAndTheFeeAndTaxEntries) {
  auto list = close_record_list(Json::array({element_with(Json::array(
      {entry(10, 55, 5), entry(20, 0, 3), entry(30, 999, 1)}))}));
  ASSERT_TRUE(list.ok()) << error_of(list);
  ASSERT_EQ(list->size(), 1u);
  const CloseRecord expected{"20240102", "6460",   "1234567", 1,
                             "c001",     FutOptOrderType::FdayTrade,
                             "F",        "TXO",    "202406",  18500.0,
                             CallPut::Put, BSAction::Sell,   18000.5, 2,
                             50.0,  // fee: entry 10, 55 − 5
                             -3.0};  // tax: entry 20, 0 − 3
  EXPECT_EQ((*list)[0], expected);
}

TEST(CloseRecords, FeeAndTaxByEntryCode) {
  struct Case {
    Json entries;
    std::optional<double> fee;
    std::optional<double> tax;
  };
  // No entries, or only other codes, leave both values empty. With two code-10 entries the later
  // one wins (7 − 2 = 5), and code 20 gives 0.5 − 0.25 = 0.25.
  const Case cases[] = {
      {Json::array(), std::nullopt, std::nullopt},
      {Json::array({entry(30, 5, 1)}), std::nullopt, std::nullopt},
      {Json::array({entry(10, 55, 5), entry(10, 7, 2)}), 5.0, std::nullopt},  // the later one
      {Json::array({entry(20, 0.5, 0.25)}), std::nullopt, 0.25},
  };
  for (const Case& c : cases) {
    auto list = close_record_list(Json::array({element_with(c.entries)}));
    ASSERT_TRUE(list.ok()) << c.entries.dump() << ": " << error_of(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].transaction_fee, c.fee) << c.entries.dump();
    EXPECT_EQ((*list)[0].tax, c.tax) << c.entries.dump();
  }
}

TEST(CloseRecords, ElementsWithoutEntriesArePassedOver) {
  Json absent = parse(kElement);
  absent["comm"] = "sub";
  Json null_entries = parse(kElement);
  null_entries["comm"] = "null";
  null_entries["CAFJOURNS"] = nullptr;
  Json kept = element_with(Json::array());
  kept["capu"] = 7;  // lenient: an unknown code is UnDefined
  // An element with no CAFJOURNS, or with CAFJOURNS null, is dropped; an empty entry list is kept.
  // So only the middle element remains.
  auto list = close_record_list(Json::array({absent, kept, null_entries}));
  ASSERT_TRUE(list.ok()) << error_of(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].order_no, "c001");
  EXPECT_EQ((*list)[0].call_put, CallPut::UnDefined);

  // A passed-over element must still read.
  Json bad = parse(kElement);
  bad["sett"] = "1234567";
  // This element is dropped for lacking entries, yet its string sett still fails the whole list.
  EXPECT_EQ(error_of(close_record_list(Json::array({bad}))),
            "invalid type: string \"1234567\", expected f64");
}

TEST(CloseRecords, Failures) {
  Json cell_without_jodo = entry(10, 1, 1);
  cell_without_jodo.erase("jodo");
  Json no_inner = parse(kElement);
  no_inner["CAFJOURNS"] = Json::object();
  Json inner_is_list = parse(kElement);
  // An inner object without the key, and an array in place of the object, both report the inner
  // key as missing.
  inner_is_list["CAFJOURNS"] = Json::array();
  Json jono_text = entry(10, 1, 1);
  jono_text["jono"] = "10";

  const std::pair<Json, const char*> cases[] = {
      {Json::array({no_inner}), "missing field `CAFJOURNS`"},
      {Json::array({inner_is_list}), "missing field `CAFJOURNS`"},
      {Json::array({element_with(Json::object())}), "invalid type: map, expected a sequence"},
      {Json::array({element_with(Json::array({cell_without_jodo}))}), "missing field `jodo`"},
      {Json::array({element_with(Json::array({jono_text}))}),
       "invalid type: string \"10\", expected i64"},
      {Json::array({element_with(Json::array({entry(10, 1e308, -1e308)}))}),
       "amount overflow in `transactionFee`"},
      {Json::array({element_with(Json::array({entry(20, -1e308, 1e308)}))}),
       "amount overflow in `tax`"},
      {Json::array({element_with(Json::array()), parse(R"(["20240102"])")}),
       "invalid length 1, expected struct InventoryInner with 15 elements"},
      {parse(kElement), "invalid type: map, expected a sequence"},
  };
  for (const auto& [list, error] : cases) {
    EXPECT_EQ(error_of(close_record_list(list)), error) << list.dump();
  }
  // An empty list reads successfully and gives no records.
  auto empty = close_record_list(Json::array());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

}  // namespace
