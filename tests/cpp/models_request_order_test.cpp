// Order and order-change records: exact body texts, keys never sent, null
// versus left-out values, printed forms, and the decoding of futures and
// options orders into their gateway form.
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/dates.h"
#include "base/json.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/futopt_symbol.h"
#include "zelan/models/order_records.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_order.h"

namespace zelan {
namespace {

using req::printed_form;
using req::request_body;

// The account type plays no part in any body below; only the branch and account numbers reach comp
// and sett.
const Account kAccount{"Name", "6460", "1234567", "futopt"};

Order plain_order() {
  // Price, session and user text stay unset so the tests can show which absent values become null
  // and which are left out.
  return Order{Oxtp::NewOrder,  MarketType::Common, std::nullopt, "20240105",
               BSAction::Buy,   "2330",             PriceType::Limit,
               std::nullopt,    1000,               TimeInForce::ROD,
               OrderType::Stock, std::nullopt};
}

TEST(RequestOrder, StockOrderBodyWritesNullPriceAndNeverTheDate) {
  auto cmd = make_command(kAccount, StockCommon::stock_default(), plain_order());
  // The unset price is written as txpr null rather than left out, the unset session is left out,
  // and the date is never written; NewOrder, Common, Buy, Limit, ROD and Stock give _oxtp 0, lino
  // 0, losh 1, txpt 0, txtr 0 and txcn 0.
  EXPECT_EQ(write_json(request_body(cmd)),
            R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"0","losh":"1","sbdm":"0",)"
            R"("sett":"1234567","symb":"2330","txcn":"0","txpr":null,"txpt":"0","txsh":1000,"txtr":"0"})");

  Order o = plain_order();
  o.market_type = MarketType::IntradayOdd;
  o.sess = "1";
  o.buy_sell = BSAction::Sell;
  o.price_type = PriceType::LimitUp;
  o.price = "580.5";
  o.quantity = 999;
  o.time_in_force = TimeInForce::IOC;
  o.order_type = OrderType::DayTrade;
  o.user_def = "備註\"x";
  // Serialized alone, so no envelope keys or _json appear. IntradayOdd gives lino 20, Sell losh 2,
  // LimitUp txpt 1, IOC txtr 10 and DayTrade txcn 20; quantity stays a number, price stays text,
  // and user_def goes out as clor with its quote escaped.
  EXPECT_EQ(write_json(request_body(o)),
            R"({"_oxtp":"0","clor":"備註\"x","lino":"20","losh":"2","sess":"1","symb":"2330",)"
            R"("txcn":"20","txpr":"580.5","txpt":"1","txsh":999,"txtr":"10"})");
}

TEST(RequestOrder, StockOrderPrintedForm) {
  Order o = plain_order();
  o.user_def = "備註";
  // The date prints wrapped in Some, so the field is optional even though every order here sets
  // it.
  EXPECT_EQ(printed_form(o),
            "Order { oxtp: NewOrder, market_type: Common, sess: None, date: Some(\"20240105\"), "
            "buy_sell: Buy, stock_no: \"2330\", price_type: Limit, price: None, quantity: 1000, "
            "time_in_force: ROD, order_type: Stock, user_def: Some(\"備註\") }");
  // Formatting through fmt gives the same text as printed_form.
  EXPECT_EQ(fmt::format("order={},is_async={}", o, false),
            "order=" + printed_form(o) + ",is_async=false");
  EXPECT_EQ(printed_form(std::vector<Order>{}), "[]");
  const std::string one = printed_form(o);
  // Vectors print as brackets around elements joined by a comma and a space; an empty vector is
  // just the brackets.
  EXPECT_EQ(printed_form(std::vector<Order>{o, o}), "[" + one + ", " + one + "]");
}

// Order results print doubles in plain decimals (never an exponent, no
// fraction when whole) and booleans as words.
TEST(RequestOrder, OrderResultsPrintPlainNumbers) {
  OrderResult stock;
  stock.price = 1e16;
  stock.after_price = 0.1;
  stock.before_price = 12.30;
  stock.is_pre_order = true;
  const std::string text = req::printed_form(stock);
  // Only these four pieces are pinned: 1e16 prints all seventeen digits with no exponent, and
  // 12.30 loses its trailing zero.
  for (const char* piece : {"price: Some(10000000000000000)", "after_price: Some(0.1)",
                            "before_price: Some(12.3)", "is_pre_order: true"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in " << text;
  }

  FutOptOrderResult futopt;
  futopt.strike_price = 21000.5;
  futopt.call_put = CallPut::Put;
  const std::string futopt_text = req::printed_form(futopt);
  // rfind at position 0 tests for a prefix: a default result starts with function_type None.
  EXPECT_EQ(futopt_text.rfind("FutOptOrderResult { function_type: None, ", 0), 0U) << futopt_text;
  EXPECT_NE(futopt_text.find("strike_price: Some(21000.5), call_put: Some(Put)"), std::string::npos)
      << futopt_text;
}

TEST(RequestOrder, ChangeRecordsWriteOnlyTheirListedKeys) {
  ModifyPrice mp{"7", "A0001", "20240105", "0", PriceType::Market, "2330", "580", std::nullopt,
                 MarketType::Odd};
  // The original price type is never sent; order_no goes out as comm, new_price as ttra, Odd as
  // lino 20, and the unset new_price_type is left out.
  EXPECT_EQ(write_json(request_body(mp)),
            R"({"asty":"0","comm":"A0001","date":"20240105","lino":"20","symb":"2330","ttra":"580","txse":"7"})");
  mp.new_price.reset();
  mp.new_price_type = PriceType::Reference;
  // With the price removed and a price type set, ttpt 21 takes the place of ttra.
  EXPECT_EQ(write_json(request_body(mp)),
            R"({"asty":"0","comm":"A0001","date":"20240105","lino":"20","symb":"2330","ttpt":"21","txse":"7"})");
  EXPECT_EQ(printed_form(mp),
            "ModifyPrice { txse: \"7\", order_no: \"A0001\", date: \"20240105\", asty: \"0\", "
            "price_type: Market, stock_no: \"2330\", new_price: None, new_price_type: "
            "Some(Reference), market_type: Odd }");

  ModifyQuantity mq{"7", "A0001", "20240105", "0", MarketType::Fixing, "2330", 0};
  // A quantity of 0 is still written, as ttva 0; Fixing gives lino 30.
  EXPECT_EQ(write_json(request_body(mq)),
            R"({"asty":"0","comm":"A0001","date":"20240105","lino":"30","symb":"2330","ttva":0,"txse":"7"})");

  FutOptModifyPrice fmp{"8",          "B0002", "20240105", "1", FutOptMarketType::OptionNight,
                        FutOptPriceType::Limit, "TXO", std::nullopt, FutOptPriceType::RangeMarket};
  // This record writes no lino although a market type is set; the unset price is left out and
  // RangeMarket gives ttpt 15.
  EXPECT_EQ(write_json(request_body(fmp)),
            R"({"asty":"1","comm":"B0002","date":"20240105","symb":"TXO","ttpt":"15","txse":"8"})");
  EXPECT_EQ(printed_form(fmp),
            "FutOptModifyPrice { txse: \"8\", order_no: \"B0002\", date: \"20240105\", asty: "
            "\"1\", market_type: OptionNight, price_type: Limit, stock_no: \"TXO\", new_price: "
            "None, new_price_type: Some(RangeMarket) }");

  FutOptModifyLot fml{"8", "B0002", "20240105", "1", FutOptMarketType::Future, "TXF", -2};
  // A negative lot is written unchanged as ttva.
  EXPECT_EQ(write_json(request_body(fml)),
            R"({"asty":"1","comm":"B0002","date":"20240105","symb":"TXF","ttva":-2,"txse":"8"})");
}

FutOptOrder futopt_order(FutOptMarketType type, std::string symbol) {
  // Fills the fields the decoding and printing tests rely on; price, symbol2, buy_sell2 and
  // user_def stay unset.
  FutOptOrder o;
  o.oxtp = Oxtp::NewOrder;
  o.market_type = type;
  o.date = "20240105";
  o.buy_sell = BSAction::Buy;
  o.symbol = std::move(symbol);
  o.market = "TAIMEX";
  o.price_type = FutOptPriceType::Limit;
  o.lot = 1;
  o.time_in_force = TimeInForce::ROD;
  o.order_type = FutOptOrderType::Auto;
  return o;
}

TEST(RequestOrder, FutOptOrderPrintsOptionalValuesBare) {
  FutOptOrder o = futopt_order(FutOptMarketType::Future, "TXFA4");
  // Unlike Order, set optionals print bare and unset ones as None, as the price and lot show.
  EXPECT_EQ(printed_form(o),
            "FutOptOrder { oxtp: NewOrder, market_type: Future, date: \"20240105\", buy_sell: "
            "Buy, symbol: \"TXFA4\", market: \"TAIMEX\", price_type: Limit, price: None, lot: 1, "
            "time_in_force: ROD, order_type: Auto, symbol2: None, buy_sell2: None, user_def: None }");
  o.price = "20000";
  o.lot.reset();
  o.symbol2 = "TXFB4";
  o.buy_sell2 = BSAction::Sell;
  o.user_def = "x";
  EXPECT_EQ(printed_form(o),
            "FutOptOrder { oxtp: NewOrder, market_type: Future, date: \"20240105\", buy_sell: "
            "Buy, symbol: \"TXFA4\", market: \"TAIMEX\", price_type: Limit, price: \"20000\", "
            "lot: None, time_in_force: ROD, order_type: Auto, symbol2: \"TXFB4\", buy_sell2: Sell, "
            "user_def: \"x\" }");
  // It has no body keys of its own.
  EXPECT_EQ(write_json(request_body(o)), "{}");
}

// The year digit of this year and the matching "YYYY" text.
struct ThisYear {
  // The year's last digit, appended to the symbols built below.
  std::string digit;
  // The four-digit year that the expected exdt and seed values begin with.
  std::string text;
};
ThisYear this_year() {
  // Read from today's local date at run time, so the expected bodies follow the same year the
  // decoder resolves.
  const std::string y = std::to_string(static_cast<int>(dates::local_today().year()));
  return {y.substr(y.size() - 1), y};
}

TEST(RequestOrder, SingleLegFuturesOrderBody) {
  const ThisYear y = this_year();
  // TXFC plus the year digit decodes to symb TXF with exdt of the year followed by 03.
  auto wire = decode_futopt_order_symbols(futopt_order(FutOptMarketType::Future, "TXFC" + y.digit));
  ASSERT_TRUE(wire.ok()) << wire.error().display();
  StockCommon common = StockCommon::futopt_default();
  common.oxtp = Oxtp::CancelOrder;  // the order's own "_oxtp" is written later and wins
  auto cmd = make_command(kAccount, common, *wire);
  // Future gives lino 1, Auto gives txtr 6, the lot of 1 is txsh 1, and the unset price is txpr
  // null.
  EXPECT_EQ(write_json(request_body(cmd)),
            fmt::format(R"({{"_json":1,"_oxtp":"0","comp":"6460","domn":"2","exdt":"{}03",)"
                        R"("lino":"1","losh":"1","mark":"TAIMEX","sbdm":"0","sett":"1234567",)"
                        R"("symb":"TXF","txcn":"0","txpr":null,"txpt":"0","txsh":1,"txtr":"6"}})",
                        y.text));
}

TEST(RequestOrder, OptionSpreadOrderCarriesBothLegs) {
  const ThisYear y = this_year();
  // The first leg carries a five-digit strike and a C before the year digit.
  FutOptOrder o = futopt_order(FutOptMarketType::OptionNight, "TXO20000C" + y.digit);
  o.symbol2 = "TXO+0950O" + y.digit;  // a March put
  o.buy_sell2 = BSAction::Sell;
  o.price = "12.5";
  o.lot.reset();
  o.user_def = "u1";
  auto wire = decode_futopt_order_symbols(o);
  ASSERT_TRUE(wire.ok()) << wire.error().display();
  // Decoding splits each leg into product, strike and call or put, and carries the date over
  // unchanged.
  EXPECT_EQ(wire->symb, "TXO");
  EXPECT_EQ(wire->strike, 20000);
  EXPECT_EQ(wire->capu, CallPut::Call);
  EXPECT_EQ(wire->sesy, "TXO");
  EXPECT_EQ(wire->strike_leg2, 950);
  EXPECT_EQ(wire->secp, CallPut::Put);
  EXPECT_EQ(wire->date, "20240105");
  wire->stpr = "20000";  // set by the order service from the strikes
  wire->sesp = "950";
  // OptionNight gives lino 32; the call is capu 1, the put secp 2, the second leg's Sell sels 2,
  // both expiries end in 03, and the reset lot is txsh null.
  EXPECT_EQ(write_json(request_body(*wire)),
            fmt::format(R"({{"_oxtp":"0","capu":"1","clor":"u1","exdt":"{0}03","lino":"32",)"
                        R"("losh":"1","mark":"TAIMEX","secp":"2","seed":"{0}03","sels":"2",)"
                        R"("sesp":"950","sesy":"TXO","stpr":"20000","symb":"TXO","txcn":"0",)"
                        R"("txpr":"12.5","txpt":"0","txsh":null,"txtr":"6"}})",
                        y.text));
}

TEST(RequestOrder, FuturesSpreadHasSecondExpiryButNoCallPut) {
  const ThisYear y = this_year();
  FutOptOrder o = futopt_order(FutOptMarketType::FutureNight, "MXFC" + y.digit);
  o.symbol2 = "MXFD" + y.digit;
  auto wire = decode_futopt_order_symbols(o);
  ASSERT_TRUE(wire.ok()) << wire.error().display();
  const Json body = request_body(*wire);
  // Both legs are futures, so the second leg gets a product and an expiry, 04 for the D month
  // letter, and FutureNight gives lino 31.
  EXPECT_EQ(body.at("sesy"), "MXF");
  EXPECT_EQ(body.at("seed"), y.text + "04");
  EXPECT_EQ(body.at("lino"), "31");
  // Neither decoding nor this order sets strikes, a second side or user text, so none of these
  // keys appear.
  for (const char* key : {"capu", "secp", "stpr", "sesp", "sels", "clor"})
    EXPECT_FALSE(body.contains(key)) << key;
}

TEST(RequestOrder, UndecodedMarketTypesKeepTheSymbolAndAnEmptyExpiry) {
  FutOptOrder o = futopt_order(FutOptMarketType::UnDefined, "anything");
  o.symbol2 = "else";
  // An UnDefined market type skips symbol decoding: both symbols pass through as given, the expiry
  // is empty, the second expiry is unset, and lino is written as the text UnDefined.
  auto wire = decode_futopt_order_symbols(o);
  ASSERT_TRUE(wire.ok());
  EXPECT_EQ(wire->symb, "anything");
  EXPECT_EQ(wire->exdt, "");
  EXPECT_EQ(wire->sesy, "else");
  EXPECT_FALSE(wire->seed.has_value());
  EXPECT_EQ(request_body(*wire).at("lino"), "UnDefined");
}

TEST(RequestOrder, ASymbolThatCannotBeDecodedFailsAsOtherError) {
  const ThisYear y = this_year();
  struct Case {
    FutOptMarketType type;
    std::string symbol;
    std::optional<std::string> symbol2;
    const char* text;
  };
  // A four-digit strike is one character short of the five-digit form, a letter inside the strike
  // fails number parsing, month letter Z is rejected, and a one-character second leg fails even
  // when the first leg decodes.
  const Case cases[] = {
      {FutOptMarketType::Option, "TXO2000C" + y.digit, std::nullopt,
       "Symbol length is not long enough"},
      // leg 1 decodes, leg 2 does not
      {FutOptMarketType::Option, "TXO20000C" + y.digit, "TXO2000C" + y.digit,
       "Symbol length is not long enough"},
      {FutOptMarketType::Option, "TXO2000AC" + y.digit, std::nullopt,
       "invalid digit found in string"},
      {FutOptMarketType::Future, "TXFZ" + y.digit, std::nullopt, "Symbol month part error"},
      {FutOptMarketType::Future, "TXFC" + y.digit, "T", "Symbol length is not long enough"},
  };
  for (const Case& c : cases) {
    FutOptOrder o = futopt_order(c.type, c.symbol);
    o.symbol2 = c.symbol2;
    auto wire = decode_futopt_order_symbols(o);
    ASSERT_FALSE(wire.ok()) << c.symbol;
    // get returns null when the error holds another type, so the ASSERT guards the dereference
    // below.
    const SdkError* e = wire.error().get<SdkError>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, SdkError::Kind::OtherError);
    // The displayed text is the decoding message alone, with no prefix.
    EXPECT_EQ(wire.error().display(), c.text);
  }
}

}  // namespace
}  // namespace zelan
