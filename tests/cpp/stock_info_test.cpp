// Stock information, quotes, reservations and transfers: the readers of
// their replies (one table of reply shapes per reader), and the services
// against a fake gateway link: what each sends (never signed, even with a
// signer installed), the refusals that send nothing, and the elapsed-time
// lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "support/answering_session.h"
#include "support/fake_gateway.h"
#include "support/test_log.h"
#include "zelan/models/reservation_records.h"
#include "zelan/models/stock_info_records.h"
#include "zelan/models/wire_described.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/stock/info.h"
#include "zelan/zelan_sdk/stock/quotes.h"
#include "zelan/zelan_sdk/stock/reservations.h"

namespace zelan {
namespace {

using testing::FakeGateway;

// Calls value() directly, so every reply text in this file has to be well-formed JSON.
Json parse(std::string_view text) { return parse_json(text).value(); }

template <class T>
std::string outcome(const Result<T>& r) {
  // "ok" stands for success so that the tables can hold plain strings.
  return r.ok() ? "ok" : r.error().display();
}

// The wrapping that the reply readers put around a record reader's reason, e.g. "missing field
// `symb`" becomes "回傳格式解析失敗: 原因 missing field `symb` 請洽所屬營業員".
std::string parse_failure(const std::string& reason) {
  return "回傳格式解析失敗: 原因 " + reason + " 請洽所屬營業員";
}

// ------------------------------------------------------------ gauge replies

std::string gauges(const std::string& list) {
  // Nests the given list at XBIFSINSS.XBIFSINSS[0].XPIGAUGES.XPIGAUGES, the path that both gauge
  // readers follow.
  return R"({"XBIFSINSS":{"XBIFSINSS":[{"XPIGAUGES":{"XPIGAUGES":)" + list + "}}]}}";
}

TEST(StockInfoReaders, EveryReplyShapeOfBothReaders) {
  struct Shape {
    const char* name;
    std::string reply;
    std::string info;    // the day-trade information outcome
    std::string margin;  // the margin quota outcome
  };
  // ggno 1 entries belong to the day-trade information and ggno 3 entries to the margin quota. A
  // reply without the path gives "查無資料", and a path without entries of the reader's kind gives
  // "無資料". A field error fails only the reader of that entry's kind, and these reasons come back
  // without the parse-failure wrapping.
  const Shape shapes[] = {
      {"no path", R"({"TAStatus":{}})", "查無資料", "查無資料"},
      {"empty list", gauges("[]"), "無資料", "無資料"},
      {"only margin entries", gauges(R"([{"ggno":3,"ggdd":"1"}])"), "無資料", "ok"},
      {"only information entries", gauges(R"([{"ggno":1,"ggdd":"1"}])"), "ok", "無資料"},
      {"list an object", gauges("{}"), "invalid type: map, expected a sequence",
       "invalid type: map, expected a sequence"},
      {"entry not an object", gauges("[5]"), "invalid type: integer `5`, expected struct StockInfoQuota",
       "invalid type: integer `5`, expected struct MarginQuota"},
      {"entry without ggno", gauges(R"([{"ggdd":"1"}])"), "missing field `ggno`",
       "missing field `ggno`"},
      {"ggno a fraction", gauges(R"([{"ggno":1.5,"ggdd":"1"}])"),
       "invalid type: floating point `1.5`, expected i64",
       "invalid type: floating point `1.5`, expected i64"},
      // A margin entry without its date fails the margin query only.
      {"margin entry without ggdd", gauges(R"([{"ggno":3},{"ggno":1,"ggdd":"1"}])"), "ok",
       "missing field `ggdd`"},
      {"information entry without ggdd", gauges(R"([{"ggno":1},{"ggno":3,"ggdd":"1"}])"),
       "missing field `ggdd`", "ok"},
      {"ggif a fraction", gauges(R"([{"ggno":1,"ggdd":"1","ggif":1.5}])"),
       "invalid type: floating point `1.5`, expected i32", "無資料"},
      {"gglx out of range", gauges(R"([{"ggno":3,"ggdd":"1","gglx":3000000000}])"), "無資料",
       "invalid value: integer `3000000000`, expected i32"},
  };
  // Every shape goes through both readers, so each row pins the outcome of each one.
  for (const Shape& s : shapes) {
    EXPECT_EQ(outcome(stock_info_quota_from_reply(parse(s.reply))), s.info) << s.name;
    EXPECT_EQ(outcome(margin_quota_from_reply(parse(s.reply))), s.margin) << s.name;
  }
}

TEST(StockInfoReaders, TheFirstTwoInformationEntriesMergeFieldByField) {
  // value() here means a failed read cannot go unnoticed in these cases.
  const auto read = [](const std::string& list) {
    return stock_info_quota_from_reply(parse(gauges(list))).value();
  };
  // One entry: unchanged, absent fields absent.
  EXPECT_EQ(read(R"([{"ggno":1,"ggdd":"D1","ggso":5}])"),
            (StockInfoQuota{std::nullopt, "D1", 5, std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt}));
  // Day-trade quantities from the first, pre-collection from the second;
  // date and symbol always the first's; the third changes nothing; margin
  // entries are passed over.
  EXPECT_EQ(read(R"([{"ggno":1,"ggdd":"D1","ggso":10,"ggsr":9},
                    {"ggno":3,"ggdd":"M","gglo":1},
                    {"ggno":2,"ggdd":"D2","symb":"2330","gglo":7,"gglr":8,"ggif":2,"ggax":"A"},
                    {"ggno":1,"ggdd":"D3","ggso":1,"ggif":5}])"),
            (StockInfoQuota{std::nullopt, "D1", 10, 9, 7, 8, 2, R"("A")"}));
  // The disposition status is the value as JSON text.
  struct Ggax {
    const char* json;
    std::optional<std::string> text;
  };
  // The disposition status keeps the JSON text: a string keeps its quotes, object keys come out
  // sorted ({"b":1,"a":[2]} gives {"a":[2],"b":1}), and null gives no value.
  for (const Ggax& g : {Ggax{"0", "0"}, Ggax{"1.5", "1.5"}, Ggax{R"("A")", R"("A")"},
                        Ggax{"true", "true"}, Ggax{R"({"b":1,"a":[2]})", R"({"a":[2],"b":1})"},
                        Ggax{"null", std::nullopt}}) {
    EXPECT_EQ(read(std::string(R"([{"ggno":1,"ggdd":"D","ggax":)") + g.json + "}]")
                  .disposition_status,
              g.text)
        << g.json;
  }
}

TEST(StockInfoReaders, MarginQuotaIsTheFirstMarginEntry) {
  // The information entry is skipped, the first ggno 3 entry (M1) is read, and the later M2 entry
  // is ignored.
  auto quota = margin_quota_from_reply(parse(gauges(
      R"([{"ggno":1,"ggdd":"I"},{"ggno":3,"ggdd":"M1","symb":"2330","ggso":1,"ggsr":2,"gglo":3,"gglr":4,"gglx":60,"ggsx":90},{"ggno":3,"ggdd":"M2"}])")));
  ASSERT_TRUE(quota.ok());
  // The fields in order: symbol, date, ggso, ggsr, gglo, gglr, gglx, ggsx.
  EXPECT_EQ(quota.value(), (MarginQuota{"2330", "M1", 1, 2, 3, 4, 60, 90}));
}

// ------------------------------------------------------------ quote replies

const char* kQuoteKeys = R"("mark":"TAIEX","symb":"2330","bord":"0","lino":0,"txun":1000,"time":"093000")";

TEST(SymbolQuoteReplies, EverySnapshotReplyShape) {
  // A complete quote object, built from the shared quote keys.
  const std::string quote = std::string("{") + kQuoteKeys + "}";
  struct Shape {
    const char* name;
    std::string reply;
    std::string outcome;
    std::size_t count;
  };
  // A break anywhere in the NFSLISTSS.NFSLISTSS path, including an inner value that is not a list,
  // gives "查無資料" rather than a parse failure. One unreadable entry fails the whole read with its
  // bare reason.
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", "查無資料", 0},
      {"outer not an object", R"({"NFSLISTSS":[]})", "查無資料", 0},
      {"inner missing", R"({"NFSLISTSS":{}})", "查無資料", 0},
      {"inner not a list", R"({"NFSLISTSS":{"NFSLISTSS":{}}})", "查無資料", 0},
      {"empty", R"({"NFSLISTSS":{"NFSLISTSS":[]}})", "ok", 0},
      {"two", R"({"NFSLISTSS":{"NFSLISTSS":[)" + quote + "," + quote + "]}}", "ok", 2},
      {"second without time",
       R"({"NFSLISTSS":{"NFSLISTSS":[)" + quote + R"(,{"mark":"TAIEX","symb":"1","bord":"3","lino":0,"txun":1}]}})",
       "missing field `time`", 0},
  };
  for (const Shape& s : shapes) {
    auto read = stock::symbol_snapshot_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(read), s.outcome) << s.name;
    if (read.ok()) {
      // The count is checked only when the read succeeds.
      EXPECT_EQ(read.value().size(), s.count) << s.name;
    }
  }
}

// ------------------------------------------------------------ reservation records

TEST(ReservationRecords, DefaultsRequiredKeysAndKinds) {
  struct Case {
    const char* name;
    // A plain function pointer, so each row holds one of the captureless lambdas below.
    std::string (*read)(const Json&);
    const char* json;
    const char* outcome;
  };
  const auto cash = [](const Json& v) { return outcome(wire::read_described<ReserveCashRecord>(v)); };
  const auto summary = [](const Json& v) {
    return outcome(wire::read_described<ReserveCashSummary>(v));
  };
  const auto transfer = [](const Json& v) { return outcome(wire::read_described<TransferRecord>(v)); };
  const auto item = [](const Json& v) { return outcome(wire::read_described<ReserveStockItem>(v)); };
  // comp must be a number and txst must fit in i32. A transfer needs symb as a string, and txdt
  // cannot be null. txsh must be a whole number, not a fraction or a string. mark accepts only a
  // string or a map with a single key.
  const Case cases[] = {
      {"cash without comp nor sett", cash, R"({})", "missing field `comp`"},
      {"cash comp a string", cash, R"({"comp":"6460","sett":"1"})",
       "invalid type: string \"6460\", expected f64"},
      {"cash minimal", cash, R"({"comp":6460,"sett":"1"})", "ok"},
      {"cash txst out of range", cash, R"({"comp":6460,"sett":"1","txst":3000000000})",
       "invalid value: integer `3000000000`, expected i32"},
      {"summary minimal", summary, R"({"comp":6460,"sett":"1"})", "ok"},
      {"transfer without symb", transfer, R"({"txse":"1"})", "missing field `symb`"},
      {"transfer symb null", transfer, R"({"symb":null})", "invalid type: null, expected a string"},
      {"transfer txdt null", transfer, R"({"symb":"2330","txdt":null})",
       "invalid type: null, expected a string"},
      {"transfer txsh a fraction", transfer, R"({"symb":"2330","txsh":1000.0})",
       "invalid type: floating point `1000.0`, expected i64"},
      {"transfer txsh a string", transfer, R"({"symb":"2330","txsh":"1000"})",
       "invalid type: string \"1000\", expected i64"},
      {"item mark a number", item, R"({"symb":"2330","mark":1})",
       "invalid type: integer `1`, expected string or map"},
      {"item mark null", item, R"({"symb":"2330","mark":null})",
       "invalid type: null, expected string or map"},
      {"item mark a map of two", item, R"({"symb":"2330","mark":{"TAIEX":null,"x":null}})",
       "invalid value: map, expected map with a single key"},
  };
  // Each row gives the bare reason, with no parse-failure wrapping.
  for (const Case& c : cases) EXPECT_EQ(c.read(parse(c.json)), c.outcome) << c.name;

  // The numeric comp 64.5 becomes the text "64.5", txsh 9 fills the seventh field, and absent
  // fields default to "" and 0.
  EXPECT_EQ(wire::read_described<ReserveCashRecord>(parse(R"({"comp":64.5,"sett":"1","txsh":9})")).value(),
            (ReserveCashRecord{"", "", "", "64.5", "1", "", 9, 0}));
  EXPECT_EQ(wire::read_described<ReserveCashSummary>(parse(R"({"comp":6460,"sett":"1"})")).value(),
            (ReserveCashSummary{"6460", "1", "", 0, 0, 0}));
  EXPECT_EQ(wire::read_described<TransferRecord>(parse(R"({"symb":"2330"})")).value(),
            (TransferRecord{"", "", "", "2330", 0, "", "", 0}));
  struct Mark {
    const char* json;
    Market market;
  };
  // An unknown name gives Unsupported, and a single-key map is read by its key.
  for (const Mark& m : {Mark{R"("TAIEX")", Market::Taiex}, Mark{R"("TAISDAQ")", Market::Taisdaq},
                        Mark{R"("TAIEMG")", Market::Taiemg}, Mark{R"("OTHER")", Market::Unsupported},
                        Mark{R"({"TAISDAQ":null})", Market::Taisdaq}}) {
    EXPECT_EQ(wire::read_market_name(parse(m.json)).value(), m.market) << m.json;
  }
  // A missing mark leaves the market Unsupported.
  EXPECT_EQ(wire::read_described<ReserveStockItem>(parse(R"({"symb":"2330"})")).value().market,
            Market::Unsupported);
}

TEST(ReservationRecords, EveryListReplyShape) {
  struct Shape {
    const char* name;
    const char* reply;
    std::string outcome;
    std::vector<std::string> stocks;
  };
  // A missing or non-object node, a missing or null list, and an empty array all give an empty
  // success. A single object is read as a one-record list. An unreadable record anywhere fails the
  // whole list, and a list given as text, a number or a boolean is a wrapped type failure.
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", "ok", {}},
      {"node a text", R"({"XBFTXORDS":"x"})", "ok", {}},
      {"node empty", R"({"XBFTXORDS":{}})", "ok", {}},
      {"list null", R"({"XBFTXORDS":{"XBFTXORDS":null}})", "ok", {}},
      {"one object", R"({"XBFTXORDS":{"XBFTXORDS":{"symb":"2330"}}})", "ok", {"2330"}},
      {"three", R"({"XBFTXORDS":{"XBFTXORDS":[{"symb":"1"},{"symb":"2"},{"symb":"3"}]}})", "ok",
       {"1", "2", "3"}},
      {"empty array", R"({"XBFTXORDS":{"XBFTXORDS":[]}})", "ok", {}},
      {"second unreadable", R"({"XBFTXORDS":{"XBFTXORDS":[{"symb":"1"},{"mark":"TAIEX"}]}})",
       parse_failure("missing field `symb`"), {}},
      {"object unreadable", R"({"XBFTXORDS":{"XBFTXORDS":{"txsh":1}}})",
       parse_failure("missing field `symb`"), {}},
      {"list a text", R"({"XBFTXORDS":{"XBFTXORDS":"none"}})",
       parse_failure("invalid type: string \"none\", expected a sequence"), {}},
      {"list a number", R"({"XBFTXORDS":{"XBFTXORDS":0}})",
       parse_failure("invalid type: integer `0`, expected a sequence"), {}},
      {"list a boolean", R"({"XBFTXORDS":{"XBFTXORDS":false}})",
       parse_failure("invalid type: boolean `false`, expected a sequence"), {}},
  };
  for (const Shape& s : shapes) {
    const Json reply = parse(s.reply);
    // The same reply goes through three record types, which must agree on the outcome; the stock
    // numbers are checked on the transfers only.
    auto transfers = xbf_records_from_reply<TransferRecord>(reply);
    auto reserved = xbf_records_from_reply<ReserveStockItem>(reply);
    auto inventory = xbf_records_from_reply<TransferInventoryItem>(reply);
    EXPECT_EQ(outcome(transfers), s.outcome) << s.name;
    EXPECT_EQ(outcome(reserved), s.outcome) << s.name;
    EXPECT_EQ(outcome(inventory), s.outcome) << s.name;
    if (!transfers.ok()) continue;
    std::vector<std::string> stocks;
    for (const TransferRecord& t : transfers.value()) stocks.push_back(t.stock_no);
    EXPECT_EQ(stocks, s.stocks) << s.name;
  }
}

TEST(ReservationRecords, NumbersAsJavaScriptWritesThem) {
  // These numbers print the way JavaScript turns a number into text: -0 becomes "0", non-finite
  // values become words, and 1e20 is written out in full digits, not in exponent form.
  EXPECT_EQ(stock::number_as_given(2.9), "2.9");
  EXPECT_EQ(stock::number_as_given(-1), "-1");
  EXPECT_EQ(stock::number_as_given(-0.0), "0");
  EXPECT_EQ(stock::number_as_given(std::nan("")), "NaN");
  EXPECT_EQ(stock::number_as_given(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(stock::number_as_given(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(stock::number_as_given(1e20), "100000000000000000000");
}

// ------------------------------------------------------------ services

std::string client_log() {
  // Reads today's "client" log file from the test log directory; the tests take the part after a
  // size recorded earlier to see only new lines.
  return testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "client"));
}

// The session's one stock account; its 6460 and 1234567 appear in every expected body as comp and
// sett.
Account stock_account() { return Account{"Tester", "6460", "1234567", "stock"}; }

// A status block with erro "1"; each service returns its cause "[E99]系統忙碌" as the error text.
const char* kRefusal =
    R"({"TAStatus":{"date":"20261213","time":"093000","code":1,"count":0,"erro":"1","cause":"[E99]系統忙碌"}})";

class StockInfoServicesTest : public testing::AnsweringSession {
 protected:
  StockInfoServicesTest() : AnsweringSession({stock_account()}) {}

  // The frames sent since the last call: "{intf} {oprn}" and the body.
  std::vector<std::pair<std::string, Json>> sent() {
    // Turns each header into "{intf} {oprn}" with method_of. Tests call sent() at the end of a
    // loop to use up frames, so the next check starts from none.
    std::vector<std::pair<std::string, Json>> out;
    for (auto& [header, body] : new_frames()) out.emplace_back(method_of(header), body);
    return out;
  }
};

// Each service as one call: its result reduced to "ok" or the failure text.
struct Service {
  const char* name;
  // A captureless lambda that calls the service and reduces its Result through outcome.
  std::string (*run)(SdkClient&, const Account&);
  const char* method;  // "{intf} {oprn}"
  // Null for the two quote services; expected_body builds their bodies whole.
  const char* body;    // the body's own keys, beside the account and the common part
  bool sends_account;
  const char* elapsed;     // the elapsed-time line
  bool elapsed_when_refused;  // whether it is written when the gateway refuses
  // True for the reservation and transfer services only; these are the ones refused when the key's
  // scopes hold only StockTrading.
  bool asks_permission;
};

// Computed once; the quote and snapshot bodies carry this date as digits.
const std::string kToday = dates::digits_text(dates::utc_today());

// Eleven services. margin_quota shares its method and body shape with daytrade_and_stock_info and
// sends " 2330" with its leading space. The amounts go out as text (1000 becomes "1000").
const Service kServices[] = {
    {"daytrade_and_stock_info",
     [](SdkClient& c, const Account& a) { return outcome(stock::daytrade_and_stock_info(c, a, "2330")); },
     "ICPXBI RepXBIFSINS", R"({"lino":"0","symb":"2330","_mref":"2"})", true,
     "[daytrade_and_stock_info]: ", true, false},
    {"margin_quota",
     [](SdkClient& c, const Account& a) { return outcome(stock::margin_quota(c, a, " 2330")); },
     "ICPXBI RepXBIFSINS", R"({"lino":"0","symb":" 2330","_mref":"2"})", true,
     "[margin loan quota]: ", true, false},
    {"query_symbol_quote",
     [](SdkClient& c, const Account& a) {
       return outcome(stock::query_symbol_quote(c, a, "2330", MarketType::Fixing));
     },
     "TASBSComMgmt GetNFSLists", nullptr, true, "[query_symbol_quote]: ", true, false},
    {"query_symbol_snapshot",
     [](SdkClient& c, const Account& a) {
       return outcome(stock::query_symbol_snapshot(
           c, a, MarketType::IntradayOdd, std::vector<StockType>{StockType::CovertBond, StockType::Stock}));
     },
     "XCPRAL JetXPJDXJOB", nullptr, false, "[query_symbol_snapshot]: ", true, false},
    {"reserve_cash",
     [](SdkClient& c, const Account& a) { return outcome(stock::reserve_cash(c, a, 1000)); },
     "ICPXBF VetXBFTXORD", R"({"_form":"100","lino":"100","symb":"TWD","txsh":"1000"})", true,
     "[reserve_cash]: ", false, true},
    {"query_reserves",
     [](SdkClient& c, const Account& a) { return outcome(stock::query_reserves(c, a)); },
     "ICPXBF LetXBFTXORD", R"({"_form":"100","_oxtz":"120"})", true, "[query_reserves]: ", false,
     true},
    {"reserve_stock",
     [](SdkClient& c, const Account& a) { return outcome(stock::reserve_stock(c, a, "", 1500)); },
     "ICPXBF VetXBFTXORD", R"({"_form":"110","lino":"100","symb":"","txsh":"1500"})", true,
     "[reserve_stock]: ", false, true},
    {"query_reserved_stocks",
     [](SdkClient& c, const Account& a) { return outcome(stock::query_reserved_stocks(c, a)); },
     "ICPXBF LetXBFTXORD", R"({"_form":"110"})", true, "[query_reserved_stocks]: ", false, true},
    {"transfer_stock",
     [](SdkClient& c, const Account& a) {
       // Transfers from "B" to "A"; the symbol keeps its leading space, and the quantity 1 is sent
       // as "1".
       return outcome(stock::transfer_stock(c, a, "B", "A", " 2330", 1));
     },
     "ICPXBF VetXBFTXORD", R"({"_form":"120","symb":" 2330","txsh":"1","op_b":"B","op_a":"A"})",
     true, "[transfer_stock]: ", false, true},
    {"query_transfers",
     [](SdkClient& c, const Account& a) {
       // The first and third arguments are empty, so the body carries only rtdt beside _form and
       // _oxtp "0".
       return outcome(stock::query_transfers(c, a, std::nullopt, "20261231", std::nullopt));
     },
     "ICPXBF LetXBFTXORD", R"({"_form":"120","_oxtp":"0","rtdt":"20261231"})", true,
     "[query_transfers]: ", false, true},
    {"query_transfer_inventory",
     [](SdkClient& c, const Account& a) { return outcome(stock::query_transfer_inventory(c, a)); },
     "ICPXBF LetXBFTXORD", R"({"_form":"120","_oxtp":"120"})", true,
     "[query_transfer_inventory]: ", false, true},
};

// Adds the common part (comp, sett, domn "1", sbdm "0", _json 1) to the service's own keys; the
// two quote services get full bodies instead.
Json expected_body(const Service& s) {
  if (std::string(s.name) == "query_symbol_quote") {
    // lino "30" is the code for MarketType::Fixing.
    return Json{{"comp", "6460"}, {"sett", "1234567"}, {"domn", "1"}, {"sbdm", "0"},
                {"lino", "30"},   {"symb", "2330"},    {"date", kToday}, {"_json", 1}};
  }
  if (std::string(s.name) == "query_symbol_snapshot") {
    // IntradayOdd gives lino "20", and CovertBond then Stock give revi ",[1,0]@JSON"; this body
    // carries comp "0" and no sett, matching sends_account false.
    return Json{{"domn", "1"},      {"peri", "0"},     {"date", kToday}, {"lino", "20"},
                {"mode", "2"},      {"comp", "0"},     {"ptid", "PUBLIC"}, {"file", "LISTS"},
                {"revi", ",[1,0]@JSON"}, {"jdst", "0"}, {"_json", 1}};
  }
  Json body = parse(s.body);
  body["comp"] = "6460";
  body["sett"] = "1234567";
  body["domn"] = "1";
  body["sbdm"] = "0";
  body["_json"] = 1;
  return body;
}

// Each call must send exactly one frame, with the expected method and the full body compared as
// JSON, and no body may carry _sigs.
TEST_F(StockInfoServicesTest, EachSendsItsOwnBodyUnsigned) {
  for (const Service& s : kServices) {
    s.run(client_, stock_account());
    auto frames = sent();
    ASSERT_EQ(frames.size(), 1u) << s.name;
    EXPECT_EQ(frames[0].first, s.method) << s.name;
    EXPECT_EQ(frames[0].second, expected_body(s)) << s.name;
    EXPECT_FALSE(frames[0].second.contains("_sigs")) << s.name;
  }
}

// A cause of any length comes back from every service bounded: its first
// 4,094 bytes (the limit falls inside a character) and the count of the rest.
TEST_F(StockInfoServicesTest, ALongCauseIsBoundedInEveryServicesMessage) {
  // "[E99]" is 5 bytes and each 忙 is 3 bytes, so the loop stops at 1,048,577 bytes; after the
  // first 4,094 bytes, 1,044,483 are left out.
  std::string cause = "[E99]";
  while (cause.size() < (1u << 20)) cause += "忙";
  const std::string refusal = write_json(Json{{"TAStatus",
      {{"date", "20261213"}, {"time", "093000"}, {"code", 1}, {"count", 0}, {"erro", "1"}, {"cause", cause}}}});
  // One refusal per oprn covers all five operations the services use.
  for (const char* oprn : {"RepXBIFSINS", "GetNFSLists", "JetXPJDXJOB", "VetXBFTXORD", "LetXBFTXORD"})
    answer(oprn, refusal);
  for (const Service& s : kServices) {
    EXPECT_EQ(s.run(client_, stock_account()), cause.substr(0, 4094) + "… (1044483 bytes left out)") << s.name;
    // Uses up the frame so the next service starts from none.
    sent();
  }
}

TEST_F(StockInfoServicesTest, ElapsedLinesAndTheGatewaysRefusal) {
  for (const char* oprn : {"RepXBIFSINS", "GetNFSLists", "JetXPJDXJOB", "VetXBFTXORD", "LetXBFTXORD"})
    answer(oprn, kRefusal);
  for (const Service& s : kServices) {
    // The log size before the call limits the search to this call's lines.
    const std::size_t before = client_log().size();
    EXPECT_EQ(s.run(client_, stock_account()), "[E99]系統忙碌") << s.name;
    // A refused call still sent its one frame.
    EXPECT_EQ(sent().size(), 1u) << s.name;
    // Only the four information and quote services write their elapsed line when refused; the
    // reservation and transfer services do not.
    const bool written = client_log().substr(before).find(s.elapsed) != std::string::npos;
    EXPECT_EQ(written, s.elapsed_when_refused) << s.name;
  }
  // With the canned answers cleared, every service writes its elapsed line whatever its outcome,
  // so the results are not checked here.
  clear_answers();
  for (const Service& s : kServices) {
    const std::size_t before = client_log().size();
    s.run(client_, stock_account());
    EXPECT_NE(client_log().substr(before).find(s.elapsed), std::string::npos) << s.name;
  }
  sent();
}

TEST_F(StockInfoServicesTest, AnAbsentAnswerAsEachServiceDescribesIt) {
  // A reply that passes its status check and carries nothing else: the
  // lists of the reservation queries are empty, every other answer is
  // EmptyTargetResponseError.
  const std::map<std::string, std::string> absent = {
      {"query_reserved_stocks", "ok"}, {"query_transfers", "ok"}, {"query_transfer_inventory", "ok"}};
  // An empty object passes the status check and carries no data node.
  for (const char* oprn : {"RepXBIFSINS", "GetNFSLists", "JetXPJDXJOB", "VetXBFTXORD", "LetXBFTXORD"})
    answer(oprn, "{}");
  for (const Service& s : kServices) {
    const auto it = absent.find(s.name);
    EXPECT_EQ(s.run(client_, stock_account()), it == absent.end() ? "查無資料" : it->second)
        << s.name;
  }
  sent();
}

TEST_F(StockInfoServicesTest, ChecksStopEveryServiceBeforeAnythingIsSent) {
  // A futures account of the session claiming to be a stock account: the
  // type stored at login counts.
  insert_accounts(client_, {Account{"Tester", "1590", "9876543", "futopt"}}, LoginKind::Dma);
  const Account futures{"Tester", "1590", "9876543", "stock"};
  const Account unknown{"Tester", "6460", "7654321", "stock"};
  for (const Service& s : kServices) {
    EXPECT_EQ(s.run(client_, futures), "帳號類別錯誤") << s.name;
    EXPECT_EQ(s.run(client_, unknown), "帳號類別錯誤") << s.name;
  }
  // The refusals above sent nothing.
  EXPECT_TRUE(sent().empty());
  {
    // The permission set is replaced under its mutex, keeping only StockTrading.
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockTrading};
  }
  for (const Service& s : kServices) {
    const std::string result = s.run(client_, stock_account());
    // Only services with asks_permission fail with the key message, and they send nothing; every
    // other service sends its one frame.
    EXPECT_EQ(result == "此 API KEY 未授權該功能", s.asks_permission) << s.name << result;
    EXPECT_EQ(sent().size(), s.asks_permission ? 0u : 1u) << s.name;
  }
}

TEST_F(StockInfoServicesTest, RefusedValuesSendNothing) {
  const Account a = stock_account();
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Refusal {
    std::string result;
    const char* message;
  };
  // Amounts and share counts must be above 0. A transfer also refuses 2.9, 0.5, NaN, Infinity and
  // 1e19, and the message prints the value with number_as_given. The quote refuses Odd and Emg,
  // and the snapshot refuses EmgOdd and UnDefined.
  const Refusal refusals[] = {
      {outcome(stock::reserve_cash(client_, a, 0)), "預繳金額必須大於 0，收到 0"},
      {outcome(stock::reserve_cash(client_, a, -5)), "預繳金額必須大於 0，收到 -5"},
      {outcome(stock::reserve_stock(client_, a, "2330", 0)), "圈券股數必須大於 0，收到 0"},
      {outcome(stock::reserve_stock(client_, a, "2330", -1000)), "圈券股數必須大於 0，收到 -1000"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", 0)), "匯撥股數必須大於 0，收到 0"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", -1)), "匯撥股數必須大於 0，收到 -1"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", 2.9)), "匯撥股數必須大於 0，收到 2.9"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", 0.5)), "匯撥股數必須大於 0，收到 0.5"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", nan)), "匯撥股數必須大於 0，收到 NaN"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", inf)),
       "匯撥股數必須大於 0，收到 Infinity"},
      {outcome(stock::transfer_stock(client_, a, "B", "A", "2330", 1e19)),
       "匯撥股數必須大於 0，收到 10000000000000000000"},
      {outcome(stock::query_symbol_quote(client_, a, "2330", MarketType::Odd)), "不支援此 MarketType"},
      {outcome(stock::query_symbol_quote(client_, a, "2330", MarketType::Emg)), "不支援此 MarketType"},
      {outcome(stock::query_symbol_snapshot(client_, a, MarketType::EmgOdd, std::nullopt)),
       "不支援此 MarketType"},
      {outcome(stock::query_symbol_snapshot(client_, a, MarketType::UnDefined, std::nullopt)),
       "不支援此 MarketType"},
  };
  for (const Refusal& r : refusals) EXPECT_EQ(r.result, r.message);
  EXPECT_TRUE(sent().empty());
  // The account check comes before the value check.
  EXPECT_EQ(outcome(stock::reserve_cash(client_, Account{"T", "6460", "7654321", "stock"}, 0)),
            "帳號類別錯誤");
  // With the login flag cleared, the call fails with "Not Login Error" before anything is sent.
  client_.logged_in->store(false);
  EXPECT_EQ(outcome(stock::query_symbol_snapshot(client_, a, std::nullopt, std::nullopt)),
            "Not Login Error");
  EXPECT_TRUE(sent().empty());
}

TEST_F(StockInfoServicesTest, MarketTypesAndStockTypesInTheirCodes) {
  struct Codes {
    std::optional<MarketType> market_type;
    std::optional<std::vector<StockType>> stock_types;
    const char* lino;
    const char* revi;
  };
  // No market type gives lino "0", and no stock types give ",[0]@JSON". Common is "0" and Fixing
  // is "30". An empty list gives "[]", and repeated types are kept in order (Stock 0, EtfAndEtn
  // 3).
  for (const Codes& c : {Codes{std::nullopt, std::nullopt, "0", ",[0]@JSON"},
                         Codes{MarketType::Common, std::vector<StockType>{}, "0", ",[]@JSON"},
                         Codes{MarketType::Fixing,
                               std::vector<StockType>{StockType::Stock, StockType::EtfAndEtn,
                                                      StockType::Stock},
                               "30", ",[0,3,0]@JSON"}}) {
    (void)stock::query_symbol_quote(client_, stock_account(), "2330", c.market_type);
    (void)stock::query_symbol_snapshot(client_, stock_account(), c.market_type, c.stock_types);
    auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    // Both services send the same lino for the same market type.
    EXPECT_EQ(frames[0].second["lino"], c.lino);
    EXPECT_EQ(frames[1].second["lino"], c.lino);
    EXPECT_EQ(frames[1].second["revi"], c.revi);
  }
}

TEST_F(StockInfoServicesTest, RepliesReadIntoTheirRecords) {
  // The quote reads the single NFSLISTS object; snvo 12345678901, beyond the i32 range, is kept
  // whole in total_volume.
  answer("GetNFSLists", std::string(R"({"NFSLISTS":{)") + kQuoteKeys + R"(,"snvo":12345678901}})");
  auto quote = stock::query_symbol_quote(client_, stock_account(), "2330", std::nullopt);
  ASSERT_TRUE(quote.ok()) << quote.error().display();
  EXPECT_EQ(quote.value().total_volume, 12345678901);
  // A quote without symb fails with the bare reason, not the wrapped one.
  answer("GetNFSLists", R"({"NFSLISTS":{"mark":"TAIEX"}})");
  EXPECT_EQ(outcome(stock::query_symbol_quote(client_, stock_account(), "2330", std::nullopt)),
            "missing field `symb`");
  answer("GetNFSLists", "{}");
  EXPECT_EQ(outcome(stock::query_symbol_quote(client_, stock_account(), "2330", std::nullopt)),
            "查無資料");

  // reserve_cash reads the XBFTXORDS node itself as its record.
  answer("VetXBFTXORD", R"({"XBFTXORDS":{"comp":6460,"sett":"1234567","txsh":1000,"txst":1}})");
  auto cash = stock::reserve_cash(client_, stock_account(), 1000);
  ASSERT_TRUE(cash.ok()) << cash.error().display();
  EXPECT_EQ(cash.value(), (ReserveCashRecord{"", "", "", "6460", "1234567", "", 1000, 1}));
  // A reply without the node gives "查無資料" for both reserve_cash and transfer_stock.
  answer("VetXBFTXORD", "{}");
  EXPECT_EQ(outcome(stock::reserve_cash(client_, stock_account(), 1000)), "查無資料");
  EXPECT_EQ(outcome(stock::transfer_stock(client_, stock_account(), "B", "A", "1", 1)), "查無資料");
  // A node that does not read gives the wrapped parse failure.
  answer("VetXBFTXORD", R"({"XBFTXORDS":{"txse":"1"}})");
  EXPECT_EQ(outcome(stock::reserve_stock(client_, stock_account(), "1", 1000)),
            parse_failure("missing field `symb`"));

  // The cash totals are read from the node's own keys; the detail entries are not read.
  answer("LetXBFTXORD",
         R"({"XBFTXORDS":{"comp":6460,"sett":"1234567","txsh":5,"txks":1,"txxs":2,"XBFTXORDS":[{"bad":true}]}})");
  auto totals = stock::query_reserves(client_, stock_account());
  ASSERT_TRUE(totals.ok()) << totals.error().display();
  EXPECT_EQ(totals.value(), (ReserveCashSummary{"6460", "1234567", "", 5, 1, 2}));
  // A single object in place of the list is read as one item, and "TAISDAQ" becomes
  // Market::Taisdaq.
  answer("LetXBFTXORD", R"({"XBFTXORDS":{"XBFTXORDS":{"symb":"2330","mark":"TAISDAQ","txsh":7}}})");
  auto reserved = stock::query_reserved_stocks(client_, stock_account());
  ASSERT_TRUE(reserved.ok()) << reserved.error().display();
  EXPECT_EQ(reserved.value(), (std::vector<ReserveStockItem>{{"2330", Market::Taisdaq, 7}}));
  // Uses up the frames these calls sent.
  sent();
}

}  // namespace
}  // namespace zelan
