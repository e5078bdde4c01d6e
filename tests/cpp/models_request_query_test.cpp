// Query and other body records: exact body text and printed form of each.
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_query.h"

namespace zelan {
namespace {

template <class R>
void expect_record(const R& rec, std::string_view body, std::string_view printed) {
  EXPECT_EQ(write_json(req::request_body(rec)), body);
  EXPECT_EQ(req::printed_form(rec), printed);
}

TEST(RequestQuery, OrderQueries) {
  // Unset optionals are left out of the body, while _zero is always written, even as 0.
  expect_record(OrderResultRequest{"20240105", {}, {}, {}, {}, {}, 0},
                R"({"_zero":0,"date":"20240105"})",
                "OrderResultRequest { date: \"20240105\", date1: None, txse: None, symbol: None, "
                "verb: None, market_type: None, _zero: 0 }");
  // verb goes out as _verb and symbol as symb; Emg gives lino 0.
  expect_record(OrderResultRequest{"20240105", "20240106", "S1", "2330", "1", MarketType::Emg, 1},
                R"({"_verb":"1","_zero":1,"date":"20240105","date1":"20240106","lino":"0","symb":"2330","txse":"S1"})",
                "OrderResultRequest { date: \"20240105\", date1: Some(\"20240106\"), txse: "
                "Some(\"S1\"), symbol: Some(\"2330\"), verb: Some(\"1\"), market_type: Some(Emg), "
                "_zero: 1 }");
  // Here verb is a number, so _verb is written as 3, not as text.
  expect_record(OrderHistoryRequest{"20240105", std::nullopt, 3, 0},
                R"({"_verb":3,"_zero":0,"date":"20240105"})",
                "OrderHistoryRequest { date: \"20240105\", date1: None, verb: 3, _zero: 0 }");
  expect_record(DealtHistoryRequest{"20240105", "20240110", 0},
                R"({"_zero":0,"date":"20240105","date1":"20240110"})",
                "DealtHistoryRequest { date: \"20240105\", date1: Some(\"20240110\"), _zero: 0 }");
  // The futures and options record prints under the name DealtHistoryRequest; Option gives lino 2.
  expect_record(FutOptDealtHistoryRequest{FutOptMarketType::Option, "20240105", std::nullopt, 0},
                R"({"_zero":0,"date":"20240105","lino":"2"})",
                "DealtHistoryRequest { market_type: Option, date: \"20240105\", date1: None, _zero: 0 }");
  // BatchOrderList is written as _oxtp 120.
  expect_record(BatchOrderListRequest{Oxtp::BatchOrderList, "20240105"},
                R"({"_oxtp":"120","date":"20240105"})",
                "BatchOrderListRequest { oxtp: BatchOrderList, date: \"20240105\" }");
  // BatchOrderDetail is 100, and the batch sequence number goes out as txse.
  expect_record(BatchOrderDetailRequest{Oxtp::BatchOrderDetail, "20240105", "B9"},
                R"({"_oxtp":"100","date":"20240105","txse":"B9"})",
                "BatchOrderDetailRequest { oxtp: BatchOrderDetail, date: \"20240105\", "
                "batch_seq_no: \"B9\" }");
}

TEST(RequestQuery, FutOptOrderResultLinoIsTheListWhenBothAreSet) {
  // Value-initialized, so every optional is unset and _zero is 0.
  FutOptOrderResultRequest rec{};
  expect_record(rec, R"({"_zero":0})",
                "FutOptOrderResultRequest { date: None, date1: None, txse: None, symbol: None, "
                "verb: None, market_type: None, market_type2: None, _zero: 0 }");
  rec.market_type = FutOptMarketType::Future;
  // With only market_type set, lino is its text form, 1 for Future.
  EXPECT_EQ(write_json(req::request_body(rec)), R"({"_zero":0,"lino":"1"})");
  rec.market_type2 = std::vector<std::int32_t>{1, 2};
  // Once market_type2 is set as well, lino becomes that list, written as a JSON array of numbers.
  expect_record(rec, R"({"_zero":0,"lino":[1,2]})",
                "FutOptOrderResultRequest { date: None, date1: None, txse: None, symbol: None, "
                "verb: None, market_type: Some(Future), market_type2: Some([1, 2]), _zero: 0 }");
  rec.market_type.reset();
  rec.market_type2 = std::vector<std::int32_t>{};
  // Presence decides, not content: an empty list still writes lino as an empty array.
  EXPECT_EQ(write_json(req::request_body(rec)), R"({"_zero":0,"lino":[]})");
}

TEST(RequestQuery, StockAccountQueries) {
  expect_record(Inventory{"0", "1", "T"}, R"({"lino":"0","sess":"1","txcp":"T"})",
                "Inventory { lino: \"0\", sess: \"1\", txcp: \"T\" }");
  // A field named with a leading underscore keeps it as its key.
  expect_record(UnrealizedProfit{"1", "A", "T"}, R"({"_oxtp":"1","asac":"A","txcp":"T"})",
                "UnrealizedProfit { _oxtp: \"1\", asac: \"A\", txcp: \"T\" }");
  // The date field goes out as agld and date1 as date, so the end of the range takes the date key.
  expect_record(RealizedProfit{"2", "A", "P", "T", "20240101", "20240131"},
                R"({"_oxtp":"2","agld":"20240101","asac":"A","date":"20240131","peri":"P","txcp":"T"})",
                "RealizedProfit { _oxtp: \"2\", asac: \"A\", peri: \"P\", txcp: \"T\", date: "
                "\"20240101\", date1: \"20240131\" }");
  expect_record(QuerySettlementsRequest{"3", "A", "P"}, R"({"_oxtp":"3","asac":"A","peri":"P"})",
                "QuerySettlementsRequest { _oxtp: \"3\", asac: \"A\", peri: \"P\" }");
  expect_record(MaintenanceNew{"M", "T", "A", "P"},
                R"({"asac":"A","mode":"M","ptid":"P","txcp":"T"})",
                "MaintenanceNew { mode: \"M\", txcp: \"T\", asac: \"A\", ptid: \"P\" }");
  // _mref keeps its name in the body.
  expect_record(MarginLoanQuota{"0", "2330", "R"}, R"({"_mref":"R","lino":"0","symb":"2330"})",
                "MarginLoanQuota { lino: \"0\", symb: \"2330\", _mref: \"R\" }");
}

TEST(RequestQuery, SymbolInformation) {
  expect_record(QuerySymbolQuote{"0", "2330", "20240105"},
                R"({"date":"20240105","lino":"0","symb":"2330"})",
                "QuerySymbolQuote { lino: \"0\", symb: \"2330\", date: \"20240105\" }");
  // Every value passes through under its own key, unmapped.
  expect_record(QuerySymbolSnapshot{"1", "P", "D", "L", "M", "C", "I", "F", "R", "J"},
                R"({"comp":"C","date":"D","domn":"1","file":"F","jdst":"J","lino":"L","mode":"M","peri":"P","ptid":"I","revi":"R"})",
                "QuerySymbolSnapshot { domn: \"1\", peri: \"P\", date: \"D\", lino: \"L\", mode: "
                "\"M\", comp: \"C\", ptid: \"I\", file: \"F\", revi: \"R\", jdst: \"J\" }");
  // FutureNight gives lino 31, the same value it gives in order bodies.
  expect_record(FutOptItems{FutOptMarketType::FutureNight, "TAIMEX"},
                R"({"lino":"31","mark":"TAIMEX"})",
                "FutOptItems { market_type: FutureNight, mark: \"TAIMEX\" }");
}

TEST(RequestQuery, ReservationsAndTransfers) {
  // form goes out as _form, and txsh is text here, not a number.
  expect_record(RawReserveCashApply{"F", "0", "2330", "1000"},
                R"({"_form":"F","lino":"0","symb":"2330","txsh":"1000"})",
                "RawReserveCashApply { form: \"F\", lino: \"0\", symb: \"2330\", txsh: \"1000\" }");
  // oxtz goes out as _oxtz, and the unset date is left out.
  expect_record(RawReserveCashQuery{"F", "Z", std::nullopt, "20240105"},
                R"({"_form":"F","_oxtz":"Z","rtdt":"20240105"})",
                "RawReserveCashQuery { form: \"F\", oxtz: \"Z\", date: None, rtdt: "
                "Some(\"20240105\") }");
  expect_record(RawReserveStockApply{"F", "0", "2330", "1000"},
                R"({"_form":"F","lino":"0","symb":"2330","txsh":"1000"})",
                "RawReserveStockApply { form: \"F\", lino: \"0\", symb: \"2330\", txsh: \"1000\" }");
  // With both optionals unset, only _form remains.
  expect_record(RawReserveStockQuery{"F", std::nullopt, std::nullopt}, R"({"_form":"F"})",
                "RawReserveStockQuery { form: \"F\", mark: None, symb: None }");
  // The printed form keeps the declared order, op_b before op_a, while the body's keys are sorted.
  expect_record(RawTransferStockApply{"F", "2330", "1000", "B", "A"},
                R"({"_form":"F","op_a":"A","op_b":"B","symb":"2330","txsh":"1000"})",
                "RawTransferStockApply { form: \"F\", symb: \"2330\", txsh: \"1000\", op_b: \"B\", "
                "op_a: \"A\" }");
  // This record writes its oxtz under _oxtp, not _oxtz as the reserve query does; the unset rtdt
  // and symb are left out.
  expect_record(RawTransferQuery{"F", "Z", "D", std::nullopt, "M", std::nullopt},
                R"({"_form":"F","_oxtp":"Z","date":"D","mark":"M"})",
                "RawTransferQuery { form: \"F\", oxtz: \"Z\", date: Some(\"D\"), rtdt: None, "
                "mark: Some(\"M\"), symb: None }");
}

TEST(RequestQuery, EstimateMarginWritesNullLotAndOnlyThePresentLegKeys) {
  // Defaults give EstimateMargin as _oxtp 600, Future as lino 1 and Buy as losh 1, and the unset
  // lot is written as txsh null, while every unset call-put and second-leg key is left out.
  EstimateMarginRequest rec{};
  rec.symbol = "TXF";
  rec.market = "TAIMEX";
  rec.expired_date = "202403";
  expect_record(rec,
                R"({"_oxtp":"600","exdt":"202403","lino":"1","losh":"1","mark":"TAIMEX","symb":"TXF","txsh":null})",
                "EstimateMarginRequest { oxtp: EstimateMargin, market_type: Future, buy_sell: Buy, "
                "symbol: \"TXF\", market: \"TAIMEX\", expired_date: \"202403\", lot: None, "
                "call_put: None, exercise_price: None, second_symbol: None, second_call_put: "
                "None, second_exercise_price: None, second_expired_date: None, second_buy_sell: "
                "None }");
  rec.market_type = FutOptMarketType::Option;
  rec.lot = 3;
  rec.call_put = CallPut::Put;
  rec.exercise_price = "20000";
  rec.second_symbol = "TXO";
  rec.second_call_put = CallPut::Call;
  rec.second_exercise_price = "20100";
  rec.second_expired_date = "202404";
  rec.second_buy_sell = BSAction::Sell;
  // Option gives lino 2, Put capu 2 and Call secp 1; the second leg's symbol, strike, expiry and
  // Sell go out as sesy, sesp, seed and sels 2, and the lot as the number 3.
  EXPECT_EQ(write_json(req::request_body(rec)),
            R"({"_oxtp":"600","capu":"2","exdt":"202403","lino":"2","losh":"1","mark":"TAIMEX",)"
            R"("secp":"1","seed":"202404","sels":"2","sesp":"20100","sesy":"TXO","stpr":"20000",)"
            R"("symb":"TXF","txsh":3})");
}

TEST(RequestQuery, FutOptAccountQueries) {
  // Every field is text and keeps its own name as the key.
  expect_record(EquityRequest{"0", "B", "1"}, R"({"bkma":"B","qcategory":"0","qlookup":"1"})",
                "EquityRequest { qcategory: \"0\", bkma: \"B\", qlookup: \"1\" }");
  // The unset date1 is left out, and dwel is written as a number.
  expect_record(InventoryRequest{"20240101", std::nullopt, "0", 1, "2"},
                R"({"date":"20240101","dwel":1,"qcategory":"0","qlookup":"2"})",
                "InventoryRequest { date: \"20240101\", date1: None, qcategory: \"0\", dwel: 1, "
                "qlookup: \"2\" }");
  // The integer fields are written as numbers, a negative qlookup included.
  expect_record(SinglePositionRequest{"0", 1, 2, 3, 4, -5},
                R"({"dwel":4,"lino":1,"polt":2,"polt1":3,"qcategory":"0","qlookup":-5})",
                "SinglePositionRequest { qcategory: \"0\", lino: 1, polt: 2, polt1: 3, dwel: 4, "
                "qlookup: -5 }");
  expect_record(HybridPositionRequest{"0"}, R"({"qcategory":"0"})",
                "HybridPositionRequest { qcategory: \"0\" }");
}

TEST(RequestQuery, ConditionQueryAndRecovery) {
  // request holds JSON as text, so the body carries it as an escaped string rather than a nested
  // object, and the printed form escapes it a second time.
  expect_record(ConditionGet{"GetCondition", R"({"guid":"1"})", std::nullopt},
                R"({"request":"{\"guid\":\"1\"}","webapi":"GetCondition"})",
                "ConditionGet { webapi: \"GetCondition\", request: \"{\\\"guid\\\":\\\"1\\\"}\", "
                "lino: None }");
  // A set lino is written as text.
  expect_record(ConditionGet{"W", "{}", "32"}, R"({"lino":"32","request":"{}","webapi":"W"})",
                "ConditionGet { webapi: \"W\", request: \"{}\", lino: Some(\"32\") }");
  // A record with no fields gives an empty body and prints as its bare name, with no braces.
  expect_record(RecoverEvent{}, "{}", "RecoverEvent");
}

}  // namespace
}  // namespace zelan
