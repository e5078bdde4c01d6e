// Request framing, report messages, header kinds and the reply status check.
#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/methods.h"
#include "zelan/models/order_steps.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_query.h"
#include "zelan/order_report.h"
#include "zelan/types.h"

namespace zelan {
namespace {

// Parses a fixture text. A parse failure is recorded against that text and an empty Json is
// returned, so the case still runs and fails on its own comparison instead of stopping the loop.
Json J(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : Json();
}

// Header and body are written back to back with no separator, and keys are sorted by byte value.
// "Zeta" (Z is 0x5A) comes before "_json" (underscore is 0x5F), which comes before the lowercase
// "comp" and "sett".
TEST(RequestFrame, HeaderThenBodyBackToBackWithSortedKeys) {
  Json body = Json::object();
  body["sett"] = "0123456";
  body["comp"] = "6460";
  body["_json"] = 1;
  body["Zeta"] = true;
  // request_id_text(0) yields "0", which becomes the "_requestID" value, the last header key in
  // sorted order.
  const std::string frame = request_frame(methods::kTransferQuery, request_id_text(0), MethodRequest{body, ""});
  EXPECT_EQ(frame,
            R"({"_intf":"ICPXBF","_oprn":"LetXBFTXORD","_requestID":"0"})"
            R"({"Zeta":true,"_json":1,"comp":"6460","sett":"0123456"})");
}

// A method whose interface text is empty gets no "_intf" key; only the operation and identifier
// keys are written, still sorted.
TEST(RequestFrame, NoInterfaceMeansNoIntfKey) {
  std::string header;
  append_request_header(header, methods::kAuthenticatePhase2, "7");
  EXPECT_EQ(header, R"({"_oprn":"AthMFAAUTHN","_requestID":"7"})");
}

TEST(RequestFrame, TextsAreEscapedOnlyWhereJsonRequires) {
  Json body = Json::object();
  body["clor"] = "a\"b\\c\nd\x01 測試";
  const std::string expected =
      "{\"_oprn\":\"X\",\"_requestID\":\"1\"}{\"clor\":\"a\\\"b\\\\c\\nd\\u0001 測試\"}";
  // Both ways of giving the body must give identical frames: the Json object here and the
  // pre-written text in the next assertion.
  EXPECT_EQ(request_frame({"X", "", false}, "1", MethodRequest{body, ""}), expected);
  // A body made as text is escaped alike, and so is a request identifier.
  EXPECT_EQ(request_frame({"X", "", false}, "1", MethodRequest{Json(), "", write_json(body)}), expected);
  // The identifier is escaped like any other string value, so its quote comes out as \".
  std::string header;
  append_request_header(header, {"X", "", false}, "a\"b");
  EXPECT_EQ(header, R"({"_oprn":"X","_requestID":"a\"b"})");
}

// A command with no account and the default stock part flattens into one sorted object. Only
// "_json", "domn" and "sbdm" appear; the absent account adds no keys.
TEST(RequestFrame, CommandRecordsBecomeSortedFlatBodies) {
  const MethodRequest request = method_request(
      make_command(std::optional<Account>(), std::optional<StockCommon>(StockCommon::stock_default()),
                   RecoverEvent{}));
  // method_request fills body_text, and the frame below must match that text byte for byte after
  // the header.
  ASSERT_TRUE(request.body_text.has_value());
  EXPECT_EQ(request_frame({"XCPRecover", "", false}, "4", request),
            R"({"_oprn":"XCPRecover","_requestID":"4"}{"_json":1,"domn":"1","sbdm":"0"})");
  // The printed form is made only for the trace lines.
  if (trace_requests()) {
    // With tracing on, the printed form names the record type.
    EXPECT_NE(request.printed.find("Command"), std::string::npos) << request.printed;
  } else {
    // With tracing off, nothing is printed and the field stays empty.
    EXPECT_EQ(request.printed, "");
  }
}

// Identifiers are plain unsigned decimals. 4294967295, the largest 32-bit unsigned value, shows no
// sign, padding or wrap-around.
TEST(RequestFrame, RequestIdentifiersAreDecimalTexts) {
  EXPECT_EQ(request_id_text(0), "0");
  EXPECT_EQ(request_id_text(42), "42");
  EXPECT_EQ(request_id_text(4294967295U), "4294967295");
  std::string header;
  // The identifier key is written for this method too, whatever its interface.
  append_request_header(header, methods::kOrderResults, "3");
  EXPECT_NE(header.find(R"("_requestID":"3")"), std::string::npos) << header;
}

// Each case pairs a report body with the message expected from report_message, or nullopt when
// none is built. A name goes in brackets with its code appended. A string "ttck" of exactly "9090"
// swaps in the fixed stabilization text.
TEST(ReportMessage, ComposedFromTheErrorKeys) {
  struct Case {
    std::string body;
    std::optional<std::string> message;
  };
  const std::string fixed(kPriceStabilizationText);
  // A message is kept as every message text is: whole up to 4,096 bytes.
  const std::string whole = "[E]" + std::string(4093, 'y');
  // Traces: "txen"/"txec" win over "tten"/"ttec" when both are strings. A non-string name counts
  // as absent, so {"txen":123,"tten":"T",...} falls back to "[T]C". A code without a name gives
  // nothing, and empty strings still give "[]". The number 9090, "09090" and " 9090" are not the
  // stabilization code. Non-object bodies give nothing.
  const Case cases[] = {
      {R"({"txen":"X"})", "[X]"},
      {R"({"tten":"X","ttec":"Y"})", "[X]Y"},
      {R"({"txen":"X","tten":"Z","txec":"Y","ttec":"W"})", "[X]Y"},
      {R"({"txec":"Y"})", std::nullopt},
      {R"({"txen":123})", std::nullopt},
      {R"({"txen":123,"tten":"T","txec":5,"ttec":"C"})", "[T]C"},
      {R"({"txen":"","txec":""})", "[]"},
      {R"({"ttck":"9090"})", fixed},
      {R"({"ttck":"9090","txen":"X"})", fixed},
      {R"({"ttck":9090,"txen":"X"})", "[X]"},
      {R"({"ttck":"09090","txen":"X"})", "[X]"},
      {R"({"ttck":" 9090"})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {R"("txen")", std::nullopt},
      {R"({"txen":"E","txec":")" + whole.substr(3) + R"("})", whole},
      {R"({"tten":"E","ttec":")" + whole.substr(3) + R"(y"})", whole + "… (1 bytes left out)"},
  };
  for (const Case& c : cases) EXPECT_EQ(report_message(J(c.body)), c.message) << c.body;
}

// Variants are tried in order: response, notify, system, other. A response needs "_requestID" and
// integer "Z" and "_code", so "0" as a string or 1.0 matches nothing, and extra keys are ignored.
// A header carrying "U" reads as notify even when it also has "_time". Arrays are read by
// position: three strings give notify, the eight-element form gives response. A "Z" too large for
// the integer fails even the other variant, which otherwise accepts {}.
TEST(MessageHeaders, KindsByTrialOrder) {
  struct Case {
    const char* header;
    int kind;  // 0 response, 1 notify, 2 system, 3 other, -1 none
  };
  const Case cases[] = {
      {R"({"_requestID":"3","Z":0,"_code":0})", 0},
      {R"({"_requestID":"3","Z":0,"_code":0,"_c":"a","_t":"b","U":"c","junk":[1]})", 0},
      {R"({"_requestID":"3","Z":"0","_code":0})", -1},
      {R"({"_requestID":"3","Z":0,"_code":1.0})", -1},
      {R"({"_c":"a","_t":"x.XBFTXORD","U":"u"})", 1},
      {R"({"_c":"a","_t":"b","U":"u","Z":1,"_code":2,"_time":"t"})", 1},
      {R"({"_c":"a","_t":"b","_time":"t","Z":1,"_code":2})", 2},
      {R"({"_c":"a","_t":"b","Z":1,"_code":2})", 3},
      {R"({})", 3},
      {R"({"_intf":"I","other":{}})", 3},
      {R"(["a","b","c"])", 1},
      {R"(["op","9",1,2,null,null,"text/html",{"v":1}])", 0},
      {R"([])", -1},
      {R"("header")", -1},
      {R"(17)", -1},
      {R"({"Z":18446744073709551615})", -1},
  };
  for (const Case& c : cases) {
    auto headers = read_message_headers(J(c.header));
    if (c.kind < 0) {
      ASSERT_FALSE(headers.ok()) << c.header;
      // Every rejected header yields this same text, whatever made it fail.
      EXPECT_EQ(headers.error().display(), "data did not match any variant of untagged enum Headers");
      continue;
    }
    ASSERT_TRUE(headers.ok()) << c.header;
    // Kind starts as 3 (other) and is overwritten only for a response or a push header. A push is
    // either notify (1) or the system form (2).
    int kind = 3;
    if (std::holds_alternative<ResponseHeader>(*headers)) kind = 0;
    if (const auto* push = std::get_if<PushHeaders>(&*headers))
      kind = std::holds_alternative<NotifyHeader>(*push) ? 1 : 2;
    EXPECT_EQ(kind, c.kind) << c.header;
  }
}

// "_requestID" maps to request_id and "Content-Type" to content_type. oprn and value stay empty
// when their keys are absent.
TEST(MessageHeaders, ResponseHeaderFields) {
  auto headers = read_message_headers(J(R"({"_requestID":"12","Z":0,"_code":0,"Content-Type":"text/html"})"));
  ASSERT_TRUE(headers.ok());
  const auto& response = std::get<ResponseHeader>(*headers);
  EXPECT_EQ(response.request_id, "12");
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_FALSE(response.oprn.has_value());
  EXPECT_FALSE(response.value.has_value());
}

// A reply without "TAStatus" passes unchanged, and so does a non-object reply. A status fails when
// "code" is non-zero or "erro" is present and not exactly "0", so "00" and "" fail. A missing or
// null "erro" with code 0 passes. The error text is "cause", or empty when there is none.
TEST(StatusCheck, PassesOrFails) {
  struct Case {
    const char* reply;
    int outcome;  // 0 passes, 1 ResponseError, 2 ResponseParseError
    const char* text;
  };
  // The array form must have exactly six elements, with the cause fifth: ["d","t",3,1,"c","0"]
  // fails with "c". Type, range and missing-field faults become ResponseParseError, with the
  // decoder's reason inside the fixed wording. A failing code is let through only when "TASystem"
  // is an object whose "oprn" is exactly "BatXBFTXOrd" and "XBFTXORDS" is present.
  const Case cases[] = {
      {R"({"XBFTXORD":{}})", 0, ""},
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1,"erro":"0"}})", 0, ""},
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1}})", 0, ""},
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1,"erro":null,"cause":null,"x":1}})", 0, ""},
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1,"erro":"00","cause":"bad"}})", 1, "bad"},
      {R"({"TAStatus":{"date":"d","time":"t","code":0,"count":1,"erro":""}})", 1, ""},
      {R"({"TAStatus":{"date":"d","time":"t","code":7,"count":1,"erro":"0","cause":"餘額不足"}})", 1, "餘額不足"},
      {R"({"TAStatus":["d","t",0,1,null,"0"]})", 0, ""},
      {R"({"TAStatus":["d","t",3,1,"c","0"]})", 1, "c"},
      {R"({"TAStatus":["d","t",0,1,null]})", 2,
       "回傳格式解析失敗: 原因 invalid length 5, expected struct TAStatus with 6 elements 請洽所屬營業員"},
      {R"({"TAStatus":["d","t",0,1,null,"0",7]})", 2,
       "回傳格式解析失敗: 原因 invalid length 7, expected fewer elements in array 請洽所屬營業員"},
      {R"({"TAStatus":{"date":"d","time":"t","code":1.0,"count":1}})", 2,
       "回傳格式解析失敗: 原因 invalid type: floating point `1.0`, expected i64 請洽所屬營業員"},
      {R"({"TAStatus":{"date":"d","time":"t","code":"1","count":1}})", 2,
       "回傳格式解析失敗: 原因 invalid type: string \"1\", expected i64 請洽所屬營業員"},
      {R"({"TAStatus":{"date":"d","time":"t","code":18446744073709551615,"count":1}})", 2,
       "回傳格式解析失敗: 原因 invalid value: integer `18446744073709551615`, expected i64 請洽所屬營業員"},
      {R"({"TAStatus":{"time":"t","code":0,"count":1}})", 2,
       "回傳格式解析失敗: 原因 missing field `date` 請洽所屬營業員"},
      {R"({"TASystem":{"oprn":"BatXBFTXOrd"},"XBFTXORDS":{},"TAStatus":{"date":"d","time":"t","code":9,"count":0}})", 0, ""},
      {R"({"TASystem":{"oprn":"BatXBFTXOrd"},"TAStatus":{"date":"d","time":"t","code":9,"count":0,"cause":"no"}})", 1, "no"},
      {R"({"TASystem":{"oprn":"batXBFTXOrd"},"XBFTXORDS":{},"TAStatus":{"date":"d","time":"t","code":9,"count":0,"cause":"no"}})", 1, "no"},
      {R"({"TASystem":"BatXBFTXOrd","XBFTXORDS":{},"TAStatus":{"date":"d","time":"t","code":9,"count":0,"cause":"no"}})", 1, "no"},
      {R"([1,2,3])", 0, ""},
      {R"("text")", 0, ""},
  };
  for (const Case& c : cases) {
    const Json reply = J(c.reply);
    auto checked = check_response_status(reply);
    if (c.outcome == 0) {
      ASSERT_TRUE(checked.ok()) << c.reply;
      // A passing reply is handed back equal to the input.
      EXPECT_EQ(*checked, reply);
      continue;
    }
    ASSERT_FALSE(checked.ok()) << c.reply;
    // A failure carries an SdkError whose kind separates a reported failure from a malformed
    // status.
    const SdkError* error = checked.error().get<SdkError>();
    ASSERT_NE(error, nullptr) << c.reply;
    EXPECT_EQ(error->kind, c.outcome == 1 ? SdkError::Kind::ResponseError
                                          : SdkError::Kind::ResponseParseError)
        << c.reply;
    EXPECT_EQ(checked.error().display(), c.text) << c.reply;
  }
}

}  // namespace
}  // namespace zelan
