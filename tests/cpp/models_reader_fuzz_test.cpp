// Every record reader fed with random and mutated JSON values: each value
// ends in a record or a reader error with a text, never in a crash, and
// reading is deterministic.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "zelan/models/auth_records.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_keys.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/quote_records.h"
#include "zelan/models/wire_text_reader.h"

namespace {

// Every field is optional, so a missing or null key leaves that field absent. The third test reads
// this record only as an element of TextOuter's list.
struct TextInner {
  std::optional<std::string> speed;
  std::optional<std::int64_t> count;
};
// This is the record the third test feeds to the text reader. token is its only required field, so
// a mutation that drops or retypes it gives a field error rather than a syntax error.
struct TextOuter {
  std::string token;
  std::optional<TextInner> streaming;
  std::optional<std::vector<TextInner>> list;
};

}  // namespace

namespace zelan::wire {
// Specializing WireRecord registers the record with the reader. The fields array pairs each member
// with its key and value reader, and the spec's name is what error texts print after "expected
// struct".
template <>
struct WireRecord<TextInner> {
  static constexpr Field<TextInner> fields[] = {
      field<&TextInner::speed, read_opt_text>("speed"),
      field<&TextInner::count, read_opt_i64>("count"),
  };
  static constexpr RecordSpec<TextInner> spec{"TextInner", fields};
};
// streaming goes through text_record_field, the same kind TokenLike uses in the reader tests. list
// is Defaulted, so leaving it out gives no missing-field error.
template <>
struct WireRecord<TextOuter> {
  static constexpr Field<TextOuter> fields[] = {
      field<&TextOuter::token, read_text>("token"),
      text_record_field<&TextOuter::streaming>("streaming"),
      field<&TextOuter::list, read_opt_list<TextInner>>("list", Presence::Defaulted),
  };
  static constexpr RecordSpec<TextOuter> spec{"TextOuter", fields};
};
}  // namespace zelan::wire

namespace {

using zelan::Json;
namespace wire = zelan::wire;

// One reader under test: reads `value` and gives the error text, or "" when
// the value read.
using Reader = std::function<std::string(const Json&)>;

// A successful read is the only outcome that gives "". Replacing an empty error text with a marker
// lets MutatedRecordsNeverCrashAnyReader tell such an error apart from a success.
template <class T>
std::string outcome(const zelan::Result<T>& r) {
  if (r.ok()) return "";
  std::string text = wire::error_text(r.error());
  return text.empty() ? std::string("<empty error text>") : text;
}

template <class Rec>
Reader record_reader() {
  return [](const Json& v) { return outcome(wire::read_wire<Rec>(v)); };
}

// The name is printed next to a failing value. The list runs the generic read_wire for each record
// type and the named reading functions, all on the same inputs.
std::vector<std::pair<const char*, Reader>> readers() {
  return {
      {"PersonalInfo", record_reader<zelan::PersonalInfo>()},
      {"XpsazbizsEntry", record_reader<zelan::XpsazbizsEntry>()},
      {"XpsazbizsWrapper", record_reader<zelan::XpsazbizsWrapper>()},
      {"AccountResponse", record_reader<zelan::AccountResponse>()},
      {"AccountInner", record_reader<zelan::AccountInner>()},
      {"Reply", record_reader<zelan::Reply>()},
      {"ConditionOrderResult", record_reader<zelan::ConditionOrderResult>()},
      {"ConditionResult", record_reader<zelan::ConditionResult>()},
      {"CancelResult", record_reader<zelan::CancelResult>()},
      {"ParentChildRecord", record_reader<zelan::ParentChildRecord>()},
      {"ConditionDetail", record_reader<zelan::ConditionDetail>()},
      {"ConditionDetailResult", record_reader<zelan::ConditionDetailResult>()},
      {"FilledData", record_reader<zelan::FilledData>()},
      {"FutOptFilledData", record_reader<zelan::FutOptFilledData>()},
      {"SymbolQuote", record_reader<zelan::SymbolQuote>()},
      {"InventoryInner", record_reader<zelan::FutOptInventoryInner>()},
      {"InventoryCell", record_reader<zelan::FutOptInventoryCell>()},
      {"OrderDetailHidden", record_reader<zelan::OrderDetailHidden>()},
      {"FutOptOrderDetailHidden", record_reader<zelan::FutOptOrderDetailHidden>()},
      {"stock order", [](const Json& v) { return outcome(zelan::stock_order_result_from_value(v)); }},
      {"futopt order",
       [](const Json& v) { return outcome(zelan::futopt_order_result_from_value(v)); }},
      {"futopt order list",
       [](const Json& v) { return outcome(zelan::read_futopt_order_results(v)); }},
      {"login reply", [](const Json& v) { return outcome(zelan::read_login_reply(v)); }},
      {"stock batch reply",
       [](const Json& v) { return outcome(zelan::stock_order_results_from_batch_reply(v)); }},
      {"futopt reply",
       [](const Json& v) { return outcome(zelan::futopt_order_result_from_reply(v)); }},
      {"account entries",
       [](const Json& v) {
         // read_account_entries takes an AccountResponse, not a value. The random value is
         // therefore placed in its accounts member, and the other members keep their defaults.
         zelan::AccountResponse reply;
         reply.accounts = v;
         return outcome(zelan::read_account_entries(reply));
       }},
  };
}

// Valid or nearly valid values of the records, the seeds of the mutations.
std::vector<Json> seeds() {
  // SeedsReadWithTheirOwnReader reads base[0] to base[8], each with a matching reader, so
  // reordering or inserting a text shifts those indexes. Each text must be valid JSON, because the
  // parse result is unwrapped with value().
  const char* texts[] = {
      R"({"comp":6460,"ptid":"98","domn":1,"mode":0,"chst_25":0,"name":"n","chmm_21":"a"})",
      R"({"XPPPARTYS":{"XPPPARTYS":[{"comp":1,"ptid":"p","domn":2,"mode":0,"name":"n"}]},
          "XPSAUTHN":{"ptid":"A","auec":"x","ausq":2},
          "XPSAZBIZS":{"XPSAZBIZS":[[1,1,2,0,null,0],{"bzdm":14,"bzsd":1,"bzkd":1,"bzsk":1,"bzaz":0}]}})",
      R"({"SmartOrderResponse":{"GUID":"g"},"reply":{"replyCode":"0","advisory":"a"}})",
      R"({"responses":[{"guid":"g","batchNo":"b","sOrderLevel":"1","statusTime":"t",
          "ticketID":"2330","amount":"100","childBatchNo":"c","acno":"a","contentConvert":"cc",
          "notifyConvert":"n","buySellConvert":"bs","productConvert":"p","priceConvert":"pr",
          "stockNosConvert":"s","matchNosConvert":"m","subscribeTime":"st","stDate":"sd",
          "statusCodeConvert":"sc","detailRecordsCount":"0","detailRecords":[],
          "parentChildRecordsCount":"0","parentChildRecords":[]}],
          "reply":{"replyCode":"0","advisory":"a"}})",
      R"({"date":"d","comp":6460,"sett":"s","comm":"c","symb":"2330","losh":1,"txtr":0,
          "fxse":"f","agpr":25,"agsh":1000,"fxpr":25.5,"fxtm":"t","exdt":202406,"stpr":1,
          "capu":1,"seed":1,"sesp":2,"secp":2,"sels":2})",
      R"({"mark":"TAIEX","symb":"2330","bord":"3","lino":0,"txun":1000,"time":"t","snvo":1})",
      R"({"_oxtp":0,"domn":2,"date":"d","lino":1,"sess":0,"txse":"x","comp":6460,"sett":"s",
          "losh":1,"txpt":0,"txcn":0,"txtr":0,"ttpt":0,"capu":1,"stpr":1,"exdt":1,"txem":1.5,
          "ttck":"9090","txst":0,"ttst":14,
          "XBFTXSTTS":{"XBFTXSTTS":[{"tttp":50,"tttm":"t","ttov":0,"ttva":2,"ttor":1,"ttra":2}]}})",
      R"({"XBFTXORDS":{"XBFTXORDS":[{"domn":1,"date":"d","txse":"x","comp":1,"sett":"s"}]},
          "XBFTXORD":{"domn":2,"date":"d","txse":"x","comp":1,"sett":"s"}})",
      R"([null,1,"d",0,0,"x",6460,"s",null,null,null,null,null,null,null,null,null,null,null,
          null,null,null,null,null,null,null,null,null,null,null,null,null,null,null])",
  };
  std::vector<Json> out;
  for (const char* t : texts) out.push_back(zelan::parse_json(t).value());
  return out;
}

// All randomness comes from one seeded mt19937. The same seed and the same sequence of calls give
// the same values on every run, so a failing input can be reproduced.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  // Draws uniformly from 0 to n-1 inclusive. n must be at least 1, which is why callers check for
  // empty objects, arrays and texts before passing a size.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // There are fourteen outcomes, the default branch being the fourteenth. Besides ordinary values,
  // they include the int64 minimum, the uint64 maximum, one past the int32 maximum, a huge double
  // and negative zero: the edges where the numeric readers must choose between type errors and
  // range errors.
  Json scalar() {
    switch (below(14)) {
      case 0: return nullptr;
      case 1: return below(2) == 0;
      case 2: return below(200) - 100;
      case 3: return std::numeric_limits<std::int64_t>::min();
      case 4: return std::numeric_limits<std::uint64_t>::max();
      case 5: return std::int64_t{2147483648};
      case 6: return 9090;
      // Gives multiples of 1/7 between about -1428.57 and 1428.57, most with a fraction part. For
      // example, a draw of 10003 gives 3/7, about 0.4286.
      case 7: return (below(20001) - 10000) / 7.0;
      case 8: return 1e300;
      case 9: return -0.0;
      case 10: return std::string(static_cast<std::size_t>(below(4)), 'x');
      case 11: return "9090";
      // A string with a quote, a backslash, a newline, a control byte and a non-ASCII character,
      // to exercise the escaping in error texts.
      case 12: return "\"\\\n\x01中";
      default: return 50;
    }
  }

  // At depth 0 the result is always a scalar. Otherwise one draw in three is a scalar, and the
  // rest split evenly between arrays and objects of 0 to 5 children, so value(4) nests at most
  // four containers.
  Json value(int depth) {
    if (depth <= 0 || below(3) == 0) return scalar();
    if (below(2) == 0) {
      Json a = Json::array();
      for (int i = below(6); i > 0; --i) a.push_back(value(depth - 1));
      return a;
    }
    Json o = Json::object();
    // A repeated key overwrites the earlier member, so an object can end with fewer members than
    // were drawn.
    for (int i = below(6); i > 0; --i) o[key()] = value(depth - 1);
    return o;
  }

  // A key: one the records know, or an unknown one.
  std::string key() {
    static const char* known[] = {
        "comp", "ptid", "domn", "mode", "name", "XPSAUTHN", "XPSAZBIZS", "XPPPARTYS",
        "bzdm", "bzaz", "SmartOrderResponse", "SmartOrderAPIResponse", "reply",
        "replyCode", "advisory", "GUID", "responses", "date", "sett", "txse", "losh",
        "capu", "stpr", "exdt", "XBFTXSTTS", "tttm", "tttp", "ttov", "txem", "bord",
        "lino", "sess", "detailRecords", "Date", "x"};
    return known[below(static_cast<int>(std::size(known)))];
  }

  // `v` with one random change somewhere inside it.
  Json mutate(Json v, int depth = 0) {
    // After seven nested descents the walk stops and a fresh value replaces the member, which
    // bounds the recursion.
    if (depth > 6) return value(2);
    // A non-empty object gets one of five equally likely changes at a random member: removal,
    // replacement, an added or overwritten key, conversion to an array, or a change further
    // inside.
    if (v.is_object() && !v.empty()) {
      auto it = v.begin();
      std::advance(it, below(static_cast<int>(v.size())));
      switch (below(5)) {
        case 0: v.erase(it); return v;
        case 1: *it = value(2); return v;
        case 2: v[key()] = value(2); return v;
        case 3: {  // the object's values as an array
          Json a = Json::array();
          // Values are taken in the object's iteration order, so the result reaches the readers'
          // array-form path.
          for (auto& [k, x] : v.items()) a.push_back(x);
          return a;
        }
        default: *it = mutate(*it, depth + 1); return v;
      }
    }
    // Arrays get one of four changes. Removing or appending an element makes the array-form length
    // checks fire.
    if (v.is_array() && !v.empty()) {
      const auto i = static_cast<std::size_t>(below(static_cast<int>(v.size())));
      switch (below(4)) {
        case 0: v.erase(i); return v;
        case 1: v.push_back(value(1)); return v;
        case 2: v[i] = value(2); return v;
        default: v[i] = mutate(v[i], depth + 1); return v;
      }
    }
    // Scalars and empty containers have no inside to change, so they are replaced by a new value
    // up to three levels deep.
    return value(3);
  }

 private:
  std::mt19937 rng_;
};

// Reads each of 3000 random values twice with every reader. The two outcomes must match, so a
// reader whose outcome changes between calls on the same value fails. The message names the reader
// and dumps the value.
TEST(WireReaderFuzz, RandomValuesNeverCrashAnyReader) {
  Generator gen(20240102);
  const auto all = readers();
  for (int round = 0; round < 3000; ++round) {
    const Json v = gen.value(4);
    for (const auto& [name, read] : all) {
      const std::string first = read(v);
      EXPECT_EQ(read(v), first) << name << " " << v.dump();
    }
  }
}

// Each round copies a random seed, mutates it one to four times and runs every reader. Every error
// must carry text. Across all rounds at least one read must succeed, so the test also reaches
// successful reads, not only error paths.
TEST(WireReaderFuzz, MutatedRecordsNeverCrashAnyReader) {
  Generator gen(7);
  const auto all = readers();
  const auto base = seeds();
  std::size_t read_count = 0;
  for (int round = 0; round < 4000; ++round) {
    // The seed is copied, so the base values stay unchanged from round to round.
    Json v = base[static_cast<std::size_t>(gen.below(static_cast<int>(base.size())))];
    for (int n = gen.below(4) + 1; n > 0; --n) v = gen.mutate(std::move(v));
    for (const auto& [name, read] : all) {
      const std::string text = read(v);
      if (text.empty()) ++read_count;
      EXPECT_NE(text, "<empty error text>") << name << " " << v.dump();
    }
  }
  EXPECT_GT(read_count, 0u);  // the mutations keep some values readable
}

// Every third round starts from a dumped mutation of the seed and the others from the seed itself;
// zero to two single-character edits then may break the syntax. Any failure must be a JsonError
// with a message and a line. When parse_json also rejects the text, both must report the same
// error.
TEST(WireReaderFuzz, MutatedTextsNeverCrashTheTextReader) {
  Generator gen(99);
  const std::string seed =
      R"({"token":"t","streaming":{"speed":"wss://x","count":3},"list":[{"count":1},[null,2]]})";
  std::size_t read_count = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text = round % 3 == 0 ? gen.mutate(zelan::parse_json(seed).value()).dump() : seed;
    // The loop stops early on an empty text, since below(0) would have no valid range.
    for (int n = gen.below(3); n > 0 && !text.empty(); --n) {
      const auto at = static_cast<std::size_t>(gen.below(static_cast<int>(text.size())));
      // Subtracting one from sizeof leaves out the terminating null, so only the listed characters
      // are drawn.
      static const char bytes[] = "{}[]\",:0 -.e\\nx\x01\xE4";
      const char b = bytes[gen.below(static_cast<int>(sizeof(bytes) - 1))];
      switch (gen.below(3)) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, 1, b); break;
        default: text[at] = b; break;
      }
    }
    auto read = wire::read_wire_text<TextOuter>(text);
    if (read.ok()) {
      ++read_count;
      continue;
    }
    const auto* error = read.error().get<zelan::JsonError>();
    ASSERT_NE(error, nullptr) << text;
    EXPECT_FALSE(error->message.empty()) << text;
    EXPECT_GT(error->line, 0u) << text;  // every text error has a position
    // Only texts that are not valid JSON are compared with parse_json. A text that parses but
    // fails as a TextOuter gives a field error, which parse_json cannot report.
    if (auto tree = zelan::parse_json(text); !tree.ok()) {
      EXPECT_EQ(read.error(), tree.error()) << text;
    }
  }
  EXPECT_GT(read_count, 0u);
}

// Each seed must read with the reader it was written for, so the mutations start from values that
// pass. The indexes follow the order of the texts in seeds().
TEST(WireReaderFuzz, SeedsReadWithTheirOwnReader) {
  const auto base = seeds();
  EXPECT_EQ(outcome(wire::read_wire<zelan::AccountInner>(base[0])), "");
  EXPECT_EQ(outcome(zelan::read_login_reply(base[1])), "");
  EXPECT_EQ(outcome(wire::read_wire<zelan::ConditionResult>(base[2])), "");
  EXPECT_EQ(outcome(wire::read_wire<zelan::ConditionDetailResult>(base[3])), "");
  EXPECT_EQ(outcome(wire::read_wire<zelan::FutOptFilledData>(base[4])), "");
  EXPECT_EQ(outcome(wire::read_wire<zelan::SymbolQuote>(base[5])), "");
  EXPECT_EQ(outcome(zelan::futopt_order_result_from_value(base[6])), "");
  EXPECT_EQ(outcome(zelan::stock_order_results_from_batch_reply(base[7])), "");
  EXPECT_EQ(outcome(zelan::stock_order_result_from_value(base[8])), "");
}

}  // namespace
