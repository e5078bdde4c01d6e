// Pushed reports read without value trees against the same frames read
// through the tree: the header, the report's kind, the logged body, the
// callback's record, and the error of a body that does not fit its record.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/channel.h"
#include "base/flat_json.h"
#include "support/router_channels.h"
#include "support/test_log.h"
#include "transport/waiting_call_registry.h"
#include "zelan/message_router.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/order_report.h"
#include "zelan/types.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using Kind = IncomingMessage::Kind;

// Builds a notify header for `topic`; a report frame is this header followed directly by a body.
std::string header_for(std::string_view topic) {
  return std::string(R"({"_c":"c","_t":")") + std::string(topic) + R"(","U":"u"})";
}
// The same header with a key written with an escape: the flat reading refuses
// it, so the frame takes the tree's way with the same meaning.
std::string tree_only_header_for(std::string_view topic) {
  return std::string(R"({"_\u0063":"c","_t":")") + std::string(topic) + R"(","U":"u"})";
}

// How the tree's kind of a report is posted: its callback and its log line.
struct Posting {
  // The IncomingMessage kind that classify_incoming gives the frame.
  Kind kind;
  // The callback kind passed to report_callback and expected on the posted message.
  CallbackMessage::Kind callback;
  // The prefix of the notify log line, which is followed by the body's JSON text.
  std::string_view line;
};
// One entry per report kind; stock and futures kinds share the same log prefixes.
constexpr Posting kPostings[] = {
    {Kind::StockOrderReport, CallbackMessage::Kind::StockOrder, "[notify] body="},
    {Kind::StockOrderChangedReport, CallbackMessage::Kind::StockOrderChanged, "[notify order_change] body="},
    {Kind::StockFillReport, CallbackMessage::Kind::StockFilled, "[notify filled] body="},
    {Kind::FutOptOrderReport, CallbackMessage::Kind::FutOptOrder, "[notify] body="},
    {Kind::FutOptOrderChangedReport, CallbackMessage::Kind::FutOptOrderChanged,
     "[notify order_change] body="},
    {Kind::FutOptFillReport, CallbackMessage::Kind::FutOptFilled, "[notify filled] body="},
};
// Linear search; returns nullptr for a kind with no posting, which the test treats as a failure.
const Posting* posting_of(Kind kind) {
  for (const Posting& p : kPostings)
    if (p.kind == kind) return &p;
  return nullptr;
}

// Records match when they hold the same alternative and, for pointer alternatives, both pointers
// are non-null and their pointees compare equal; two monostates match, and a null pointer matches
// nothing.
bool same_record(const CallbackMessage::Record& a, const CallbackMessage::Record& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using Held = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return true;
        } else {
          const Held& y = std::get<Held>(b);
          return x != nullptr && y != nullptr && *x == *y;
        }
      },
      a);
}

// The lines a notify log gained, each from its level on (the time cut off).
std::string notify_lines_since(std::size_t& seen) {
  // Reads today's notify log again on each call.
  const std::string log =
      testing::read_log_file(testing::todays_log_file(testing::test_log().dir, "notify"));
  // Only the text past `seen` counts as new, and `seen` moves to the current end; if the log has
  // not grown, the result is empty.
  std::string added = log.size() > seen ? log.substr(seen) : std::string();
  seen = log.size();
  std::string out;
  std::size_t at = 0;
  while (at < added.size()) {
    std::size_t end = added.find('\n', at);
    if (end == std::string::npos) end = added.size();
    const std::string_view line = std::string_view(added).substr(at, end - at);
    // Keeps each line from " INFO] " on, dropping the time before it; a line without that marker
    // is kept whole.
    const std::size_t level = line.find(" INFO] ");
    out.append(level == std::string_view::npos ? line : line.substr(level)).append("\n");
    at = end + 1;
  }
  return out;
}

class FlatReports : public ::testing::Test {
 protected:
  // Routes `text`: the callback it posted, if any, and the notify lines it
  // wrote.
  std::pair<std::optional<CallbackMessage>, std::string> route(std::string_view text) {
    // Sets `seen` to the log's current end, so only the lines this routing writes are returned.
    std::size_t seen = 0;
    (void)notify_lines_since(seen);
    route_text(sinks_, text);
    // Takes at most one posted callback; the next check fails the test if a second one was posted.
    std::optional<CallbackMessage> posted = ch_.callbacks.second.try_receive().value;
    EXPECT_FALSE(ch_.callbacks.second.try_receive().value.has_value()) << "one callback at most: " << text;
    return {std::move(posted), notify_lines_since(seen)};
  }

  // The channels and registry the router writes into; sinks_ is declared after ch_ so it is
  // initialized from an already built ch_.
  testing::RouterChannels ch_;
  RouterSinks sinks_ = ch_.sinks();
};

// An unclosed stock order body; each case appends its own fields and the closing brace.
constexpr const char* kStockOrder =
    R"({"domn":1,"date":"20261213","txse":"1","comp":6460,"sett":"0012345")";
// A stock fill body without its closing brace.
std::string fill_body(std::string_view domn = "1", std::string_view agsh = "1000") {
  return R"({"domn":)" + std::string(domn) +
         R"(,"date":"20261213","comp":6460,"sett":"0012345","comm":"A1","symb":"2330","losh":1,)"
         R"("txtr":0,"fxse":"F1","agpr":500.5,"fxpr":500.5,"fxtm":"093000000","agsh":)" +
         std::string(agsh);
}

// For each case, the flat reader and the tree must agree on the topic, the body's JSON text and
// the callback or its error, and routing the flat frame and the tree-only frame must post and log
// the same.
TEST_F(FlatReports, FlatAndTreeReadingsOfAReportAgree) {
  ASSERT_TRUE(testing::test_log().installed);
  struct Case {
    std::string what;
    std::string topic;
    std::string body;
  };
  const std::string stock_order = kStockOrder;
  const std::string fill = fill_body();
  const std::string futopt_order = R"({"domn":2,"date":"20261213","txse":"7","comp":6460,"sett":"0012345")";
  const std::string futopt_fill =
      R"({"domn":2,"date":"20261213","comp":6460,"sett":"0012345","comm":"B2","symb":"TXFA7","losh":2,)"
      R"("txtr":1,"fxse":"F9","agpr":17000,"agsh":2,"fxpr":17000.5,"fxtm":"133000000")";
  const Case cases[] = {
      {"stock order with a Chinese message", "A.B.XBFTXORD",
       stock_order + R"(,"txen":"委託成功","txec":"0000","ordn":"x1","prce":"18.5"})"},
      {"stock order change", "X.XBFTXORD", stock_order + R"(,"_oxtp":15,"tten":"改量"})"},
      {"stock order, kind 90 is no change", "X.XBFTXORD", stock_order + R"(,"_oxtp":90})"},
      {"stock fill, escapes and a surrogate pair", "X.XBFTXFIL",
       fill + R"(,"clor":"a\"b\\c\/d\u0001\t中 \ud83d\ude00","ttck":"9090","txse":null})"},
      {"stock fill, numbers of other kinds", "X.XBFTXFIL",
       R"({"domn":1,"date":"20261213","comp":"6460","sett":"0012345","comm":"A\u0031","symb":"2330",)"
       R"("losh":1,"txtr":0,"fxse":"F1","agpr":1e2,"agsh":1000,"fxpr":-0,"fxtm":"093000000",)"
       R"("extra":18446744073709551616,"more":-1.5e-7,"flag":true,"none":null,"big":18446744073709551615})"},
      {"stock fill, blanks everywhere and bytes after the body", "X.XBFTXFIL",
       std::string(" \n ") + fill + " , \"clor\" :\t\"零股\" }  trailing bytes"},
      {"futures order, unknown call/put code", "X.XBFTXORD", futopt_order + R"(,"capu":7,"secp":1})"},
      {"futures order change", "X.XBFTXORD", futopt_order + R"(,"_oxtp":30,"txen":"刪單"})"},
      {"futures fill", "X.XBFTXFIL", futopt_fill + R"(,"exdt":202701,"stpr":170000,"capu":"C"})"},
      {"futures fill by a negative market code, fields missing", "X.XBFTXFIL", R"({"domn":-3})"},
      // Bodies that do not fit their records: the same error both ways.
      {"fill quantity as text", "X.XBFTXFIL", fill_body("1", R"("many")") + "}"},
      {"order date as a number", "X.XBFTXORD", R"({"domn":2,"date":5})"},
      {"order without its date", "X.XBFTXORD", R"({"domn":1,"txen":"A"})"},
      {"order without a market code", "X.XBFTXORD", R"({"date":"20261213"})"},
      {"market code as text", "X.XBFTXORD", R"({"domn":"2","date":"20261213"})"},
      {"market code beyond i64", "X.XBFTXORD", R"({"domn":18446744073709551615,"_oxtp":15})"},
      {"market code as a double", "X.XBFTXFIL", fill_body("1.0") + "}"},
      {"fill quantity beyond i32", "X.XBFTXFIL", fill_body("1", "4294967296") + "}"},
      {"empty body", "X.XBFTXFIL", "{}"},
  };
  // Each case is traced by its description, so a failure names the case it came from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = header_for(c.topic) + c.body;

    // The tree's reading.
    JsonStream stream(text);
    auto tree_header = stream.next();
    auto tree_body = stream.next();
    ASSERT_TRUE(tree_header.ok() && tree_body.ok() && tree_body->has_value());
    // Every case must read as a notify header and classify as one of the six report kinds.
    auto headers = read_message_headers(**tree_header);
    ASSERT_TRUE(headers.ok());
    const auto* push = std::get_if<PushHeaders>(&*headers);
    ASSERT_NE(push, nullptr);
    const auto* tree_notify = std::get_if<NotifyHeader>(push);
    ASSERT_NE(tree_notify, nullptr);
    Classified classified = classify_incoming(text);
    const auto* incoming = std::get_if<IncomingMessage>(&classified);
    ASSERT_NE(incoming, nullptr);
    const Posting* posting = posting_of(incoming->kind);
    ASSERT_NE(posting, nullptr);

    // The flat reading of the same text.
    FlatObject flat_header;
    FlatObject flat_body;
    std::size_t at = 0;
    // read_flat_object moves `at` past the header, so the second call reads the body from there.
    ASSERT_TRUE(read_flat_object(text, at, flat_header));
    EXPECT_EQ(flat_notify_topic(flat_header), std::optional<std::string_view>(tree_notify->t));
    ASSERT_TRUE(read_flat_object(text, at, flat_body));
    std::string flat_text;
    flat_body.append_json(flat_text);
    // The flat body must write the same JSON text as the tree, even when blanks or trailing bytes
    // surround it in the frame.
    EXPECT_EQ(flat_text, write_json(**tree_body));

    auto from_tree = report_callback(posting->callback, **tree_body);
    auto from_flat = report_callback(posting->callback, flat_body);
    // Both readings either build the record or fail; on failure, the error texts must match.
    ASSERT_EQ(from_flat.ok(), from_tree.ok());
    if (from_tree.ok()) {
      EXPECT_EQ(from_flat->kind, from_tree->kind);
      EXPECT_EQ(from_flat->message, from_tree->message);
      EXPECT_TRUE(same_record(from_flat->record, from_tree->record));
    } else {
      EXPECT_EQ(from_flat.error().display(), from_tree.error().display());
    }

    // Routed whole: the flat frame and the frame only the tree reads post the
    // same callback and write the same notify line.
    const std::string tree_text = tree_only_header_for(c.topic) + c.body;
    std::size_t refused_at = 0;
    FlatObject refused;
    // The escaped header must really be refused, or both routes below would take the flat path.
    ASSERT_FALSE(read_flat_object(tree_text, refused_at, refused));
    auto [flat_posted, flat_lines] = route(text);
    auto [tree_posted, tree_lines] = route(tree_text);
    const std::string expected_line =
        " INFO] " + std::string(posting->line) + write_json(**tree_body) + "\n";
    EXPECT_EQ(flat_lines, expected_line);
    EXPECT_EQ(tree_lines, expected_line);
    // A callback is posted exactly when the tree could read the record.
    ASSERT_EQ(flat_posted.has_value(), from_tree.ok());
    ASSERT_EQ(tree_posted.has_value(), from_tree.ok());
    if (from_tree.ok()) {
      EXPECT_EQ(flat_posted->kind, posting->callback);
      EXPECT_EQ(tree_posted->kind, posting->callback);
      EXPECT_EQ(flat_posted->message, tree_posted->message);
      EXPECT_TRUE(same_record(flat_posted->record, tree_posted->record));
      EXPECT_TRUE(same_record(flat_posted->record, from_tree->record));
    } else {
      // On a body that does not fit, each of the two frames must leave an ERROR record that holds
      // the read error and the whole routed text.
      const auto records = testing::program_records(testing::test_log().dir);
      for (const std::string* routed : {&text, &tree_text}) {
        EXPECT_TRUE(testing::has_record(records, "ERROR", "sdk_core::zelan::ws_connector",
                                        "Report could not be read: " + from_tree.error().display() +
                                            " for message: " + *routed))
            << *routed;
      }
    }
  }
}

// flat_notify_topic gives a topic exactly when the tree's header reading
// gives a NotifyHeader and the header has no "_requestID", and then its topic.
TEST(FlatNotifyTopic, AgreesWithTheTreesHeaderReading) {
  // Headers with keys in other orders, escapes, empty strings, extra fields, a "_requestID" of
  // several types, wrong types or missing "_c", "_t" and "U", and an empty object.
  const std::string headers[] = {
      R"({"_c":"c","_t":"X.XBFTXFIL","U":"u"})",
      R"({"U":"u","_t":"X.XBFTXFIL","_c":"c","Z":1,"_code":0,"_time":"t","other":null})",
      R"({"_c":"c","_t":"X\u002eXBFTXORD","U":"\u4e2d"})",
      R"({"_c":"","_t":"","U":""})",
      R"({"_requestID":"5","Z":0,"_code":0,"_c":"c","_t":"X.XBFTXFIL","U":"u"})",
      R"({"_requestID":5,"_c":"c","_t":"X.XBFTXFIL","U":"u"})",
      R"({"_requestID":null,"_c":"c","_t":"X.XBFTXFIL","U":"u"})",
      R"({"_c":"c","_t":"X.XBFTXFIL"})",
      R"({"_c":"c","_t":"X.XBFTXFIL","U":5})",
      R"({"_c":"c","_t":"X.XBFTXFIL","U":null})",
      R"({"_c":null,"_t":"X.XBFTXFIL","U":"u"})",
      R"({"_t":"X.XBFTXFIL","U":"u"})",
      R"({"_c":"c","U":"u"})",
      R"({"_c":"a","_t":"b","Z":1,"_code":0,"_time":"t"})",
      R"({"U":"u","Z":1,"_code":0,"_time":"t","_c":"a","_t":"b.c"})",
      R"({})",
  };
  for (const std::string& header : headers) {
    const Json tree = Json::parse(header);
    std::optional<std::string> expected;
    // The expected topic comes from the tree: a successful read, no "_requestID" key, and a
    // NotifyHeader among the push headers.
    if (auto read = read_message_headers(tree); read.ok() && !tree.contains("_requestID")) {
      if (const auto* push = std::get_if<PushHeaders>(&*read)) {
        if (const auto* notify = std::get_if<NotifyHeader>(push)) expected = notify->t;
      }
    }
    FlatObject flat;
    std::size_t at = 0;
    // Every header here is flat-readable, so any difference shows up in flat_notify_topic alone.
    ASSERT_TRUE(read_flat_object(header, at, flat)) << header;
    const std::optional<std::string_view> topic = flat_notify_topic(flat);
    EXPECT_EQ(topic.has_value(), expected.has_value()) << header;
    if (topic && expected) {
      EXPECT_EQ(*topic, *expected) << header;
    }
  }
}

// Flat frames that are no order or fill reports are left to the tree's way:
// a reply reaches its caller, an api-key notice its event, a topic without a
// dot its error; none posts a callback.
TEST_F(FlatReports, FlatFramesThatAreNoReportsStillReachTheirPlace) {
  ASSERT_TRUE(testing::test_log().installed);
  // The reply frame also carries a topic, but its "_requestID" "5" sends it to the waiting call
  // rather than to any callback.
  PendingReply pending = ch_.registry->register_call("5", 1);
  route_text(sinks_, R"({"_requestID":"5","Z":0,"_code":0,"U":"u","_c":"c","_t":"X.XBFTXFIL"}{"ok":1})");
  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  EXPECT_EQ(reply->value(), Json({{"ok", 1}}));

  // An X.XBSAUTHN notice with _oxtp 78 becomes an api_key_changed event of kind Revoked carrying
  // key-1.
  route_text(sinks_, header_for("X.XBSAUTHN") + R"({"_oxtp":78,"aupt":"key-1"})");
  EXPECT_EQ(ch_.events.second.try_receive().value,
            SdkEvent::api_key_changed("key-1", ApiKeyChangeKind::Revoked));

  // A topic without a dot is not recognised, and that is logged as an error with the whole frame.
  const std::string no_dot = header_for("XBFTXFIL") + fill_body() + "}";
  route_text(sinks_, no_dot);
  route_text(sinks_, header_for("X.NGCCALND") + R"({"tmno":1})");
  // A topic that only starts with XBFTXFIL, and a header with no body, post no callback either.
  route_text(sinks_, header_for("X.XBFTXFILX") + fill_body() + "}");
  route_text(sinks_, header_for("X.XBFTXFIL"));  // no body
  EXPECT_FALSE(ch_.callbacks.second.try_receive().value.has_value());
  EXPECT_TRUE(testing::has_record(testing::program_records(testing::test_log().dir), "ERROR",
                                  "sdk_core::zelan::ws_connector",
                                  "Incoming message isn't recognised as event or method response: " + no_dot));
}

}  // namespace
}  // namespace zelan
