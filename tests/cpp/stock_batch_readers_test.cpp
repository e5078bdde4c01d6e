// The readers of the stock batch and order-query replies: batch records,
// the batch list and detail answers (with the batch's own status block),
// the fill history's reply shapes, and the numbered keys of a batch body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "support/test_log.h"
#include "zelan/models/batch_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/zelan_sdk/stock/batch.h"
#include "zelan/zelan_sdk/stock/order_queries.h"

namespace zelan {
namespace {

// A failed parse records a test failure that shows the text, then returns a default Json, so the
// test still reaches the reader's own check.
Json parse(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : Json();
}

// "" for a success, else the error's display text.
template <class T>
std::string outcome(const Result<T>& result) {
  // An empty string for success lets the case tables give "" as the expected outcome of a reading
  // that succeeds.
  return result.ok() ? std::string() : result.error().display();
}

// The batch record with all five fields the batch reader needs; comp is a JSON number here, and
// the reader turns it into the text "6460".
constexpr const char* kBatch = R"({"_oxtp":10,"date":"20261213","comp":6460,"sett":"1234567","txse":"B0000001"})";
// An order record: it carries domn but no _oxtp, so the batch detail reads it while the batch list
// fails with missing `_oxtp`.
constexpr const char* kOrder = R"({"domn":1,"date":"20261213","txse":"00000001","comp":6460,"sett":"1234567"})";
constexpr const char* kFill =
    R"({"date":"20261213","comp":6460,"sett":"1234567","comm":"x0001","symb":"2881","losh":1,)"
    R"("txtr":0,"txse":"00000001","fxse":"f1","agpr":66.5,"agsh":1000,"fxpr":66.5,"fxtm":"093001000"})";

// Drops the record's closing brace and appends the extra keys; a key already in the record then
// appears twice, and the cases below show that the later value is the one read (agsh 1000.0 gives
// the floating point error). The record must end in "}" with nothing after it.
std::string with(const char* record, std::string_view extra) {
  std::string text(record);
  text.pop_back();
  return text + "," + std::string(extra) + "}";
}

TEST(BatchResultReader, FiveRequiredFields) {
  auto read = read_batch_results(parse(std::string("[") + kBatch + "]"));
  ASSERT_TRUE(read.ok()) << read.error().display();
  ASSERT_EQ(read->size(), 1U);
  // The numeric comp 6460 comes back as the text "6460" in the third field.
  EXPECT_EQ(read->front(), (BatchResult{10, "20261213", "6460", "1234567", "B0000001"}));

  struct Case {
    std::string text;
    const char* error;
  };
  // comp must be a JSON number (a string gives "expected f64"), _oxtp must be an integer (1.0 is
  // refused), and a bare object in place of the array is refused.
  const Case cases[] = {
      {R"([{"_oxtp":10,"date":"20261213","comp":"6460","sett":"1","txse":"B"}])",
       "invalid type: string \"6460\", expected f64"},
      {R"([{"date":"20261213","comp":6460,"sett":"1","txse":"B"}])", "missing field `_oxtp`"},
      {R"([{"_oxtp":1.0,"date":"d","comp":1,"sett":"1","txse":"B"}])",
       "invalid type: floating point `1.0`, expected i32"},
      {kBatch, "invalid type: map, expected a sequence"},
  };
  // These errors are the reader's bare reason, without the "回傳格式解析失敗" wrapping that the reply
  // readers below add.
  for (const Case& c : cases) EXPECT_EQ(outcome(read_batch_results(parse(c.text))), c.error) << c.text;
}

TEST(BatchQueryAnswers, ListAndDetailWithAndWithoutTheirList) {
  struct Case {
    const char* name;
    std::string reply;
    const char* list_error;  // "" success
    std::size_t list_size;
    const char* detail_error;
    std::size_t detail_size;
  };
  // A status block with erro "1" and a cause, where both readers fail with the cause text itself.
  const std::string failed_batch =
      R"({"TASystem":{"oprn":"BatXBFTXOrd"},"XBFTXORDS":{"TAStatus":{"date":"d","time":"t",)"
      R"("code":9001,"count":0,"erro":"1","cause":"查無此批次"}}})";
  // The list reads batch records (which need _oxtp) and the detail reads order records (which need
  // domn); a missing list or a successful status block gives an empty success, and a list that
  // does not read gives the wrapped parse failure.
  const Case cases[] = {
      {"no list, no status block", R"({"XBFTXORDS":{}})", "", 0, "", 0},
      {"no list at all", R"({"other":1})", "", 0, "", 0},
      {"no list, successful status block",
       R"({"XBFTXORDS":{"TAStatus":{"date":"d","time":"t","code":0,"count":0,"erro":"0"}}})", "", 0,
       "", 0},
      {"no list, failed status block", failed_batch, "查無此批次", 0, "查無此批次", 0},
      {"empty lists", R"({"XBFTXORDS":{"XBFTXORDS":[]}})", "", 0, "", 0},
      {"a batch", std::string(R"({"XBFTXORDS":{"XBFTXORDS":[)") + kBatch + "]}}", "", 1,
       "回傳格式解析失敗: 原因 missing field `domn` 請洽所屬營業員", 0},
      {"an order", std::string(R"({"XBFTXORDS":{"XBFTXORDS":[)") + kOrder + "]}}",
       "回傳格式解析失敗: 原因 missing field `_oxtp` 請洽所屬營業員", 0, "", 1},
      {"not a list", R"({"XBFTXORDS":{"XBFTXORDS":"x"}})",
       "回傳格式解析失敗: 原因 invalid type: string \"x\", expected a sequence 請洽所屬營業員", 0,
       "回傳格式解析失敗: 原因 invalid type: string \"x\", expected a sequence 請洽所屬營業員", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json reply = parse(c.reply);
    auto list = stock::batch_list_from_reply(reply);
    EXPECT_EQ(outcome(list), c.list_error);
    // The size is compared only on success, because a failed Result has no value.
    if (list.ok()) {
      EXPECT_EQ(list->size(), c.list_size);
    }
    auto detail = stock::batch_detail_from_reply(reply);
    EXPECT_EQ(outcome(detail), c.detail_error);
    if (detail.ok()) {
      EXPECT_EQ(detail->size(), c.detail_size);
    }
  }
  // A refusal is told apart by its error kind as well as by its text.
  auto refused = stock::batch_list_from_reply(parse(failed_batch));
  ASSERT_FALSE(refused.ok());
  ASSERT_NE(refused.error().get<SdkError>(), nullptr);
  EXPECT_EQ(refused.error().get<SdkError>()->kind, SdkError::Kind::ResponseError);
}

TEST(FillHistoryReply, ShapesAndReaderFailures) {
  struct Case {
    const char* name;
    std::string reply;
    const char* error;  // "" success
    std::size_t fills;
  };
  const std::string two = std::string("[") + kFill + "," + kFill + "]";
  // The fills sit under XBFTXFILS.XBFTXFILS or in a one-element array wrapping that object. A bare
  // text or an array of another length is an empty success. A missing or null outer or inner node
  // gives "查無資料". An inner value that is not a list, or a fill with a bad field, is a wrapped
  // parse failure.
  const Case cases[] = {
      {"list", std::string(R"({"XBFTXFILS":{"XBFTXFILS":)") + two + "}}", "", 2},
      {"empty list", R"({"XBFTXFILS":{"XBFTXFILS":[]}})", "", 0},
      {"one-element array form", std::string(R"([{"XBFTXFILS":)") + two + "}]", "", 2},
      {"a bare text", R"("no fills")", "", 0},
      {"a two-element array", R"([1,2])", "", 0},
      {"no XBFTXFILS", R"({"TAStatus":{}})", "查無資料", 0},
      {"XBFTXFILS null", R"({"XBFTXFILS":null})", "查無資料", 0},
      {"no inner list", R"({"XBFTXFILS":{}})", "查無資料", 0},
      {"inner list null", R"({"XBFTXFILS":{"XBFTXFILS":null}})", "查無資料", 0},
      {"inner list a text", R"({"XBFTXFILS":{"XBFTXFILS":"none"}})",
       "回傳格式解析失敗: 原因 invalid type: string \"none\", expected a sequence 請洽所屬營業員", 0},
      {"inner list a number", R"({"XBFTXFILS":{"XBFTXFILS":0}})",
       "回傳格式解析失敗: 原因 invalid type: integer `0`, expected a sequence 請洽所屬營業員", 0},
      {"inner list an object", std::string(R"({"XBFTXFILS":{"XBFTXFILS":)") + kFill + "}}",
       "回傳格式解析失敗: 原因 invalid type: map, expected a sequence 請洽所屬營業員", 0},
      {"fill without agpr",
       R"({"XBFTXFILS":{"XBFTXFILS":[{"date":"d","comp":1,"sett":"s","comm":"c","symb":"s",)"
       R"("losh":1,"txtr":0,"fxse":"f","agsh":1,"fxpr":1,"fxtm":"t"}]}})",
       "回傳格式解析失敗: 原因 missing field `agpr` 請洽所屬營業員", 0},
      {"agsh in fractional form",
       std::string(R"({"XBFTXFILS":{"XBFTXFILS":[)") + with(kFill, R"("agsh":1000.0)") + "]}}",
       "回傳格式解析失敗: 原因 invalid type: floating point `1000.0`, expected i32 請洽所屬營業員", 0},
      {"losh null", std::string(R"({"XBFTXFILS":{"XBFTXFILS":[)") + with(kFill, R"("losh":null)") + "]}}",
       "回傳格式解析失敗: 原因 invalid type: null, expected i64 請洽所屬營業員", 0},
      {"first and third fail",
       std::string(R"({"XBFTXFILS":{"XBFTXFILS":[)") + with(kFill, R"("date":1)") + "," + kFill + "," +
           with(kFill, R"("comm":2)") + "]}}",
       "回傳格式解析失敗: 原因 invalid type: integer `1`, expected a string 請洽所屬營業員", 0},
  };
  // In "first and third fail" only the first entry's reason (date 1) is reported, and no partial
  // list is returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fills = stock::filled_history_from_reply(parse(c.reply));
    EXPECT_EQ(outcome(fills), c.error);
    if (fills.ok()) {
      EXPECT_EQ(fills->size(), c.fills);
    }
  }
}

TEST(FillHistoryReply, FieldsOfAFill) {
  // losh 3 and txse null override kFill's values, agpr becomes the integer 10, and clor supplies
  // the user text.
  auto fills = stock::filled_history_from_reply(parse(
      std::string(R"({"XBFTXFILS":{"XBFTXFILS":[)") +
      with(kFill, R"("losh":3,"txse":null,"agpr":10,"clor":"Note1")") + "]}}"));
  ASSERT_TRUE(fills.ok()) << fills.error().display();
  ASSERT_EQ(fills->size(), 1U);
  const FilledData& fill = fills->front();
  // The numeric comp 6460 becomes the branch text.
  EXPECT_EQ(fill.branch_no, "6460");
  // losh 3 maps to no known side, so buy_sell is UnSupported.
  EXPECT_EQ(fill.buy_sell, BSAction::UnSupported);
  EXPECT_EQ(fill.order_type, OrderType::Stock);
  EXPECT_EQ(fill.seq_no, std::nullopt);
  // The integer agpr 10 is read as the double 10.0.
  EXPECT_EQ(fill.filled_avg_price, 10.0);
  // filled_qty comes from kFill's agsh 1000.
  EXPECT_EQ(fill.filled_qty, 1000);
  EXPECT_EQ(fill.user_def, "Note1");
}

TEST(OrderResultSteps, AStepListThatDoesNotReadIsDroppedWithAWarning) {
  // The test log must be installed so the WARN records can be read back from its directory.
  const auto& log = testing::test_log();
  ASSERT_TRUE(log.installed);
  // In the first order the steps are a bare array, in the second a wrapped list whose step lacks
  // tttm, and in the third a wrapped list with a valid step. An unreadable step list drops only
  // the details; the order itself still reads.
  auto orders = read_stock_order_results(parse(std::string("[") +
      with(kOrder, R"("XBFTXSTTS":[{"tttm":"093000000"}])") + "," +
      with(kOrder, R"("XBFTXSTTS":{"XBFTXSTTS":[{"tttp":15}]})") + "," +
      with(kOrder, R"("XBFTXSTTS":{"XBFTXSTTS":[{"tttm":"093000000"}]})") + "]"));
  ASSERT_TRUE(orders.ok()) << orders.error().display();
  ASSERT_EQ(orders->size(), 3U);
  EXPECT_FALSE((*orders)[0].details.has_value());
  EXPECT_FALSE((*orders)[1].details.has_value());
  ASSERT_TRUE((*orders)[2].details.has_value());
  EXPECT_EQ((*orders)[2].details->size(), 1U);
  // Records are read from the whole log directory, and the target names the module that writes the
  // warning.
  const auto records = testing::program_records(log.dir);
  const std::string target = "sdk_core::zelan::models::order_result";
  EXPECT_TRUE(testing::has_record(records, "WARN", target,
      "[order result] change steps (XBFTXSTTS) not read and left out: invalid type: map, expected a sequence"));
  EXPECT_TRUE(testing::has_record(records, "WARN", target,
      "[order result] change steps (XBFTXSTTS) not read and left out: missing field `tttm`"));
}

TEST(OrderResultSteps, ANullStepListIsNoStepsWithoutAWarning) {
  const auto& log = testing::test_log();
  ASSERT_TRUE(log.installed);
  // A null step list is placed in both a stock and a futures order record.
  const std::string null_steps = R"("XBFTXSTTS":null)";
  auto stock_orders = read_stock_order_results(parse("[" + with(kOrder, null_steps) + "]"));
  ASSERT_TRUE(stock_orders.ok()) << stock_orders.error().display();
  EXPECT_FALSE(stock_orders->front().details.has_value());
  auto futopt_orders = read_futopt_order_results(parse(
      "[" + with(R"({"domn":2,"date":"20261213","lino":1,"txse":"1","comp":1590,"sett":"9"})",
                 null_steps) +
      "]"));
  ASSERT_TRUE(futopt_orders.ok()) << futopt_orders.error().display();
  EXPECT_FALSE(futopt_orders->front().details.has_value());
  // Every record in the log is scanned, so no null-step warning may come from either reader.
  for (const std::string& record : testing::program_records(log.dir)) {
    EXPECT_EQ(record.find("left out: invalid type: null"), std::string::npos)
        << record;
  }
}

TEST(BatchBody, EntryKeysCarryTheirPositionInByteOrder) {
  std::vector<BatchCancelEntry> entries;
  // Twelve entries give two-digit numbers, which show how the keys sort.
  for (int i = 1; i <= 12; ++i) {
    std::string seq(1, 'S');  // (`"S" + text` trips a GCC 12 -Wrestrict false alarm)
    seq += std::to_string(i);
    entries.push_back({seq, MarketType::Odd});
  }
  Json body = Json::object();
  // For each entry, write_numbered writes a lino key and a txse key numbered from 1, so 12 entries
  // give 24 keys.
  write_numbered(body, entries);
  std::vector<std::string> keys;
  // The keys iterate in byte order, so "lino10" comes before "lino2", and every lino key comes
  // before every txse key.
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  const std::vector<std::string> lino_keys(keys.begin(), keys.begin() + 12);
  EXPECT_EQ(lino_keys, (std::vector<std::string>{"lino1", "lino10", "lino11", "lino12", "lino2",
                                                  "lino3", "lino4", "lino5", "lino6", "lino7",
                                                  "lino8", "lino9"}));
  EXPECT_EQ(body["txse12"], "S12");
  // MarketType::Odd is written as the lino code "20".
  EXPECT_EQ(body["lino1"], "20");
  EXPECT_FALSE(body.contains("txse0"));
  EXPECT_EQ(body.size(), 24U);

  // Only stock_no and quantity are set; every other code below comes from the Order's default
  // values.
  Order order;
  order.stock_no = "2881";
  order.quantity = 2000;
  Json placed = Json::object();
  write_numbered(placed, std::vector<BatchOrderEntry>{batch_order_entry(order)});
  // A single entry gives suffix 1 on all nine keys; the quantity stays a JSON number, txpr is
  // null, and the other codes are text.
  EXPECT_EQ(write_json(placed),
            R"({"lino1":"0","losh1":"1","sess1":"0","symb1":"2881","txcn1":"0","txpr1":null,)"
            R"("txpt1":"0","txsh1":2000,"txtr1":"0"})");
}

}  // namespace
}  // namespace zelan
