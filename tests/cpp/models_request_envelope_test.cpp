// The request envelope: body keys of Command and StockCommon, the order in
// which they are produced (last write wins), and printed forms.
#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/models/request_envelope.h"
#include "zelan/models/request_query.h"
#include "zelan/models/request_text.h"

namespace zelan {
namespace {

using req::printed_form;
using req::request_body;

// The body takes comp from the second value and sett from the third; the name and account type
// never reach a body, and the printed form lists the fields in another order than this
// initializer.
const Account kAccount{"王小明", "6460", "1234567", "stock"};

template <class Body>
std::string body_text(const Command<Body>& cmd) {
  // Every expected text in this file lists keys in sorted order, so these comparisons rely on
  // write_json emitting them that way.
  return write_json(request_body(cmd));
}

// Each source adds its own keys: _json from the command's is_json of 1, comp and sett from the
// account, domn and sbdm from the stock defaults, asac and txcp from the body.
TEST(RequestEnvelope, AccountAndStockDefaultGiveExactlyTheEnvelopeKeys) {
  auto cmd = make_command(kAccount, StockCommon::stock_default(), BankRemain{"A1", "T1"});
  EXPECT_EQ(body_text(cmd),
            R"({"_json":1,"asac":"A1","comp":"6460","domn":"1","sbdm":"0","sett":"1234567","txcp":"T1"})");
}

TEST(RequestEnvelope, AbsentAccountAndCommonPartWriteNoneOfTheirKeys) {
  // Built directly rather than with make_command so that both the account and the common part can
  // be absent; is_json still writes _json.
  Command<RecoverEvent> cmd{std::nullopt, std::nullopt, RecoverEvent{}, 1};
  EXPECT_EQ(body_text(cmd), R"({"_json":1})");
  EXPECT_EQ(printed_form(cmd),
            "Command { account: None, stock_common: None, data: RecoverEvent, is_json: 1 }");
}

TEST(RequestEnvelope, FieldlessBodyCarriesOnlyTheEnvelopeKeys) {
  // The futures and options defaults give domn 2 where the stock defaults give 1.
  auto cmd = make_command(kAccount, StockCommon::futopt_default(), RecoverEvent{});
  EXPECT_EQ(body_text(cmd),
            R"({"_json":1,"comp":"6460","domn":"2","sbdm":"0","sett":"1234567"})");
}

TEST(RequestEnvelope, CommonPartWritesSetOptionalsOnlyAndAsyncZeroToo) {
  struct Case {
    std::optional<Oxtp> oxtp;
    std::optional<std::string> clerk;
    std::optional<std::int32_t> async_flag;
    const char* body;
  };
  // Optionals are written by presence, not value: an async flag of 0 still gives _asyn 0, and an
  // unset oxtp, clerk or flag leaves its key out. CancelOrder is written as 30, while UnDefined is
  // written as its own name.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, R"({"_json":1,"domn":"1","sbdm":"0"})"},
      {std::nullopt, std::nullopt, 0, R"({"_asyn":0,"_json":1,"domn":"1","sbdm":"0"})"},
      {std::nullopt, std::nullopt, 2, R"({"_asyn":2,"_json":1,"domn":"1","sbdm":"0"})"},
      {Oxtp::CancelOrder, "32800", std::nullopt,
       R"({"_json":1,"_oxtp":"30","clerk":"32800","domn":"1","sbdm":"0"})"},
      {Oxtp::UnDefined, "32801", 1,
       R"({"_asyn":1,"_json":1,"_oxtp":"UnDefined","clerk":"32801","domn":"1","sbdm":"0"})"},
  };
  for (const Case& c : cases) {
    // A fresh default for each case keeps one case's optionals from carrying into the next.
    StockCommon common = StockCommon::stock_default();
    common.oxtp = c.oxtp;
    common.clerk = c.clerk;
    common.async_flag = c.async_flag;
    // With no account, comp and sett are absent from every expected body.
    EXPECT_EQ(body_text(make_command(std::nullopt, common, RecoverEvent{})), c.body);
  }
}

TEST(RequestEnvelope, BodyKeysWrittenLaterReplaceTheEnvelopes) {
  // The first value is the snapshot's domn and the sixth its comp, so 9 and 9999 replace the
  // envelope's 1 and 6460; sett and sbdm, which the snapshot lacks, keep their envelope values.
  QuerySymbolSnapshot snap{"9", "P", "20240105", "0", "M", "9999", "A1", "F", "R", "J"};
  auto cmd = make_command(kAccount, StockCommon::stock_default(), snap);
  EXPECT_EQ(body_text(cmd),
            R"({"_json":1,"comp":"9999","date":"20240105","domn":"9","file":"F","jdst":"J",)"
            R"("lino":"0","mode":"M","peri":"P","ptid":"A1","revi":"R","sbdm":"0","sett":"1234567"})");
}

TEST(RequestEnvelope, StockCommonSerializeWritesIntoAGivenBody) {
  Json body = Json::object();
  // This pre-set key is overwritten, so domn ends as 2, not x; no _json appears because serialize
  // writes only the common part.
  body["domn"] = "x";
  StockCommon common = StockCommon::futopt_default();
  common.clerk = "32800";
  common.serialize(body);
  EXPECT_EQ(write_json(body), R"({"clerk":"32800","domn":"2","sbdm":"0"})");
}

TEST(RequestEnvelope, PrintedFormOfAWholeCommand) {
  auto cmd = make_command(kAccount, StockCommon::stock_default(), BankRemain{"A1", "T1"});
  EXPECT_EQ(printed_form(cmd),
            "Command { account: Some(Account { branch_no: \"6460\", account: \"1234567\", "
            "account_type: \"stock\", name: \"王小明\" }), stock_common: Some(StockCommon { oxtp: "
            "None, clerk: None, domain: \"1\", sub_domain: \"0\", async_flag: None }), data: "
            "BankRemain { asac: \"A1\", txcp: \"T1\" }, is_json: 1 }");
  // Set optionals print wrapped in Some, with strings quoted and enums as bare names.
  StockCommon common = StockCommon::stock_default();
  common.oxtp = Oxtp::NewOrder;
  common.clerk = "32800";
  common.async_flag = 2;
  EXPECT_EQ(printed_form(common),
            "StockCommon { oxtp: Some(NewOrder), clerk: Some(\"32800\"), domain: \"1\", "
            "sub_domain: \"0\", async_flag: Some(2) }");
}

TEST(RequestEnvelope, PrintedTextEscapes) {
  struct Case {
    std::string text;
    const char* printed;
  };
  const Case cases[] = {
      {"a\"b\\c", R"("a\"b\\c")"},
      {std::string("\t\r\n\0", 4), R"("\t\r\n\0")"},
      {"it's", R"("it's")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},                // C1 control
      {"\xc2\xa0", R"("\u{a0}")"},                // no-break space
      {"\xe2\x80\x8b", R"("\u{200b}")"},          // zero-width space (format)
      {"e\xcc\x81", R"("e\u{301}")"},             // combining acute accent
      {"\xc3\xa9", "\"\xc3\xa9\""},               // precomposed é stays
      {"台積電 2330", "\"台積電 2330\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // emoji stays
      {"a\xff" "b", R"("a\u{fffd}b")"},           // malformed byte
      {"\xe5\x8f", R"("\u{fffd}\u{fffd}")"},      // truncated character
  };
  // Streaming the expected text names which case failed.
  for (const Case& c : cases) EXPECT_EQ(req::printed_text(c.text), c.printed) << c.printed;
}

TEST(RequestEnvelope, CutCharsKeepsWholeCharacters) {
  // The count is in characters: two three-byte characters give six bytes.
  EXPECT_EQ(req::cut_chars("台積電", 2), "台積");
  EXPECT_EQ(req::cut_chars("ab", 5), "ab");
  EXPECT_EQ(req::cut_chars("", 3), "");
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "台";
  const auto cut = req::cut_chars(long_text, 400);
  // Each 台 is three UTF-8 bytes, so 400 characters are 1200 bytes.
  EXPECT_EQ(cut.size(), 1200u);
  // A printed form cut at 400 characters ends on a character boundary.
  BankRemain rec{long_text, "x"};
  const std::string printed = printed_form(rec);
  const auto head = req::cut_chars(printed, 400);
  EXPECT_EQ(head.substr(0, 19), "BankRemain { asac: ");
  // Nineteen ASCII prefix bytes, one byte for the opening quote, then 400 - 20 = 380 characters of
  // three bytes: 19 + 1 + 1140 = 1160 bytes, so no character was split.
  EXPECT_EQ(head.size(), 19 + 1 + (400 - 20) * 3);
}

}  // namespace
}  // namespace zelan
