// Single stock order entry against a fake gateway link: the bodies and
// headers sent, the checks that stop a call before anything is sent, the
// user-defined-text events, and the road of the reply.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "base/base64.h"
#include "base/json.h"
#include "cert/load_certificate.h"
#include "cert/sign_request.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"
#include "zelan/zelan_sdk/stock/order.h"
#include "support/fake_gateway.h"
#include "support/order_entry.h"
#include "support/test_log.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::FakeGateway;
using testing::client_log;
using testing::parse;
using testing::split_frame;
using testing::text_event;
using transport::TransportMessage;

// The stock account every test uses; its branch and account numbers come back in each sent body as
// "comp" and "sett", and the refusal tests compare other accounts against it.
Account stock_account() { return Account{"Tester", "6460", "1234567", "stock"}; }

// Base order for the entry tests: a limit buy of 2000 shares, a multiple of 1000, so it passes the
// quantity check that refuses 1500; each body case edits a copy of it.
Order limit_order() {
  Order order;
  order.market_type = MarketType::Common;
  order.buy_sell = BSAction::Buy;
  order.stock_no = "2881";
  order.price_type = PriceType::Limit;
  order.price = "66.5";
  order.quantity = 2000;
  order.time_in_force = TimeInForce::ROD;
  order.order_type = OrderType::Stock;
  return order;
}

// An existing order for the cancel tests; its branch "9999" and account "7654321" differ from
// stock_account, so CancelBodies can show which account reaches the body, and its IntradayOdd
// market gives "lino" "20".
OrderResult working_order() {
  OrderResult result;
  result.date = "2026/12/13";
  result.seq_no = "00000000001";
  result.branch_no = "9999";
  result.account = "7654321";
  result.order_no = "x0001";
  result.market_type = MarketType::IntradayOdd;
  result.stock_no = "2330";
  result.price_type = PriceType::Limit;
  return result;
}

// Each test gets a fresh fake gateway and a connected, logged-in client with the stock account, so
// request identifiers start again at "0" in every test.
class StockOrderEntryTest : public ::testing::Test {
 protected:
  StockOrderEntryTest() {
    // The signer stub writes fixed signature fields, so a test can see that a body went through
    // signing ("_sign" is "c2ln") and then erase the three fields before comparing the rest.
    auto channels = testing::attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      body["_sigf"] = "signed";
      body["_sign"] = "c2ln";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    EXPECT_TRUE(client_.connector->connect().ok());
    // The Connected event is taken here, so next_event in a test sees only the events that test
    // causes.
    EXPECT_EQ(next_event(), SdkEvent::of(SdkEvent::Kind::Connected));
    insert_accounts(client_, {stock_account()}, LoginKind::Dma);
    // Without this flag the entry calls refuse with "Not Login Error", as the refusal test shows.
    client_.logged_in->store(true);
  }

  // Gives nullopt when no event arrives before the wait ends; a short wait is used to prove that
  // nothing more was posted.
  std::optional<SdkEvent> next_event(std::chrono::milliseconds wait = 1s) {
    return events_.receive_until(std::chrono::steady_clock::now() + wait).value;
  }

  // The body of the only request sent so far, checked against the header of
  // a signed order entry with the given identifier.
  Json sent_body(const std::string& request_id = "0") {
    // Fails the test and returns an empty Json when the count is not exactly one, so a call after
    // several sends must read the frames itself.
    const auto frames = gateway_.frames();
    if (frames.size() != 1) {
      ADD_FAILURE() << "expected one frame, got " << frames.size();
      return Json();
    }
    auto [header, body] = split_frame(frames[0]);
    EXPECT_EQ(write_json(header),
              R"({"_intf":"ICPXBF","_oprn":"SetXBFTXOrd","_requestID":")" + request_id + "\"}");
    return body;
  }

  // Members are built in the order declared, so the gateway exists before the client and is
  // destroyed after it.
  FakeGateway gateway_;
  SdkClient client_;
  // Receives the client's events, such as Connected and the user-defined-text warnings.
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
};

TEST_F(StockOrderEntryTest, PlaceOrderBodies) {
  struct Case {
    const char* name;
    void (*change)(Order&);
    // Decides whether the body carries "_asyn" 2, which the expected texts show only for async
    // calls.
    bool is_async;
    const char* body;  // without the signature fields
  };
  // The expected texts list keys in sorted order, as write_json writes them, so each must be kept
  // sorted to match.
  const Case cases[] = {
      {"limit", [](Order&) {}, false,
       R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"0","losh":"1","sbdm":"0",)"
       R"("sett":"1234567","symb":"2881","txcn":"0","txpr":"66.5","txpt":"0","txsh":2000,"txtr":"0"})"},
      {"market without price, async",
       [](Order& o) {
         // Each change shows in the body: Market gives "txpt" "10", the missing price gives "txpr"
         // null, Sell gives "losh" "2", IOC gives "txtr" "10" and DayTrade gives "txcn" "20".
         o.price_type = PriceType::Market;
         o.price.reset();
         o.buy_sell = BSAction::Sell;
         o.time_in_force = TimeInForce::IOC;
         o.order_type = OrderType::DayTrade;
       },
       true,
       R"({"_asyn":2,"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"0","losh":"2",)"
       R"("sbdm":"0","sett":"1234567","symb":"2881","txcn":"20","txpr":null,"txpt":"10",)"
       R"("txsh":2000,"txtr":"10"})"},
      {"intraday odd with user_def",
       [](Order& o) {
         // IntradayOdd gives "lino" "20", "sess" and user_def appear as "sess" and "clor", and the
         // date set here does not appear in the body at all.
         o.market_type = MarketType::IntradayOdd;
         o.sess = "0";
         o.quantity = 10;
         o.user_def = "Note1";
         o.date = "20261213";
       },
       false,
       R"({"_json":1,"_oxtp":"0","clor":"Note1","comp":"6460","domn":"1","lino":"20","losh":"1",)"
       R"("sbdm":"0","sess":"0","sett":"1234567","symb":"2881","txcn":"0","txpr":"66.5",)"
       R"("txpt":"0","txsh":10,"txtr":"0"})"},
      {"odd lot",
       [](Order& o) {
         // Odd also gives "lino" "20"; LimitUp gives "txpt" "1", FOK "txtr" "3" and Margin "txcn"
         // "10", and 999 shares pass because an odd lot stays under 1000.
         o.market_type = MarketType::Odd;
         o.sess = std::string(1, '1');  // (a literal trips a GCC 12 -Wrestrict false alarm)
         o.quantity = 999;
         o.price_type = PriceType::LimitUp;
         o.price.reset();
         o.time_in_force = TimeInForce::FOK;
         o.order_type = OrderType::Margin;
       },
       false,
       R"({"_json":1,"_oxtp":"0","comp":"6460","domn":"1","lino":"20","losh":"1","sbdm":"0",)"
       R"("sess":"1","sett":"1234567","symb":"2881","txcn":"10","txpr":null,"txpt":"1",)"
       R"("txsh":999,"txtr":"3"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Order order = limit_order();
    c.change(order);
    // Identifiers are handed out in send order from "0", so the frame count before a send is the
    // identifier it should take: 0, 1, 2, 3 for the four cases.
    const std::size_t before = gateway_.frames().size();
    auto pending = stock::send_place_order(client_, stock_account(), order, c.is_async);
    ASSERT_TRUE(pending.ok()) << pending.error().display();
    const auto frames = gateway_.frames();
    ASSERT_EQ(frames.size(), before + 1);
    auto [header, body] = split_frame(frames.back());
    // The identifier is checked in the header and in the pending reply, since routing the reply
    // depends on both agreeing.
    EXPECT_EQ(header["_requestID"], std::to_string(before));
    EXPECT_EQ(pending->request_id(), std::to_string(before));
    EXPECT_EQ(body["_sign"], "c2ln");  // order entry is signed
    // The stub's fixed signature fields are dropped so the comparison is of the order fields
    // alone.
    body.erase("_sigs");
    body.erase("_sigf");
    body.erase("_sign");
    EXPECT_EQ(write_json(body), c.body);
  }
}

TEST_F(StockOrderEntryTest, ClerkOfTheSessionIsSent) {
  // The clerk kept on the session's stock record is copied into the body as "clerk".
  client_.stock_common.clerk = "32801";
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), limit_order(), false).ok());
  EXPECT_EQ(sent_body()["clerk"], "32801");
  // The client's own record keeps no async flag after an async call.
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), limit_order(), true).ok());
  EXPECT_FALSE(client_.stock_common.async_flag.has_value());
}

TEST_F(StockOrderEntryTest, RefusedCallsSendNothingAndUseNoIdentifier) {
  struct Case {
    const char* name;
    std::function<Result<OrderResult>(SdkClient&)> call;
    const char* message;
  };
  // Every case below is refused by a local check before anything is sent: 1500 is not a multiple
  // of 1000.
  auto bad_quantity = limit_order();
  bad_quantity.quantity = 1500;
  // A price change with neither a new price nor a new price type has nothing to send.
  ModifyPrice no_new_price;
  no_new_price.stock_no = "2881";
  ModifyQuantity odd_change;
  // An odd-lot quantity change must stay under 1000, so 1000 is refused.
  odd_change.market_type = MarketType::Odd;
  odd_change.new_quantity = 1000;
  OrderResult no_symbol = working_order();
  no_symbol.stock_no.reset();
  const Account unknown{"Other", "6460", "7777777", "stock"};
  // A futures account of the session that claims to be a stock account: the
  // type stored at login counts.
  const Account futopt_claiming_stock{"Tester", "1590", "9876543", "stock"};
  // The account is stored with type "futopt", so the claimed "stock" type in futopt_claiming_stock
  // is checked against the stored one and refused with the same message as an unknown account.
  insert_accounts(client_, {Account{"Tester", "1590", "9876543", "futopt"}}, LoginKind::Dma);
  const Case cases[] = {
      {"order check",
       [&](SdkClient& c) { return stock::place_order(c, stock_account(), bad_quantity, false); },
       "Quantity must be multiply of 1000, input is 1500"},
      {"price change check",
       [&](SdkClient& c) { return stock::modify_price(c, stock_account(), no_new_price, false); },
       "Not enough parameter to modify price"},
      {"quantity change check",
       [&](SdkClient& c) { return stock::modify_quantity(c, stock_account(), odd_change, false); },
       "Quantity must < 1000, input is 1000"},
      {"cancel without symbol",
       [&](SdkClient& c) { return stock::cancel_order(c, stock_account(), no_symbol, false); },
       "此單無法進行刪改，請使用委託查詢此單狀態"},
      {"unknown account",
       [&](SdkClient& c) { return stock::place_order(c, unknown, limit_order(), false); }, "帳號類別錯誤"},
      {"futures account type",
       [&](SdkClient& c) { return stock::cancel_order(c, futopt_claiming_stock, working_order(), false); },
       "帳號類別錯誤"},
  };
  for (const Case& c : cases) {
    auto result = c.call(client_);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), c.message) << c.name;
  }

  {
    // Scopes are written under the permissions mutex; limiting them to StockAccounting makes
    // placing an order refused for lack of authorization.
    std::lock_guard lock(client_.permissions->mutex);
    client_.permissions->scopes = std::set<Scope>{Scope::StockAccounting};
  }
  auto denied = stock::place_order(client_, stock_account(), limit_order(), false);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error().display(), "此 API KEY 未授權該功能");
  // With no scope set, calls are not limited by scope, as the successful send below shows.
  client_.permissions->scopes.reset();

  client_.logged_in->store(false);
  // no_new_price would also fail the parameter check, yet the message is "Not Login Error", so the
  // login check runs before the price check.
  auto logged_out = stock::modify_price(client_, stock_account(), no_new_price, false);
  ASSERT_FALSE(logged_out.ok());
  EXPECT_EQ(logged_out.error().display(), "Not Login Error");
  client_.logged_in->store(true);

  EXPECT_TRUE(gateway_.frames().empty());
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), limit_order(), false).ok());
  // None of the eight refused calls consumed an identifier.
  sent_body("0");  // the first request sent takes identifier 0
}

TEST_F(StockOrderEntryTest, NotConnectedFailsWithConnectionClosed) {
  // After disconnecting, the send is refused with the connection-closed message and no frame
  // reaches the gateway.
  client_.connector->disconnect();
  auto result = stock::send_place_order(client_, stock_account(), limit_order(), false);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().display(),
            "Unable to make method calls because underlying connection is closed");
  EXPECT_TRUE(gateway_.frames().empty());
}

TEST_F(StockOrderEntryTest, UserDefRulesPostEventsAndNeverStopTheOrder) {
  Order long_text = limit_order();
  // Twelve characters: the body keeps the first ten in "clor" and the event carries the full text,
  // while the order is still sent.
  long_text.user_def = "ABCDEFGHIJKL";
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), long_text, false).ok());
  EXPECT_EQ(sent_body()["clor"], "ABCDEFGHIJ");
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefTooLong, "ABCDEFGHIJKL"));

  Order chinese = limit_order();
  // The invalid character drops "clor" from the body completely, and the event names only the
  // offending character, not the whole text.
  chinese.user_def = "單1";
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), chinese, false).ok());
  auto [header, body] = split_frame(gateway_.frames().back());
  EXPECT_FALSE(body.contains("clor"));
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, "單"));

  // Cleared, then refused by the order check: the event stays posted.
  Order refused = limit_order();
  // The space is invalid, and quantity 0 fails the order check; the event is posted before that
  // refusal, so it remains even though nothing is sent.
  refused.user_def = "a b";
  refused.quantity = 0;
  auto result = stock::send_place_order(client_, stock_account(), refused, false);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().display(), "Quantity must >= 1, input is 0");
  EXPECT_EQ(next_event(), text_event(SdkEvent::Kind::UserDefInvalid, " "));
  // Two frames: the two earlier orders, none from the refused one.
  EXPECT_EQ(gateway_.frames().size(), 2U);
  // Each case posts exactly one event; a fourth would show up here.
  EXPECT_EQ(next_event(50ms), std::nullopt);
}

TEST_F(StockOrderEntryTest, CancelBodies) {
  OrderResult result = working_order();
  // Without an order number the body sends "comm" as an empty string.
  result.order_no.reset();
  auto pending = stock::send_cancel_order(client_, stock_account(), result, true);
  ASSERT_TRUE(pending.ok()) << pending.error().display();
  Json body = sent_body();
  EXPECT_EQ(body["_sign"], "c2ln");
  // "_oxtp" "30" marks a cancel; "txse" comes from seq_no and the date is copied unchanged.
  for (const char* key : {"_sigs", "_sigf", "_sign"}) body.erase(key);
  // The account sent is the argument's, not the order result's.
  EXPECT_EQ(write_json(body),
            R"({"_asyn":2,"_json":1,"_oxtp":"30","asty":"1","comm":"","comp":"6460",)"
            R"("date":"2026/12/13","domn":"1","lino":"20","sbdm":"0","sett":"1234567",)"
            R"("symb":"2330","txse":"00000000001"})");
}

TEST_F(StockOrderEntryTest, ModifyBodies) {
  ModifyPrice price;
  price.txse = "00000000001";
  price.order_no = "x0001";
  price.date = "2026/12/13";
  price.asty = "1";
  price.price_type = PriceType::Limit;
  price.stock_no = "2330";
  price.new_price = "580.5";
  price.new_price_type = PriceType::Limit;
  // Fixing gives "lino" "30" in the price change bodies.
  price.market_type = MarketType::Fixing;

  // With only a new price type, "ttpt" is sent and "ttra" left out; LimitUp gives "1".
  ModifyPrice up = price;
  up.new_price.reset();
  up.new_price_type = PriceType::LimitUp;

  // With only a new price, "ttra" is sent and "ttpt" left out.
  ModifyPrice bare_price = price;
  bare_price.new_price_type.reset();

  ModifyQuantity quantity;
  quantity.txse = "00000000002";
  quantity.order_no = "x0002";
  quantity.date = "2026/12/13";
  quantity.asty = "1";
  // Emg gives "lino" "0"; the quantity change uses "_oxtp" "20" and sends the new quantity as the
  // number "ttva".
  quantity.market_type = MarketType::Emg;
  quantity.stock_no = "6488";
  quantity.new_quantity = 2000;

  struct Case {
    const char* name;
    std::function<Result<PendingReply>(SdkClient&)> call;
    const char* body;
  };
  const Case cases[] = {
      {"price", [&](SdkClient& c) { return stock::send_modify_price(c, stock_account(), price, false); },
       R"({"_json":1,"_oxtp":"15","asty":"1","comm":"x0001","comp":"6460","date":"2026/12/13",)"
       R"("domn":"1","lino":"30","sbdm":"0","sett":"1234567","symb":"2330","ttpt":"0",)"
       R"("ttra":"580.5","txse":"00000000001"})"},
      {"price type only, async",
       [&](SdkClient& c) { return stock::send_modify_price(c, stock_account(), up, true); },
       R"({"_asyn":2,"_json":1,"_oxtp":"15","asty":"1","comm":"x0001","comp":"6460",)"
       R"("date":"2026/12/13","domn":"1","lino":"30","sbdm":"0","sett":"1234567",)"
       R"("symb":"2330","ttpt":"1","txse":"00000000001"})"},
      {"price only", [&](SdkClient& c) { return stock::send_modify_price(c, stock_account(), bare_price, false); },
       R"({"_json":1,"_oxtp":"15","asty":"1","comm":"x0001","comp":"6460","date":"2026/12/13",)"
       R"("domn":"1","lino":"30","sbdm":"0","sett":"1234567","symb":"2330","ttra":"580.5",)"
       R"("txse":"00000000001"})"},
      {"quantity",
       [&](SdkClient& c) { return stock::send_modify_quantity(c, stock_account(), quantity, false); },
       R"({"_json":1,"_oxtp":"20","asty":"1","comm":"x0002","comp":"6460","date":"2026/12/13",)"
       R"("domn":"1","lino":"0","sbdm":"0","sett":"1234567","symb":"6488","ttva":2000,)"
       R"("txse":"00000000002"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gateway_.frames().size();
    auto pending = c.call(client_);
    ASSERT_TRUE(pending.ok()) << pending.error().display();
    const auto frames = gateway_.frames();
    ASSERT_EQ(frames.size(), before + 1);
    auto [header, body] = split_frame(frames.back());
    EXPECT_EQ(header["_oprn"], "SetXBFTXOrd");
    EXPECT_EQ(body["_sign"], "c2ln");
    for (const char* key : {"_sigs", "_sigf", "_sign"}) body.erase(key);
    EXPECT_EQ(write_json(body), c.body);
  }
}

// The routed reply of an order entry, read as the caller reads it.
TEST_F(StockOrderEntryTest, ReplyIsRoutedToThePendingCallAndRead) {
  auto pending = stock::send_place_order(client_, stock_account(), limit_order(), false);
  ASSERT_TRUE(pending.ok());
  // The gateway answers identifier "0"; numbers such as "comp" arrive as JSON numbers, and the
  // reader maps "txse" to seq_no, "comm" to order_no, "symb" to stock_no and "txsh" to quantity.
  gateway_.reply("0", parse(R"({"XBFTXORD":{"domn":1,"date":"20261213","lino":0,"txse":"00001",
      "comp":6460,"sett":"1234567","comm":"A0001","asty":1,"symb":"2881","losh":1,"txpt":0,
      "txpr":66.5,"txsh":2000,"txcn":0,"txtr":0,"txst":10}})"));
  auto reply = await_reply(*pending, 5s);
  ASSERT_TRUE(reply.ok()) << reply.error().display();
  auto result = stock_order_result_from_reply(*reply);
  ASSERT_TRUE(result.ok()) << result.error().display();
  EXPECT_EQ(result->seq_no, "00001");
  EXPECT_EQ(result->order_no, "A0001");
  EXPECT_EQ(result->stock_no, "2881");
  EXPECT_EQ(result->quantity, 2000);
}

TEST_F(StockOrderEntryTest, GatewayRefusalAndLostConnectionReachTheWaiter) {
  auto refused = stock::send_place_order(client_, stock_account(), limit_order(), false);
  ASSERT_TRUE(refused.ok());
  // A TAStatus with "erro" "1" turns the reply into an error whose display is the "cause" text.
  gateway_.reply("0", parse(R"({"TAStatus":{"date":"20261213","time":"093000","code":1,"count":0,"erro":"1",)"
                            R"("cause":"[E01]餘額不足"}})"));
  auto reply = await_reply(*refused, 5s);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().display(), "[E01]餘額不足");

  auto lost = stock::send_cancel_order(client_, stock_account(), working_order(), false);
  ASSERT_TRUE(lost.ok());
  // The shutdown message fails the pending cancel with the same connection-closed error that a
  // send refused before connecting gets.
  gateway_.push(TransportMessage::shutdown());
  auto closed = await_reply(*lost, 5s);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().display(),
            "Unable to make method calls because underlying connection is closed");
}

}  // namespace
}  // namespace zelan

namespace zelan {
namespace {

TEST_F(StockOrderEntryTest, FinishReadsTheResultAndLogsTheElapsedTime) {
  ASSERT_TRUE(testing::test_log().installed);
  const auto started = std::chrono::steady_clock::now();
  auto sent = stock::send_place_order(client_, stock_account(), limit_order(), false);
  ASSERT_TRUE(sent.ok());
  gateway_.reply("0", parse(R"({"XBFTXORD":{"domn":1,"date":"20261213","lino":0,"txse":"00007",
      "comp":6460,"sett":"1234567","symb":"2881","txcn":0}})"));
  // await_entry takes the send result, waits for the reply, reads the order result and logs the
  // time elapsed since started.
  auto result = await_entry(std::move(sent), stock::kPlaceOrder, started);
  ASSERT_TRUE(result.ok()) << result.error().display();
  EXPECT_EQ(result->seq_no, "00007");

  // Nothing comes: Timeout, and still the elapsed-time line.
  auto silent = stock::send_cancel_order(client_, stock_account(), working_order(), false);
  ASSERT_TRUE(silent.ok());
  // The 20 ms wait gets no reply, so the result is Timeout.
  auto timed_out = await_entry(std::move(silent), stock::kCancelOrder, started, 20ms);
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().display(), "The event waited for never came");

  // Refused before sending: the same error, and the line.
  ModifyPrice nothing;
  // A send that already failed is passed through with its own error, and the line is still logged.
  auto refused = await_entry(stock::send_modify_price(client_, stock_account(), nothing, false),
                               stock::kModifyPrice, started);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "Not enough parameter to modify price");

  // A reply that is not an order result.
  auto odd = stock::send_modify_quantity(client_, stock_account(), ModifyQuantity{}, false);
  ASSERT_TRUE(odd.ok());
  // A "date" that is a number cannot be read as an order result, so the entry fails after the
  // reply comes.
  gateway_.reply(odd->request_id(), parse(R"({"XBFTXORD":{"date":7}})"));
  auto unreadable = await_entry(std::move(odd), stock::kModifyQuantity, started);
  ASSERT_FALSE(unreadable.ok());

  const std::string log = client_log();
  // Each of the four entries logged its INFO line, whether it succeeded, timed out or failed.
  for (const char* tag : {"[place_order]: ", "[cancel_order]: ", "[modify_price]: ",
                          "[modify_quantity]: "}) {
    EXPECT_NE(log.find(std::string("INFO] ") + tag), std::string::npos) << tag;
  }
}

// The whole operation: the SdkClient mutex is free while the call waits for
// its reply, and the reply's order result is the call's result.
TEST_F(StockOrderEntryTest, OrderOperationWaitsWithoutTheClientLock) {
  std::optional<Result<OrderResult>> result;
  // place_order sends and then waits for the reply, so it runs on its own thread while this thread
  // watches the gateway.
  std::thread caller([&] { result = stock::place_order(client_, stock_account(), limit_order(), false); });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Polls for the frame every millisecond, up to the five-second deadline.
  while (gateway_.frames().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(gateway_.frames().size(), 1U);
  // The frame leaves while the caller still holds the mutex; it must let go of
  // it before it waits, and no reply has come yet, so it is still waiting.
  bool taken = false;
  while (!taken && std::chrono::steady_clock::now() < deadline) {
    // try_to_lock never blocks; taking the mutex here while the caller has not returned shows that
    // it waits without holding the lock.
    std::unique_lock lock(client_.mutex, std::try_to_lock);
    taken = lock.owns_lock();
    if (!taken) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(taken) << "the caller holds the client's mutex while it waits";
  gateway_.reply("0", parse(R"({"XBFTXORD":{"domn":1,"date":"20261213","lino":0,"txse":"00009",
      "comp":6460,"sett":"1234567","symb":"2881","txcn":0}})"));
  // Joining only after the reply, since the caller is blocked until the reply comes.
  caller.join();
  ASSERT_TRUE(result && result->ok()) << (result ? result->error().display() : "no result");
  EXPECT_EQ((*result)->seq_no, "00009");
}

// A refusal's cause of any length comes back from each order entry bounded:
// its first 4,094 bytes (the limit falls inside a character) and the count
// of the rest.
TEST_F(StockOrderEntryTest, ALongCauseIsBoundedInEveryEntrysMessage) {
  std::string cause = "[E01]";
  while (cause.size() < (1u << 20)) cause += "餘";
  const Json refusal = {{"TAStatus", {{"date", "20261213"}, {"time", "093000"}, {"code", 1}, {"count", 0},
                                      {"erro", "1"}, {"cause", cause}}}};
  // Every request gets the same refusal, so each synchronous entry returns it as its error.
  gateway_.set_responder([refusal](const Json& header, const Json&) -> std::optional<std::string> {
    return FakeGateway::reply_text(header["_requestID"].get<std::string>(), refusal);
  });
  ModifyPrice change;
  // A new price type alone is enough to pass the price change check that refuses an empty
  // ModifyPrice.
  change.new_price_type = PriceType::Reference;
  const Result<OrderResult> results[] = {
      stock::place_order(client_, stock_account(), limit_order(), false),
      stock::modify_price(client_, stock_account(), change, false),
      stock::modify_quantity(client_, stock_account(), ModifyQuantity{}, false),
      stock::cancel_order(client_, stock_account(), working_order(), false),
  };
  for (const auto& result : results) {
    ASSERT_FALSE(result.ok());
    // 4094 = 5 + 3 × 1363, so the kept part ends on a whole character.
    EXPECT_EQ(result.error().display(), cause.substr(0, 4094) + "… (1044483 bytes left out)");
  }
}

TEST_F(StockOrderEntryTest, EntryLogLines) {
  ASSERT_TRUE(testing::test_log().installed);
  const Json answer = parse(R"({"XBFTXORD":{"domn":1,"date":"20261213","lino":0,
      "txse":"00001","comp":6460,"sett":"1234567","symb":"2881","txcn":0}})");
  gateway_.set_responder([answer](const Json& header, const Json&) -> std::optional<std::string> {
    return FakeGateway::reply_text(header["_requestID"].get<std::string>(), answer);
  });
  Order order = limit_order();
  // The underscore makes user_def invalid, which gives the WARN line below.
  order.user_def = "a_b";
  ASSERT_TRUE(stock::place_order(client_, stock_account(), order, true).ok());
  ModifyPrice change;
  change.new_price_type = PriceType::Reference;
  ASSERT_TRUE(stock::modify_price(client_, stock_account(), change, false).ok());
  ASSERT_TRUE(stock::modify_quantity(client_, stock_account(), ModifyQuantity{}, true).ok());
  ASSERT_TRUE(stock::cancel_order(client_, stock_account(), working_order(), false).ok());

  const std::string log = client_log();
  // Each expected line must match the log text byte for byte, spacing after commas included; the
  // cancel line is checked only up to order_no.
  const char* expected[] = {
      R"(INFO] [place_order] account=Account { branch_no: "6460", account: "1234567", )"
      R"(account_type: "stock", name: "Tester" },order=Order { oxtp: NewOrder, market_type: )"
      R"(Common, sess: None, date: None, buy_sell: Buy, stock_no: "2881", price_type: Limit, )"
      R"(price: Some("66.5"), quantity: 2000, time_in_force: ROD, order_type: Stock, )"
      R"(user_def: Some("a_b") }, is_async=true)",
      "WARN] [place_order] user_def contains invalid characters: '_'",
      R"(INFO] [modify_price] order=ModifyPrice { txse: "", order_no: "", date: "", asty: "", )"
      R"(price_type: Limit, stock_no: "", new_price: None, new_price_type: Some(Reference), )"
      R"(market_type: Common },is_async=false)",
      R"(INFO] [modify_quantity] order=ModifyQuantity { txse: "", order_no: "", date: "", )"
      R"(asty: "", market_type: Common, stock_no: "", new_quantity: 0 }, is_async=true)",
      R"(INFO] [cancel_order] order=OrderResult { function_type: None, date: "2026/12/13", )"
      R"(seq_no: "00000000001", branch_no: "9999", account: "7654321", order_no: Some("x0001"), )",
  };
  for (const char* line : expected) EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace zelan

namespace zelan {
namespace {

// Checks a body's signature fields against the certificate's public key;
// returns whether the signature verifies.
bool signature_verifies(const Json& body, const SigningCertificate& cert) {
  // Builds the comma-joined key list and value list in the body's item order, skipping the three
  // signature fields; strings go in as raw text and other values as JSON text.
  std::string keys;
  std::string values;
  for (const auto& [key, value] : body.items()) {
    if (key == "_sigs" || key == "_sigf" || key == "_sign") continue;
    if (!keys.empty()) {
      keys += ',';
      values += ',';
    }
    keys += key;
    values += value.is_string() ? value.get<std::string>() : write_json(value);
  }
  // "_sigf" must list exactly the signed keys in the same order as the values.
  EXPECT_EQ(body["_sigf"], keys);
  auto signature = base64::decode(body["_sign"].get<std::string>());
  if (!signature.ok()) return false;
  // The context is freed on every return path by the unique_ptr.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // A get0 call returns the key held by the certificate, so it is not freed here.
  EVP_PKEY* public_key = X509_get0_pubkey(cert.certificate());
  if (!ctx || public_key == nullptr) return false;
  // The signature is checked as SHA-1 over the joined values, using the certificate's public key.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, public_key) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature->data()),
                          signature->size(), reinterpret_cast<const unsigned char*>(values.data()),
                          values.size()) == 1;
}

TEST_F(StockOrderEntryTest, OrderEntriesAreSignedWithTheLoginCertificate) {
  auto cert = load_certificate(std::string(ZELAN_SOURCE_DIR) + "/tests/fixtures/cert/aes256.p12",
                               "zelan-pass", "A123456789");
  ASSERT_TRUE(cert.ok()) << cert.error().display();
  // The certificate is captured by value in the signer, which replaces the fixture's stub for the
  // rest of the test.
  const SharedCertificate held = *cert;
  client_.connector->set_request_signer([held](Json& body) { return sign_request(*held, body); });

  Order order = limit_order();
  order.price_type = PriceType::Market;
  order.price.reset();
  order.user_def = "Tag1";
  // A market order with user_def and an async flag, together with a cancel, so bodies with null,
  // text and number fields are all checked.
  ASSERT_TRUE(stock::send_place_order(client_, stock_account(), order, true).ok());
  ASSERT_TRUE(stock::send_cancel_order(client_, stock_account(), working_order(), false).ok());
  const auto frames = gateway_.frames();
  ASSERT_EQ(frames.size(), 2U);
  for (const std::string& frame : frames) {
    const Json body = split_frame(frame).second;
    EXPECT_EQ(body["_sigs"], "81985529216486895");  // serial 0x0123456789ABCDEF
    EXPECT_TRUE(signature_verifies(body, *held)) << frame;
  }
}

}  // namespace
}  // namespace zelan
