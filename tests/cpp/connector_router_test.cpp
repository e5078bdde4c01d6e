// The incoming-message router: classification of incoming texts and where
// each kind goes (waiting calls, callback channel, event channel).
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "base/channel.h"
#include "support/test_log.h"
#include "transport/websocket_connection.h"
#include "transport/waiting_call_registry.h"
#include "zelan/message_router.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/order_steps.h"
#include "zelan/order_report.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using Kind = IncomingMessage::Kind;

// Response header for call "5" with zero "Z" and "_code", used as the prefix of reply texts.
constexpr const char* kReplyHeader = R"({"_requestID":"5","Z":0,"_code":0})";

// Builds a push text: a notify header for the given topic, followed directly by the body.
std::string notify(std::string_view topic, std::string_view body) {
  return std::string(R"({"_c":"c","_t":")") + std::string(topic) + R"(","U":"u"})" + std::string(body);
}

// Whitespace before and between header and body is skipped, and text after the body is ignored. A
// "domn" that is an integer other than 1 (2, -3, 0) selects futures and options. A string, a
// float, an overflowing value or no "domn" selects stock. "_oxtp" 15 and -1 mark a changed report
// here while 10 and 90 do not. A string or out-of-range "_oxtp" counts as absent. Topic names must
// match whole: "XBFTXORDX" and "XBFTXOR" are OtherNotify, while extra leading segments as in
// "A.B.XBFTXFIL" do not matter.
TEST(Classify, KindsOfWellFormedTexts) {
  struct Case {
    std::string text;
    Kind kind;
  };
  const Case cases[] = {
      {std::string(kReplyHeader) + R"({"ok":1})", Kind::MethodReply},
      {std::string(" \n") + kReplyHeader + "\t\r\n " + R"({"ok":1} trailing junk)", Kind::MethodReply},
      {std::string(R"({"_requestID":"5","Z":0,"_code":0,"Content-Type":"text/HTML"})") + "{}", Kind::MethodReply},
      {std::string(R"({"_requestID":"5","Z":0,"_code":0,"Content-Type":"text/html; charset=utf-8"})") + "{}", Kind::MethodReply},
      {R"({"_c":"a","_t":"b","Z":1,"_code":0,"_time":"t"}{"x":1})", Kind::System},
      {R"({"_intf":"I"}{"x":1})", Kind::Other},
      {notify("X.XBFTXORD", R"({"domn":1})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"domn":2,"_oxtp":15})"), Kind::FutOptOrderChangedReport},
      {notify("X.XBFTXORD", R"({"domn":"2","_oxtp":15})"), Kind::StockOrderChangedReport},
      {notify("X.XBFTXORD", R"({"domn":2,"_oxtp":10})"), Kind::FutOptOrderReport},
      {notify("X.XBFTXORD", R"({"_oxtp":90})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"_oxtp":-1})"), Kind::StockOrderChangedReport},
      {notify("X.XBFTXORD", R"({"_oxtp":"15"})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"_oxtp":18446744073709551615})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"domn":18446744073709551615})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"domn":1.0})"), Kind::StockOrderReport},
      {notify("X.XBFTXORD", R"({"domn":-3})"), Kind::FutOptOrderReport},
      {notify("X.XBFTXORD", R"([1,2])"), Kind::StockOrderReport},
      {notify("X.XBFTXFIL", R"({"domn":1})"), Kind::StockFillReport},
      {notify("X.XBFTXFIL", R"({"domn":0})"), Kind::FutOptFillReport},
      {notify("X.XBFTXFIL", R"({})"), Kind::StockFillReport},
      {notify("A.B.XBFTXFIL", R"({})"), Kind::StockFillReport},
      {notify("X.NGCCALND", R"({"domn":1,"sbdm":0,"lino":0,"mark":"X1","sess":0})"), Kind::CalendarPush},
      {notify("X.XBSAUTHN", R"({"_oxtp":78})"), Kind::ApiKeyChange},
      {notify("X.XBFTXORDX", R"({})"), Kind::OtherNotify},
      {notify("X.XBFTXOR", R"({})"), Kind::OtherNotify},
      {notify("X.SOMETHIN", R"({})"), Kind::OtherNotify},
  };
  for (const Case& c : cases) {
    Classified classified = classify_incoming(c.text);
    const auto* message = std::get_if<IncomingMessage>(&classified);
    ASSERT_NE(message, nullptr) << c.text << " -> " << std::get<IncomingError>(classified).error.display();
    EXPECT_EQ(message->kind, c.kind) << c.text;
  }
  // A reply carries its identifier and parsed body for the registry.
  auto reply = std::get<IncomingMessage>(classify_incoming(std::string(kReplyHeader) + R"({"ok":1})"));
  EXPECT_EQ(reply.request_id, "5");
  EXPECT_EQ(reply.body, Json::parse(R"({"ok":1})"));
}

// Each unusable text gives an IncomingError with a kind, a message prefix and reply_to. reply_to
// holds the call identifier once the header has been read far enough to name one, so that call can
// be failed. Pushes and unreadable headers have none. Only the exact content type "text/html" is
// refused, even with a valid body. "text/HTML" or a charset suffix passes, as the test above
// shows. A topic with no dot is a format error.
TEST(Classify, TextsThatCannotBeUsed) {
  struct Case {
    std::string text;
    SdkError::Kind kind;
    std::string display_prefix;
    std::optional<std::string> reply_to;
  };
  const Case cases[] = {
      {"", SdkError::Kind::ResponseFormatError, "Empty header", std::nullopt},
      {" \t\r\n", SdkError::Kind::ResponseFormatError, "Empty header", std::nullopt},
      {"{\"_requestID\":", SdkError::Kind::ResponseParseError, "回傳格式解析失敗: 原因 中台回傳 header 錯誤(",
       std::nullopt},
      {R"({"Z":"1"}{})", SdkError::Kind::ResponseParseError,
       "回傳格式解析失敗: 原因 Failed to deserialize header: data did not match any variant of untagged enum Headers 請洽所屬營業員",
       std::nullopt},
      {std::string(R"({"_requestID":"9","Z":0,"_code":0,"Content-Type":"text/html"})") + "{\"fine\":1}",
       SdkError::Kind::ResponseProtocalError, "call id", "9"},
      {std::string(R"({"_requestID":"9","Z":0,"_code":0,"Content-Type":"text/html"})"),
       SdkError::Kind::ResponseProtocalError, "call id", "9"},
      {std::string(kReplyHeader), SdkError::Kind::ResponseFormatError, "empty body", "5"},
      {std::string(kReplyHeader) + "  ", SdkError::Kind::ResponseFormatError, "empty body", "5"},
      {std::string(kReplyHeader) + "{\"a\":", SdkError::Kind::ResponseParseError,
       "回傳格式解析失敗: 原因 中台回傳 body 錯誤(", "5"},
      {notify("X.XBFTXORD", ""), SdkError::Kind::ResponseFormatError, "empty body", std::nullopt},
      {notify("X.XBFTXORD", "{]"), SdkError::Kind::ResponseParseError,
       "回傳格式解析失敗: 原因 中台回傳 body 錯誤(", std::nullopt},
      {notify("XBFTXORD", "{}"), SdkError::Kind::ResponseFormatError, "無效的主題格式: XBFTXORD",
       std::nullopt},
      {notify("X.NGCCALND", "17"), SdkError::Kind::ResponseParseError,
       "回傳格式解析失敗: 原因 Failed to deserialize calendar data: invalid type: integer `17`, expected struct Calendar 請洽所屬營業員",
       std::nullopt},
  };
  for (const Case& c : cases) {
    Classified classified = classify_incoming(c.text);
    const auto* error = std::get_if<IncomingError>(&classified);
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(error->error.kind, c.kind) << c.text;
    EXPECT_EQ(error->error.display().rfind(c.display_prefix, 0), 0U)
        << c.text << " -> " << error->error.display();
    EXPECT_EQ(error->reply_to, c.reply_to) << c.text;
  }
}

// Both channel ends are kept in optionals so they can be filled from make_channel's pairs and a
// receiver can be dropped alone. sinks_ is built last, from registry_ and the two senders.
class RouterTest : public ::testing::Test {
 protected:
  RouterTest() {
    auto [event_sender, event_receiver] = make_channel<SdkEvent>();
    auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
    events_.emplace(std::move(event_sender));
    event_rx_.emplace(std::move(event_receiver));
    callbacks_.emplace(std::move(callback_sender));
    callback_rx_.emplace(std::move(callback_receiver));
    sinks_.emplace(RouterSinks{registry_, *events_, *callbacks_});
  }

  // Routes one text on the calling thread. The tests read the channels right after, expecting the
  // results already queued.
  void route(std::string_view text) { route_text(*sinks_, text); }

  // Non-blocking; nullopt when nothing is queued.
  std::optional<SdkEvent> next_event() {
    return event_rx_->try_receive().value;
  }
  std::optional<CallbackMessage> next_callback() {
    return callback_rx_->try_receive().value;
  }

  // Declared before the channel members, so it exists before the constructor body builds sinks_
  // from it.
  WaitingCallRegistry registry_{&read_reply_body};
  std::optional<EventSender> events_;
  std::optional<Receiver<SdkEvent>> event_rx_;
  std::optional<CallbackSender> callbacks_;
  std::optional<Receiver<CallbackMessage>> callback_rx_;
  std::optional<RouterSinks> sinks_;
};

// Replies are matched by identifier, not by arrival order. Both entries are gone afterwards.
TEST_F(RouterTest, RepliesReachTheirCallerByIdentifier) {
  PendingReply five = registry_.register_call("5", 1);
  PendingReply six = registry_.register_call("6", 1);
  route(R"({"_requestID":"6","Z":0,"_code":0}{"who":"six"})");
  route(R"({"_requestID":"5","Z":0,"_code":0}{"who":"five"})");
  auto reply5 = five.wait_for(1s);
  auto reply6 = six.wait_for(1s);
  ASSERT_TRUE(reply5 && reply5->ok());
  ASSERT_TRUE(reply6 && reply6->ok());
  EXPECT_EQ(reply5->value()["who"], "five");
  EXPECT_EQ(reply6->value()["who"], "six");
  EXPECT_EQ(registry_.size(), 0U);
}

// A reply for "77" finds no entry and is dropped without disturbing the reply that follows.
TEST_F(RouterTest, UnknownIdentifierIsDroppedAndOthersStillArrive) {
  PendingReply five = registry_.register_call("5", 1);
  route(R"({"_requestID":"77","Z":0,"_code":0}{"stray":true})");
  route(R"({"_requestID":"5","Z":0,"_code":0}{"ok":1})");
  auto reply = five.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value()["ok"], 1);
}

// The caller was dropped at the brace, so delivery fails. The entry is still removed and later
// routing is unaffected.
TEST_F(RouterTest, ReplyWhoseCallerIsGoneIsDroppedAndRoutingGoesOn) {
  { PendingReply gone = registry_.register_call("5", 1); }
  route(R"({"_requestID":"5","Z":0,"_code":0}{"late":1})");
  EXPECT_EQ(registry_.size(), 0U);
  PendingReply next = registry_.register_call("6", 1);
  route(R"({"_requestID":"6","Z":0,"_code":0}{"ok":1})");
  auto reply = next.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
}

// Each unusable reply fails its call rather than leaving it waiting. "5" is registered again each
// round because resolving removed it.
TEST_F(RouterTest, UnusableRepliesFailTheirCall) {
  struct Case {
    std::string text;
    std::string display_prefix;
  };
  const Case cases[] = {
      {R"({"_requestID":"5","Z":0,"_code":0,"Content-Type":"text/html"}{"valid":true})", "call id"},
      {R"({"_requestID":"5","Z":0,"_code":0})", "empty body"},
      {R"({"_requestID":"5","Z":0,"_code":0}{"broken":)", "回傳格式解析失敗: 原因 中台回傳 body 錯誤("},
  };
  for (const Case& c : cases) {
    PendingReply pending = registry_.register_call("5", 1);
    route(c.text);
    auto reply = pending.wait_for(1s);
    ASSERT_TRUE(reply.has_value()) << c.text;
    ASSERT_FALSE(reply->ok()) << c.text;
    EXPECT_EQ(reply->error().display().rfind(c.display_prefix, 0), 0U) << reply->error().display();
  }
}

// Report bodies that fit their records, with extra keys merged in.
std::string order_body(int domn, std::string_view extra = "") {
  // Builds an order body with "domn" and fixed fields, with extra key-value text appended after a
  // comma. order_body(1, "\"_oxtp\":15") ends in ..."sett":"0012345","_oxtp":15}.
  return std::string(R"({"domn":)") + std::to_string(domn) +
         R"(,"date":"20261213","txse":"1","comp":6460,"sett":"0012345")" +
         (extra.empty() ? "" : ",") + std::string(extra) + "}";
}
// Builds a fill body from the same pattern. The drop test below relies on these fields being
// enough for the fill records.
std::string fill_body(int domn, std::string_view extra = "") {
  return std::string(R"({"domn":)") + std::to_string(domn) +
         R"(,"date":"20261213","comp":6460,"sett":"0012345","comm":"A1","symb":"2330","losh":1,)"
         R"("txtr":0,"fxse":"F1","agpr":500.5,"agsh":1000,"fxpr":500.5,"fxtm":"093000000")" +
         (extra.empty() ? "" : ",") + std::string(extra) + "}";
}

// Six reports arrive in routing order, each kind taken from "domn" and "_oxtp". Messages follow
// report_message: "[A]B" from txen/txec, none without name keys, the fixed text for "ttck" "9090",
// and "[T]" from a name alone.
TEST_F(RouterTest, ReportsReachTheCallbackChannelInOrderWithTheirKinds) {
  route(notify("X.XBFTXORD", order_body(1, R"("txen":"A","txec":"B","ordn":"x")")));
  route(notify("X.XBFTXORD", order_body(1, R"("_oxtp":15)")));
  route(notify("X.XBFTXFIL", fill_body(1, R"("ttck":"9090")")));
  route(notify("X.XBFTXORD", order_body(2)));
  route(notify("X.XBFTXORD", order_body(2, R"("_oxtp":30,"tten":"T")")));
  route(notify("X.XBFTXFIL", fill_body(2)));
  const CallbackMessage::Kind expected[] = {
      CallbackMessage::Kind::StockOrder,  CallbackMessage::Kind::StockOrderChanged,
      CallbackMessage::Kind::StockFilled, CallbackMessage::Kind::FutOptOrder,
      CallbackMessage::Kind::FutOptOrderChanged, CallbackMessage::Kind::FutOptFilled};
  std::vector<CallbackMessage> got;
  while (auto message = next_callback()) got.push_back(std::move(*message));
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].kind, expected[i]) << i;
  EXPECT_EQ(got[0].message, "[A]B");
  EXPECT_FALSE(got[1].message.has_value());
  EXPECT_EQ(got[2].message, std::string(kPriceStabilizationText));
  EXPECT_EQ(got[4].message, "[T]");

  // The number 6460 under "comp" becomes the text branch_no "6460", and "sett" becomes account.
  // "_oxtp" 15 becomes function_type. "agsh" 1000 becomes the fill quantity, or filled_lot for
  // futures and options.
  const auto& stock = std::get<std::shared_ptr<const OrderResult>>(got[0].record);
  EXPECT_EQ(stock->branch_no, "6460");
  EXPECT_EQ(stock->account, "0012345");
  EXPECT_EQ(std::get<std::shared_ptr<const OrderResult>>(got[1].record)->function_type, 15);
  const auto& fill = std::get<std::shared_ptr<const FilledData>>(got[2].record);
  EXPECT_EQ(fill->filled_qty, 1000);
  EXPECT_EQ(fill->filled_price, 500.5);
  EXPECT_EQ(std::get<std::shared_ptr<const FutOptOrderResult>>(got[3].record)->account, "0012345");
  EXPECT_NE(std::get<std::shared_ptr<const FutOptOrderResult>>(got[4].record), nullptr);
  EXPECT_EQ(std::get<std::shared_ptr<const FutOptFilledData>>(got[5].record)->filled_lot, 1000);
}

// The log lines of a pushed fill, byte for byte: the frame as received
// (program log), and the body rewritten compactly with its keys in byte
// order, the escapes JSON needs and the writer's number texts (notify log).
TEST_F(RouterTest, PushedFillIsLoggedAsReceivedAndAsItsBody) {
  // The shared test log must be installed so the notify and program log files exist to read back.
  ASSERT_TRUE(testing::test_log().installed);
  const std::string body =
      R"({"fxtm":"093000000","domn":1,"date":"20261213","comp":6460,"sett":"0012345","comm":"A1",)"
      R"("symb":"2330","losh":1,"txtr":0,"fxse":"F1","agpr":500.5,"agsh":1000,"fxpr":1e2,)"
      R"("clor":"a\"b\\c\/d\u0001\t中 \ud83d\ude00","txse":null,)"
      R"("zz":[true,false,-5,{"b":1.5e-7,"a":12345678901234567890,"c":-0.0}]})";
  const std::string text = notify("X.XBFTXFIL", body);
  auto stop = std::make_shared<RouterStop>(transport::IncomingSender());
  // The fixture's registry is shared through a no-op deleter, so InlineRouting can hold it while
  // the fixture keeps ownership.
  InlineRouting inline_routing(std::shared_ptr<WaitingCallRegistry>(&registry_, [](auto*) {}), *events_,
                               *callbacks_, stop);
  inline_routing.start();
  std::string received = text;
  // route returns true here, having handled the text itself on this thread after start.
  ASSERT_TRUE(inline_routing.route(received));
  auto fill = next_callback();
  ASSERT_TRUE(fill.has_value());
  EXPECT_EQ(std::get<std::shared_ptr<const FilledData>>(fill->record)->user_def,
            "a\"b\\c/d\x01\t中 \xf0\x9f\x98\x80");

  const std::string notify_log =
      testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "notify"));
  const std::string expected =
      R"( INFO] [notify filled] body={"agpr":500.5,"agsh":1000,"clor":"a\"b\\c/d\u0001\t中 😀",)"
      R"("comm":"A1","comp":6460,"date":"20261213","domn":1,"fxpr":100.0,"fxse":"F1",)"
      R"("fxtm":"093000000","losh":1,"sett":"0012345","symb":"2330","txse":null,"txtr":0,)"
      R"("zz":[true,false,-5,{"a":12345678901234567890,"b":1.5e-7,"c":-0.0}]})" "\n";
  ASSERT_GE(notify_log.size(), expected.size());
  // Only the tail is compared, since text precedes " INFO]" on the line and earlier lines may be
  // in the file.
  EXPECT_EQ(notify_log.substr(notify_log.size() - expected.size()), expected);
  // The program log keeps the whole frame exactly as received, at DEBUG under this target.
  EXPECT_TRUE(testing::has_record(testing::program_records(testing::test_log().dir), "DEBUG",
                                  "sdk_core::zelan::ws_connector", "[ws response body]" + text));
}

// Reports are dropped when fields are missing, mistyped (date 5, "agsh" "many") or the body is not
// an object. The valid fill afterwards proves the dropped ones queued nothing.
TEST_F(RouterTest, ReportsThatDoNotFitTheirRecordAreDropped) {
  route(notify("X.XBFTXORD", R"({"domn":1,"txen":"A"})"));
  route(notify("X.XBFTXORD", R"({"domn":2,"date":5})"));
  route(notify("X.XBFTXFIL", fill_body(1, R"("agsh":"many")")));
  route(notify("X.XBFTXFIL", R"([1,2,3])"));
  EXPECT_FALSE(next_callback().has_value());
  route(notify("X.XBFTXFIL", fill_body(0)));
  auto message = next_callback();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->kind, CallbackMessage::Kind::FutOptFilled);
}

// An unknown call/put code in a futures and options order report reads as
// UnDefined (with its INFO line); the report still reaches its callback.
// A fill keeps the strict reading and is dropped.
TEST_F(RouterTest, UnknownCallPutCodesOfFutOptOrderReportsAreKept) {
  // "capu" 7 is no known code and reads as UnDefined, with the order still delivered. "secp" 1
  // gives call_put_leg2 Call.
  route(notify("X.XBFTXORD", order_body(2, R"("capu":7,"secp":1)")));
  auto order = next_callback();
  ASSERT_TRUE(order.has_value());
  const auto& record = std::get<std::shared_ptr<const FutOptOrderResult>>(order->record);
  EXPECT_EQ(record->call_put, CallPut::UnDefined);
  EXPECT_EQ(record->call_put_leg2, CallPut::Call);

  // The same unknown code in a fill fails the record, so nothing is queued.
  route(notify("X.XBFTXFIL", fill_body(2, R"("capu":7)")));
  EXPECT_FALSE(next_callback().has_value());
}

// parse_reply reads the record and its message from one object for both record kinds. A missing
// "domn" fails the whole parse even though message keys are present.
TEST(ParseReply, BothFormsReadTheRecordAndTheMessage) {
  const Json stock = Json::parse(order_body(1, R"("tten":"E","ttec":"C")"));
  auto parsed = parse_reply<OrderResult>(stock);
  ASSERT_TRUE(parsed.ok()) << parsed.error().display();
  EXPECT_EQ(parsed->message, "[E]C");
  EXPECT_EQ(parsed->record.seq_no, "1");
  auto futopt = parse_reply<FutOptOrderResult>(Json::parse(order_body(2, R"("ttck":"9090")")));
  ASSERT_TRUE(futopt.ok()) << futopt.error().display();
  EXPECT_EQ(futopt->message, std::string(kPriceStabilizationText));
  auto refused = parse_reply<OrderResult>(Json::parse(R"({"txen":"E"})"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "missing field `domn`");
}

// "_oxtp" 78 posts Revoked with no key, and 58 with a string "aupt" posts Modified with that key.
// 58.0 and 12 post nothing. 78 with a numeric "aupt" is still Revoked, with the key left out, so
// exactly three events arrive.
TEST_F(RouterTest, ApiKeyNoticesPostTheirEvent) {
  route(notify("X.XBSAUTHN", R"({"_oxtp":78})"));
  route(notify("X.XBSAUTHN", R"({"_oxtp":58,"aupt":"key-1"})"));
  route(notify("X.XBSAUTHN", R"({"_oxtp":58.0,"aupt":"key-2"})"));
  route(notify("X.XBSAUTHN", R"({"_oxtp":12,"aupt":"key-3"})"));
  route(notify("X.XBSAUTHN", R"({"_oxtp":78,"aupt":5})"));
  auto first = next_event();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, SdkEvent::api_key_changed(std::nullopt, ApiKeyChangeKind::Revoked));
  auto second = next_event();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, SdkEvent::api_key_changed("key-1", ApiKeyChangeKind::Modified));
  auto third = next_event();
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(*third, SdkEvent::api_key_changed(std::nullopt, ApiKeyChangeKind::Revoked));
  EXPECT_FALSE(next_event().has_value());
}

// With the callback receiver dropped, the report is lost, but the router still delivers the reply
// that follows.
TEST_F(RouterTest, ClosedCallbackChannelLosesTheReportButNotTheRouter) {
  callback_rx_.reset();
  route(notify("X.XBFTXORD", order_body(1)));
  PendingReply pending = registry_.register_call("5", 1);
  route(R"({"_requestID":"5","Z":0,"_code":0}{"ok":1})");
  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
}

// System, other, an unmatched topic, a calendar push with this body and whitespace-only text put
// nothing on either channel. They also leave the waiting call and its entry alone.
TEST_F(RouterTest, OtherMessagesAreOnlyLogged) {
  PendingReply pending = registry_.register_call("5", 1);
  route(R"({"_c":"a","_t":"b","Z":1,"_code":0,"_time":"t"}{"x":1})");
  route(R"({}{"x":1})");
  route(notify("X.NGCCALND", R"({"tmno":1})"));
  route(notify("X.ELSEWHAT", R"({})"));
  route("   ");
  EXPECT_FALSE(next_callback().has_value());
  EXPECT_FALSE(next_event().has_value());
  EXPECT_FALSE(pending.wait_for(1ms).has_value());
  EXPECT_EQ(registry_.size(), 1U);
}

// Broken, truncated and random frames give errors, never a crash; a call
// that waits meanwhile still gets its reply.
TEST_F(RouterTest, MalformedFramesNeverCrashTheRouter) {
  // Each seed reaches a different path: a reply, an order change, an api-key notice, an array
  // header and a system push.
  const std::string seeds[] = {
      std::string(kReplyHeader) + R"({"TAStatus":{"code":0},"XBFTXORD":{"ordn":"A1","txen":"x"}})",
      notify("X.XBFTXORD", R"({"domn":2,"_oxtp":15,"txen":"中文","tten":[1,{"a":null}]})"),
      notify("X.XBSAUTHN", R"({"_oxtp":78,"aupt":"k"})"),
      R"(["a","b","c"]{"domn":1})",
      R"({"_c":"a","_t":"b","Z":1,"_code":0,"_time":"t"}[true,false,null,-1.5e300])",
  };
  // A fixed seed makes the random frames the same on every run. The alphabet mixes JSON
  // punctuation, topic letters, a UTF-8 character and the invalid byte 0xff.
  std::mt19937 random(20261213);
  const std::string alphabet = "{}[]\",:.\\ \n0123456789-eE+tfnulrsaXBFTXORD_\xe4\xb8\xad\xff";
  PendingReply waiting = registry_.register_call("5000", 1);
  for (int i = 0; i < 600; ++i) {
    std::string text = seeds[i % std::size(seeds)];
    // i % 4 picks the mutation and i % 5 the seed. Both repeat every 20 rounds, so all 20 pairs
    // occur 30 times in 600 rounds.
    switch (i % 4) {
      case 0:  // truncated
        // The new length is 0 to size, so an empty text can be routed.
        text.resize(random() % (text.size() + 1));
        break;
      case 1:  // bytes replaced
        for (int k = 0; k < 4 && !text.empty(); ++k)
          text[random() % text.size()] = alphabet[random() % alphabet.size()];
        break;
      case 2:  // bytes inserted
        for (int k = 0; k < 4; ++k)
          text.insert(text.begin() + static_cast<long>(random() % (text.size() + 1)),
                      alphabet[random() % alphabet.size()]);
        break;
      default: {  // random bytes
        text.clear();
        const std::size_t length = random() % 64;
        for (std::size_t k = 0; k < length; ++k) text.push_back(alphabet[random() % alphabet.size()]);
      }
    }
    route(text);
  }
  // The call registered before the noise still gets its reply, so no garbage frame answered or
  // cancelled it.
  route(R"({"_requestID":"5000","Z":0,"_code":0}{"still":"alive"})");
  auto reply = waiting.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value()["still"], "alive");
}

}  // namespace
}  // namespace zelan
