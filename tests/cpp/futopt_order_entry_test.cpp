// Single futures and options order entry against a fake gateway link: the
// bodies sent, the checks that stop a call before anything is sent, the
// user-defined-text events, the account guard by the type stored at login,
// and the road of the reply with its elapsed-time line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/futopt/order.h"
#include "zelan/zelan_sdk/sdk_client.h"
#include "support/fake_gateway.h"
#include "support/order_entry.h"
#include "support/test_log.h"

namespace zelan::futopt {
namespace {

using namespace std::chrono_literals;
using zelan::testing::FakeGateway;
using zelan::testing::client_log;
using zelan::testing::parse;
using zelan::testing::split_frame;
using zelan::testing::text_event;

// The year and its last digit as the decoders see them today (local time).
std::string this_year() {
  // Taken from local time, like the decoders, so expected exdt and seed values match on the day
  // the test runs.
  return std::to_string(static_cast<int>(dates::local_today().year()));
}
// The last of the four year digits, the form a symbol carries.
std::string year_digit() { return this_year().substr(3); }
// "TXF" + month letter 'C' (March) + this year's digit.
std::string futures_symbol(const char* product) { return product + std::string("C") + year_digit(); }

// Its second and third fields appear in the bodies as comp "1590" and sett "9876543".
Account futopt_account() { return Account{"Tester", "1590", "9876543", "futopt"}; }
// Stored with a stock type at login, so every futures and options call must refuse it.
Account stock_account() { return Account{"Tester", "6460", "1234567", "stock"}; }

// The "futures limit" body shows how this order is encoded: Future gives lino "1", buy gives losh
// "1", limit gives txpt "0", ROD gives txtr "0", New gives txcn "0", and the symbol becomes symb
// "FITX" with exdt of this year plus "03".
FutOptOrder limit_order() {
  FutOptOrder order;
  order.market_type = FutOptMarketType::Future;
  order.date = "20261213";
  order.buy_sell = BSAction::Buy;
  order.symbol = futures_symbol("TXF");
  order.market = "TAIMEX";
  order.price_type = FutOptPriceType::Limit;
  order.price = "22000";
  order.lot = 2;
  order.time_in_force = TimeInForce::ROD;
  order.order_type = FutOptOrderType::New;
  return order;
}

// A result as the gateway would report a working night order, used as the source of cancels and
// change requests.
FutOptOrderResult working_order() {
  FutOptOrderResult result;
  result.date = "2026/12/13";
  result.seq_no = "F0000001";
  result.branch_no = "9999";
  result.account = "1111111";
  result.order_no = "K0001";
  result.market_type = FutOptMarketType::FutureNight;
  result.symbol = "FITX";
  result.price_type = FutOptPriceType::Limit;
  return result;
}

// Connects the client to a fake gateway through a signing stub, stores one futures and options
// account and one stock account as a DMA login, marks the session logged in, and fills the symbol
// maps. After that, each test sends without a real login.
class FutOptOrderEntryTest : public ::testing::Test {
 protected:
  FutOptOrderEntryTest() {
    // Installed before any call, so every call's log line lands where client_log() can read it.
    zelan::testing::test_log();  // the entry lines of every call are read back
    // The stub adds fixed signature fields and always succeeds; last_body checks _sign and erases
    // all three before bodies are compared.
    auto channels = zelan::testing::attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      body["_sigf"] = "signed";
      body["_sign"] = "c2ln";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    EXPECT_TRUE(client_.connector->connect().ok());
    // The connection event is read off here, so later next_event calls see only the order events.
    EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
    // The guard checks an account against the type stored here, not the type the caller passes in.
    insert_accounts(client_, {futopt_account(), stock_account()}, LoginKind::Dma);
    client_.logged_in->store(true);
    // Every body below carries this value as "clerk".
    client_.futopt_common.clerk = "32801";  // as a DMA login leaves it
    SymbolMaps& maps = *client_.symbol_maps;
    maps.future_symb_by_txsy.map = {{"TXF", "FITX"}, {"MXF", "FIMTX"}};
    // TZO (scale 0) and TNO (negative scale) exist only so the refusal cases can reach them.
    maps.option_sptp_by_symb.map = {{"TXO", 10}, {"TEO", 100}, {"TZO", 0}, {"TNO", -10}};
  }

  // Returns none when nothing arrives before the wait ends, which lets a test assert that no
  // further event came.
  std::optional<SdkEvent> next_event(std::chrono::milliseconds wait = 1s) {
    return events_.receive_until(std::chrono::steady_clock::now() + wait).value;
  }

  // The body of the last frame, checked as a signed order entry; the
  // signature fields removed.
  Json last_body() {
    // If nothing was sent, the failure is recorded and an empty Json is returned, so the caller's
    // comparison fails instead of crashing.
    const auto frames = gateway_.frames();
    if (frames.empty()) {
      ADD_FAILURE() << "nothing was sent";
      return Json();
    }
    auto [header, body] = split_frame(frames.back());
    // Every entry kind, whether place, cancel or change, goes out under this same operation and
    // interface.
    EXPECT_EQ(header["_oprn"], "SetXBFTXOrd");
    EXPECT_EQ(header["_intf"], "ICPXBF");
    EXPECT_EQ(body["_sign"], "c2ln");
    for (const char* key : {"_sigs", "_sigf", "_sign"}) body.erase(key);
    return body;
  }

  FakeGateway gateway_;
  SdkClient client_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
};

// Beyond limit_order's encoding: FutureNight gives lino "31", Option "2", OptionNight "32". Sell
// gives "2". Market gives txpt "10" with txpr null. IOC gives txtr "1" and FOK "6". Close gives
// txcn "20", Auto "10", FdayTrade "4". user_def goes out as clor. A second leg adds seed, sels and
// sesy, plus secp and sesp for options.
TEST_F(FutOptOrderEntryTest, PlaceOrderBodies) {
  const std::string y = this_year();
  const std::string d = year_digit();
  struct Case {
    std::string name;
    std::function<void(FutOptOrder&)> change;
    bool is_async;
    std::string body;
  };
  // The shared start of synchronous bodies; async bodies spell out their start because "_asyn"
  // comes first.
  const std::string head = R"({"_json":1,"_oxtp":"0",)";
  const Case cases[] = {
      {"futures limit", [](FutOptOrder&) {}, false,
       head + R"("clerk":"32801","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"1","losh":"1","mark":"TAIMEX","sbdm":"0","sett":"9876543",)"
           R"("symb":"FITX","txcn":"0","txpr":"22000","txpt":"0","txsh":2,"txtr":"0"})"},
      {"night market order without price, async",
       [](FutOptOrder& o) {
         o.market_type = FutOptMarketType::FutureNight;
         o.price_type = FutOptPriceType::Market;
         o.price.reset();
         o.buy_sell = BSAction::Sell;
         o.time_in_force = TimeInForce::IOC;
         o.order_type = FutOptOrderType::Close;
         o.symbol = futures_symbol("MXF");
       },
       true,
       R"({"_asyn":2,"_json":1,"_oxtp":"0","clerk":"32801","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"31","losh":"2","mark":"TAIMEX","sbdm":"0","sett":"9876543",)"
           R"("symb":"FIMTX","txcn":"20","txpr":null,"txpt":"10","txsh":2,"txtr":"1"})"},
      {"option put with user_def",
       [d](FutOptOrder& o) {
         o.market_type = FutOptMarketType::Option;
         o.symbol = "TXO20000O" + d;
         // A price with three decimals passes the check and is sent unchanged as txpr.
         o.price = "-12.345";
         o.user_def = "Note1";
         o.order_type = FutOptOrderType::Auto;
         o.time_in_force = TimeInForce::FOK;
       },
       false,
       head + R"("capu":"2","clerk":"32801","clor":"Note1","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"2","losh":"1","mark":"TAIMEX","sbdm":"0","sett":"9876543",)"
           R"("stpr":"20000","symb":"TXO","txcn":"10","txpr":"-12.345","txpt":"0","txsh":2,"txtr":"6"})"},
      {"option spread, scales 10 and 100",
       [d](FutOptOrder& o) {
         o.market_type = FutOptMarketType::OptionNight;
         // The strike part 20000 at TXO's scale 10 gives stpr "20000"; 12500 at TEO's scale 100
         // gives sesp "1250". The letter after the strike gives capu or secp, and D moves the
         // second leg's month to "04".
         o.symbol = "TXO20000C" + d;
         o.symbol2 = "TEO12500D" + d;
         o.buy_sell2 = BSAction::Sell;
         o.order_type = FutOptOrderType::FdayTrade;
       },
       false,
       head + R"("capu":"1","clerk":"32801","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"32","losh":"1","mark":"TAIMEX","sbdm":"0","secp":"1","seed":")" + y +
           R"(04","sels":"2","sesp":"1250","sesy":"TEO","sett":"9876543","stpr":"20000",)"
           R"("symb":"TXO","txcn":"0","txpr":"22000","txpt":"0","txsh":2,"txtr":"4"})"},
      {"option spread at scale 100: exact strike texts",
       [d](FutOptOrder& o) {
         o.market_type = FutOptMarketType::Option;
         // At scale 100, 10001 and 9999 give exact texts rather than single-precision ones.
         o.symbol = "TEO10001C" + d;
         o.symbol2 = "TEO09999O" + d;
         o.buy_sell2 = BSAction::Sell;
       },
       false,
       head + R"("capu":"1","clerk":"32801","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"2","losh":"1","mark":"TAIMEX","sbdm":"0","secp":"2","seed":")" + y +
           R"(03","sels":"2","sesp":"999.9","sesy":"TEO","sett":"9876543","stpr":"1000.1",)"
           R"("symb":"TEO","txcn":"0","txpr":"22000","txpt":"0","txsh":2,"txtr":"0"})"},
      {"futures spread",
       [](FutOptOrder& o) {
         o.symbol2 = "MXFD" + year_digit();
         o.buy_sell2 = BSAction::Sell;
       },
       false,
       head + R"("clerk":"32801","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"1","losh":"1","mark":"TAIMEX","sbdm":"0","seed":")" + y +
           R"(04","sels":"2","sesy":"FIMTX","sett":"9876543","symb":"FITX","txcn":"0",)"
           R"("txpr":"22000","txpt":"0","txsh":2,"txtr":"0"})"},
      {"empty user_def is sent empty", [](FutOptOrder& o) { o.user_def = ""; }, false,
       head + R"("clerk":"32801","clor":"","comp":"1590","domn":"2","exdt":")" + y +
           R"(03","lino":"1","losh":"1","mark":"TAIMEX","sbdm":"0","sett":"9876543",)"
           R"("symb":"FITX","txcn":"0","txpr":"22000","txpt":"0","txsh":2,"txtr":"0"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FutOptOrder order = limit_order();
    c.change(order);
    const std::size_t before = gateway_.frames().size();
    // Sends without waiting for a reply. The request id equals the count of earlier frames, so ids
    // run from "0" and each send uses one.
    auto pending = send_place_order(client_, futopt_account(), order, c.is_async);
    ASSERT_TRUE(pending.ok()) << pending.error().display();
    ASSERT_EQ(gateway_.frames().size(), before + 1);
    EXPECT_EQ(pending->request_id(), std::to_string(before));
    EXPECT_EQ(write_json(last_body()), c.body);
  }
  // The session's common part keeps no async flag after an async call.
  EXPECT_FALSE(client_.futopt_common.async_flag.has_value());
}

// No refused call sends a frame or uses a request id: after all of them, the first send still gets
// id "0". Also covered: a missing permission scope, a logged-out session, and empty symbol maps.
TEST_F(FutOptOrderEntryTest, RefusedCallsSendNothingAndUseNoIdentifier) {
  FutOptOrder empty_symbol = limit_order();
  empty_symbol.symbol.clear();
  FutOptOrder market_priced = limit_order();
  market_priced.price_type = FutOptPriceType::Market;
  market_priced.price = std::string("0");
  FutOptOrder option_as_futures = limit_order();
  // A futures symbol read as an option is too short for a strike part, so it fails on length.
  option_as_futures.market_type = FutOptMarketType::Option;
  FutOptOrder bad_month = limit_order();
  // Z is not one of the month letters, so the month check fails before any map lookup.
  bad_month.symbol = "TXFZ" + year_digit();
  FutOptOrder unknown_product = limit_order();
  unknown_product.symbol = futures_symbol("ZZF");
  FutOptOrder unknown_leg2 = limit_order();
  unknown_leg2.symbol2 = futures_symbol("ZZF");
  unknown_leg2.buy_sell2 = BSAction::Sell;
  FutOptOrder leg2_without_side = limit_order();
  leg2_without_side.symbol2 = futures_symbol("MXF");
  FutOptOrder side_without_leg2 = limit_order();
  side_without_leg2.buy_sell2 = BSAction::Sell;
  FutOptOrder scale_zero = limit_order();
  scale_zero.market_type = FutOptMarketType::Option;
  scale_zero.symbol = "TZO20000C" + year_digit();
  FutOptOrder scale_negative = scale_zero;
  scale_negative.symbol = "TNO20000C" + year_digit();
  FutOptOrder leg2_scale_negative = scale_zero;
  leg2_scale_negative.symbol = "TXO20000C" + year_digit();
  leg2_scale_negative.symbol2 = "TNO20000C" + year_digit();
  leg2_scale_negative.buy_sell2 = BSAction::Buy;
  FutOptModifyLot negative_lot;
  negative_lot.new_quantity = -1;
  FutOptModifyPrice word_price;
  word_price.new_price = "abc";
  FutOptModifyPrice nothing;
  FutOptOrderResult no_symbol = working_order();
  no_symbol.symbol.reset();
  // Not among the accounts stored at login, though it claims the futures and options type.
  const Account unknown{"Other", "1590", "7777777", "futopt"};
  Account stock_claiming_futopt = stock_account();
  // The claimed type is ignored; the type stored at login decides, so this still fails.
  stock_claiming_futopt.account_type = "futopt";

  struct Case {
    const char* name;
    std::function<Result<FutOptOrderResult>(SdkClient&)> call;
    const char* message;
  };
  const Case cases[] = {
      {"empty symbol",
       [&](SdkClient& c) { return place_order(c, futopt_account(), empty_symbol, false); },
       "Symbol should not be null and empty. Please recheck the symbol input."},
      {"market order with price",
       [&](SdkClient& c) { return place_order(c, futopt_account(), market_priced, false); },
       "Price should be empty"},
      {"futures symbol as an option",
       [&](SdkClient& c) { return place_order(c, futopt_account(), option_as_futures, false); },
       "Symbol length is not long enough"},
      {"bad month", [&](SdkClient& c) { return place_order(c, futopt_account(), bad_month, false); },
       "Symbol month part error"},
      {"product not in the map",
       [&](SdkClient& c) { return place_order(c, futopt_account(), unknown_product, false); },
       "Symbol Name error"},
      {"second leg not in the map",
       [&](SdkClient& c) { return place_order(c, futopt_account(), unknown_leg2, false); },
       "Symbol Name error"},
      {"second leg without its side",
       [&](SdkClient& c) { return place_order(c, futopt_account(), leg2_without_side, false); },
       "symbol2 and buySell2 must be given together"},
      {"second side without its leg",
       [&](SdkClient& c) { return place_order(c, futopt_account(), side_without_leg2, false); },
       "symbol2 and buySell2 must be given together"},
      {"strike scale 0",
       [&](SdkClient& c) { return place_order(c, futopt_account(), scale_zero, false); },
       "Symbol Name error"},
      {"negative strike scale",
       [&](SdkClient& c) { return place_order(c, futopt_account(), scale_negative, false); },
       "Symbol Name error"},
      {"second leg's negative strike scale",
       [&](SdkClient& c) { return place_order(c, futopt_account(), leg2_scale_negative, false); },
       "Symbol Name error"},
      {"negative lot change",
       [&](SdkClient& c) { return modify_lot(c, futopt_account(), negative_lot, false); },
       "Quantity must >= 0, input is -1"},
      {"price change of a word without a price type",
       [&](SdkClient& c) { return modify_price(c, futopt_account(), word_price, false); },
       "Price should be numbers with up to 2 decimal places, input is abc"},
      {"price change without anything",
       [&](SdkClient& c) { return modify_price(c, futopt_account(), nothing, false); },
       "Not enough parameter to modify price"},
      {"cancel without symbol",
       [&](SdkClient& c) { return cancel_order(c, futopt_account(), no_symbol, false); },
       "此單無法進行刪改，請使用委託查詢此單狀態"},
      {"unknown account",
       [&](SdkClient& c) { return place_order(c, unknown, limit_order(), false); }, "帳號類別錯誤"},
      {"stock account", [&](SdkClient& c) { return place_order(c, stock_account(), limit_order(), false); },
       "帳號類別錯誤"},
      {"stock account claiming futopt",
       [&](SdkClient& c) { return modify_lot(c, stock_claiming_futopt, FutOptModifyLot{}, false); },
       "帳號類別錯誤"},
  };
  for (const Case& c : cases) {
    auto result = c.call(client_);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), c.message) << c.name;
  }

  {
    // The scopes are changed under the permission mutex. This set lacks a futures and options
    // trading scope, so the order is refused.
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::FutoptAccounting, Scope::StockTrading};
  }
  auto denied = place_order(client_, futopt_account(), limit_order(), false);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error().display(), "此 API KEY 未授權該功能");
  // Scopes go back to none, which the later successful send shows to mean no filtering.
  client_.permissions->scopes.reset();

  client_.logged_in->store(false);
  auto logged_out = cancel_order(client_, futopt_account(), working_order(), false);
  ASSERT_FALSE(logged_out.ok());
  EXPECT_EQ(logged_out.error().display(), "Not Login Error");
  client_.logged_in->store(true);

  // A fresh empty map, as a session has before its first login, turns a known product into a name
  // error.
  client_.symbol_maps = std::make_shared<SymbolMaps>();  // before the first login's maps
  auto no_maps = place_order(client_, futopt_account(), limit_order(), false);
  ASSERT_FALSE(no_maps.ok());
  EXPECT_EQ(no_maps.error().display(), "Symbol Name error");

  // Every refusal above left the gateway empty, checked before one real send.
  EXPECT_TRUE(gateway_.frames().empty());
  ASSERT_TRUE(send_cancel_order(client_, futopt_account(), working_order(), false).ok());
  EXPECT_EQ(gateway_.frames().size(), 1U);
  // The first frame after all the refusals still carries id "0".
  EXPECT_EQ(split_frame(gateway_.frames()[0]).first["_requestID"], "0");

  // The account check comes before the entry line: a refused account leaves
  // none.
  const std::string log = client_log();
  // Only calls whose account passed the guard wrote an entry line, so the unknown account's number
  // never appears.
  EXPECT_NE(log.find("account: \"9876543\""), std::string::npos);
  EXPECT_EQ(log.find("account: \"7777777\""), std::string::npos);
}

// A text over 10 bytes is sent cut to 10, and an event carries the uncut text. A text with
// offending characters is dropped from the body entirely, and an event carries those characters.
// Neither case stops the order.
TEST_F(FutOptOrderEntryTest, UserDefRulesPostEventsAndNeverStopTheOrder) {
  FutOptOrder long_text = limit_order();
  long_text.user_def = "ABCDEFGHIJK";
  ASSERT_TRUE(send_place_order(client_, futopt_account(), long_text, false).ok());
  EXPECT_EQ(last_body()["clor"], "ABCDEFGHIJ");
  // The event carries the text as the caller gave it, not the cut form that was sent.
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefTooLong, "ABCDEFGHIJK"));

  FutOptOrder invalid = limit_order();
  invalid.user_def = "a-b_c";
  ASSERT_TRUE(send_place_order(client_, futopt_account(), invalid, false).ok());
  EXPECT_FALSE(last_body().contains("clor"));
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, "-_"));
  // After an invalid text is cleared, there is nothing left to cut, so no too-long event follows.
  EXPECT_EQ(next_event(50ms), std::nullopt);  // removed whole, never cut
  EXPECT_NE(client_log().find("[place_futopt_order] user_def contains invalid characters: '-_'"),
            std::string::npos);
}

// Cancel bodies use _oxtp "30", price changes "15", lot changes "20". The order number goes out as
// comm and is "" when absent. Night and day orders produce the same cancel body. A new price goes
// as ttra, a new type as ttpt (Limit "0", RangeMarket "15"), and a new lot as the number ttva.
TEST_F(FutOptOrderEntryTest, CancelAndChangeBodies) {
  FutOptOrderResult no_number = working_order();
  no_number.order_no.reset();
  FutOptOrderResult day_order = working_order();
  day_order.market_type = FutOptMarketType::Future;

  FutOptModifyPrice price;
  price.txse = "F0000001";
  price.order_no = "K0001";
  price.date = "2026/12/13";
  price.asty = "1";
  price.market_type = FutOptMarketType::OptionNight;
  price.price_type = FutOptPriceType::Limit;
  price.stock_no = "TXO";
  price.new_price = "120.50";
  // The same request with an explicit limit type, which adds ttpt "0" beside the price.
  FutOptModifyPrice with_type = price;
  with_type.new_price_type = FutOptPriceType::Limit;
  FutOptModifyPrice type_only = price;
  type_only.new_price.reset();
  // Type only: the body has ttpt and no ttra.
  type_only.new_price_type = FutOptPriceType::RangeMarket;

  FutOptModifyLot lot;
  lot.txse = "F0000002";
  lot.order_no = "K0002";
  lot.date = "2026/12/13";
  lot.asty = "1";
  lot.market_type = FutOptMarketType::Future;
  lot.symbol = "FITX";
  lot.new_quantity = 0;  // sent as given

  // Byte order: "clerk" before "comm".
  const std::string cancel_rest =
      R"("comp":"1590","date":"2026/12/13","domn":"2","sbdm":"0","sett":"9876543",)"
      R"("symb":"FITX","txse":"F0000001"})";
  struct Case {
    const char* name;
    std::function<Result<PendingReply>(SdkClient&)> call;
    std::string body;
  };
  const Case cases[] = {
      {"cancel without order number, async",
       [&](SdkClient& c) { return send_cancel_order(c, futopt_account(), no_number, true); },
       R"({"_asyn":2,"_json":1,"_oxtp":"30","clerk":"32801","comm":"",)" + cancel_rest},
      {"cancel of a night order has the day keys",
       [&](SdkClient& c) { return send_cancel_order(c, futopt_account(), working_order(), false); },
       R"({"_json":1,"_oxtp":"30","clerk":"32801","comm":"K0001",)" + cancel_rest},
      {"cancel of a day order",
       [&](SdkClient& c) { return send_cancel_order(c, futopt_account(), day_order, false); },
       R"({"_json":1,"_oxtp":"30","clerk":"32801","comm":"K0001",)" + cancel_rest},
      {"price only, as passed",
       [&](SdkClient& c) { return send_modify_price(c, futopt_account(), price, false); },
       R"({"_json":1,"_oxtp":"15","asty":"1","clerk":"32801","comm":"K0001","comp":"1590",)"
       R"("date":"2026/12/13","domn":"2","sbdm":"0","sett":"9876543","symb":"TXO","ttra":"120.50",)"
       R"("txse":"F0000001"})"},
      {"price and type, async",
       [&](SdkClient& c) { return send_modify_price(c, futopt_account(), with_type, true); },
       R"({"_asyn":2,"_json":1,"_oxtp":"15","asty":"1","clerk":"32801","comm":"K0001",)"
       R"("comp":"1590","date":"2026/12/13","domn":"2","sbdm":"0","sett":"9876543","symb":"TXO",)"
       R"("ttpt":"0","ttra":"120.50","txse":"F0000001"})"},
      {"type only",
       [&](SdkClient& c) { return send_modify_price(c, futopt_account(), type_only, false); },
       R"({"_json":1,"_oxtp":"15","asty":"1","clerk":"32801","comm":"K0001","comp":"1590",)"
       R"("date":"2026/12/13","domn":"2","sbdm":"0","sett":"9876543","symb":"TXO","ttpt":"15",)"
       R"("txse":"F0000001"})"},
      {"lot to 0", [&](SdkClient& c) { return send_modify_lot(c, futopt_account(), lot, false); },
       R"({"_json":1,"_oxtp":"20","asty":"1","clerk":"32801","comm":"K0002","comp":"1590",)"
       R"("date":"2026/12/13","domn":"2","sbdm":"0","sett":"9876543","symb":"FITX","ttva":0,)"
       R"("txse":"F0000002"})"},
  };
  // The bodies are compared with signature fields removed; all else must match byte for byte.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gateway_.frames().size();
    auto pending = c.call(client_);
    ASSERT_TRUE(pending.ok()) << pending.error().display();
    ASSERT_EQ(gateway_.frames().size(), before + 1);
    EXPECT_EQ(write_json(last_body()), c.body);
  }
}

// make_modify_price copies the sequence number, order number, market type, price type and symbol
// from a result, and sets asty "1". A price alone implies a limit type; no price and no type
// leaves the type none. make_modify_lot needs only the symbol and allows a missing order number,
// leaving "".
TEST_F(FutOptOrderEntryTest, MakeChangeRequests) {
  auto price = make_modify_price(working_order(), std::string("22010"), std::nullopt);
  ASSERT_TRUE(price.ok());
  EXPECT_EQ(price->txse, "F0000001");
  EXPECT_EQ(price->order_no, "K0001");
  EXPECT_EQ(price->asty, "1");
  EXPECT_EQ(price->market_type, FutOptMarketType::FutureNight);
  EXPECT_EQ(price->price_type, FutOptPriceType::Limit);
  EXPECT_EQ(price->stock_no, "FITX");
  EXPECT_EQ(price->new_price, "22010");
  EXPECT_EQ(price->new_price_type, FutOptPriceType::Limit);  // a price alone is a limit price

  auto to_market = make_modify_price(working_order(), std::nullopt, FutOptPriceType::Market);
  ASSERT_TRUE(to_market.ok());
  EXPECT_EQ(to_market->new_price, std::nullopt);
  EXPECT_EQ(to_market->new_price_type, FutOptPriceType::Market);
  auto bare = make_modify_price(working_order(), std::nullopt, std::nullopt);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->new_price_type, std::nullopt);

  FutOptOrderResult no_price_type = working_order();
  no_price_type.price_type.reset();
  no_price_type.order_no.reset();
  // This result lacks both its price type and its order number, and the price-change request is
  // refused.
  EXPECT_EQ(make_modify_price(no_price_type, std::nullopt, std::nullopt).error().display(),
            "此單無法進行刪改，請使用委託查詢此單狀態");
  auto lot = make_modify_lot(no_price_type, 3);
  ASSERT_TRUE(lot.ok());
  EXPECT_EQ(lot->order_no, "");
  EXPECT_EQ(lot->symbol, "FITX");
  EXPECT_EQ(lot->new_quantity, 3);
  FutOptOrderResult no_symbol = working_order();
  no_symbol.symbol.reset();
  EXPECT_EQ(make_modify_lot(no_symbol, 1).error().display(),
            "此單無法進行刪改，請使用委託查詢此單狀態");
}

// The fake gateway answers four calls in order: an order record, which is read into the result; a
// status with erro "1", whose cause becomes the error text; a status with no order record; and a
// record with a malformed field, which gives a parse error. Each outcome, and the refusal before
// sending, must leave an elapsed-time log line.
TEST_F(FutOptOrderEntryTest, ReplyIsReadAndEveryOutcomeLogsItsElapsedTime) {
  ASSERT_TRUE(zelan::testing::test_log().installed);
  // Answers each entry in turn: an order result, a refusal, no order record,
  // an unreadable record.
  int answered = 0;
  // The reply takes the request id from the header, so it reaches the call that is waiting.
  gateway_.set_responder([&](const Json& header, const Json&) -> std::optional<std::string> {
    const std::string id = header["_requestID"].get<std::string>();
    // Post-increment, so the first call sees 0 and each answer is used once.
    switch (answered++) {
      case 0:
        return FakeGateway::reply_text(id, parse(R"({"XBFTXORD":{"domn":2,"date":"20261213",
            "lino":31,"txse":"F0000009","comp":1590,"sett":"9876543","comm":"K0009","symb":"FITX",
            "exdt":202612,"losh":1,"txpt":0,"txpr":22000,"txsh":2,"txcn":0,"txtr":0,"txst":10}})"));
      case 1:
        return FakeGateway::reply_text(
            id, parse(R"({"TAStatus":{"date":"20261213","time":"093000","code":1,"count":0,)"
                      R"("erro":"1","cause":"[E21]保證金不足"}})"));
      case 2:
        return FakeGateway::reply_text(
            id, parse(R"({"TAStatus":{"date":"20261213","time":"093000","code":0,"count":1,)"
                      R"("erro":"0"}})"));
      default:
        return FakeGateway::reply_text(id, parse(R"({"XBFTXORD":{"date":7}})"));
    }
  });
  auto placed = place_order(client_, futopt_account(), limit_order(), false);
  ASSERT_TRUE(placed.ok()) << placed.error().display();
  EXPECT_EQ(placed->seq_no, "F0000009");
  EXPECT_EQ(placed->order_no, "K0009");
  EXPECT_EQ(placed->market_type, FutOptMarketType::FutureNight);
  // exdt arrives as the number 202612 and is kept as the text "202612".
  EXPECT_EQ(placed->expiry_date, "202612");
  EXPECT_EQ(placed->lot, 2);

  auto refused = cancel_order(client_, futopt_account(), working_order(), false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "[E21]保證金不足");

  FutOptModifyPrice change;
  change.new_price = "1";
  // A price alone passes the checks and is sent, so the refusal comes from the gateway's empty
  // status.
  auto empty = modify_price(client_, futopt_account(), change, false);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().display(), "查無資料");

  // A default lot change passes the checks and is sent, so it reaches the malformed record.
  auto unreadable = modify_lot(client_, futopt_account(), FutOptModifyLot{}, false);
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().get<SdkError>()->kind, SdkError::Kind::ResponseParseError);

  // Refused before sending: still the elapsed-time line.
  FutOptOrder no_price = limit_order();
  // Refused by the check, so nothing is sent, yet the elapsed-time line must still be written.
  no_price.price.reset();
  EXPECT_EQ(place_order(client_, futopt_account(), no_price, false).error().display(),
            "Must Provide Price");

  const std::string log = client_log();
  // Entries ending ": " are the elapsed-time lines of the four operations; the others are the
  // entry lines written for each call.
  for (const char* line : {"[place_futopt_order]: ", "[cancel_futopt_order]: ",
                           "[modify_futopt_price]: ", "[modify_futopt_lot]: ",
                           "[place_futopt_order] account=", "[cancel_order] order=",
                           "[modify_price] order=", "[modify_lot] order="}) {
    EXPECT_NE(log.find(std::string("INFO] ") + line), std::string::npos) << line;
  }
}

// The whole operation: the SdkClient mutex is free while the call waits.
TEST_F(FutOptOrderEntryTest, OrderOperationWaitsWithoutTheClientLock) {
  // Written by the caller thread and read only after the join below.
  std::optional<Result<FutOptOrderResult>> result;
  std::thread caller(
      [&] { result = place_order(client_, futopt_account(), limit_order(), true); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Polls for up to 5 seconds until the request is on the wire, so the caller is known to be
  // waiting.
  while (gateway_.frames().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(gateway_.frames().size(), 1U);
  bool locked = false;
  while (!locked && std::chrono::steady_clock::now() < deadline) {
    // try_lock never blocks, so a caller that held the mutex makes the loop time out instead of
    // hanging the test.
    locked = client_.mutex.try_lock();
    if (!locked) std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(locked) << "the caller kept the client's mutex while waiting";
  // Released before replying, so the test does not hold the mutex while the caller finishes.
  client_.mutex.unlock();
  // "0" is the id of the only frame sent, the one the caller is waiting on.
  gateway_.reply("0", parse(R"({"XBFTXORD":{"domn":2,"date":"20261213","lino":1,"txse":"F1",
      "comp":1590,"sett":"9876543","symb":"FITX"}})"));
  // Joined before result is read, so the caller's write to result has finished.
  caller.join();
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->ok()) << result->error().display();
  EXPECT_EQ((*result)->seq_no, "F1");
}

}  // namespace
}  // namespace zelan::futopt
