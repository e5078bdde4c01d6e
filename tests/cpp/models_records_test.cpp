// The gateway's reply records: login replies, stock and futures and options
// order results, fills, the symbol quote and the conditional-order replies.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zelan/models/auth_records.h"
#include "zelan/models/contract_records.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_keys.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/quote_records.h"
#include "support/test_log.h"

namespace {

using namespace zelan;  // NOLINT
using wire::read_wire;

// Unwraps the parse with value(), so a malformed fixture stops the test at once instead of
// reaching the reader under test.
Json parse(const char* text) { return zelan::parse_json(text).value(); }

template <class T>
std::string error_of(const Result<T>& r) {
  // Reduces a read result to one comparable string: the "<read>" marker on success, otherwise the
  // reader's error text. This lets every case be checked with a single EXPECT_EQ.
  return r.ok() ? std::string("<read>") : wire::error_text(r.error());
}

// The SdkError kind and text of a failed operation.
template <class T>
std::pair<SdkError::Kind, std::string> sdk_error_of(const Result<T>& r) {
  // A success has no error to report, so it returns OtherError with the "<read>" marker. A test
  // that expects a specific kind then fails visibly.
  if (r.ok()) return {SdkError::Kind::OtherError, "<read>"};
  // get returns null when the stored error is some type other than SdkError. The next line turns
  // that into its own marker text.
  const SdkError* e = r.error().template get<SdkError>();
  if (e == nullptr) return {SdkError::Kind::OtherError, "<not an SdkError>"};
  return {e->kind, e->err};
}

// One row of a table-driven check: the input JSON and the exact error text expected, or "<read>"
// when the input must read.
struct Case {
  const char* json;
  const char* error;  // "<read>" when the value reads
};

template <class Rec>
void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // The row's JSON is streamed into the failure message, so a failing row names itself among the
    // others.
    EXPECT_EQ(error_of(read_wire<Rec>(parse(c.json))), c.error) << c.json;
  }
}

// ------------------------------------------------------------------ login

constexpr const char* kEntry =
    R"({"comp":6460,"ptid":"9801234","domn":1,"mode":0,"chst_25":0,"name":"王小明"})";

TEST(LoginRecords, AccountInnerReadingRules) {
  // A missing field is reported only after type errors, so {"domn":true} yields the domn type
  // error rather than "missing field `comp`". domn takes the whole i32 range: -2147483648 reads
  // and 2147483648 is rejected. The float 1.0 is not accepted where an integer is expected.
  // Unknown keys such as "x" and null optional fields such as chmm_21 are ignored.
  expect_cases<AccountInner>({
      {kEntry, "<read>"},
      {R"({})", "missing field `comp`"},
      {R"({"domn":true})", "invalid type: boolean `true`, expected i32"},
      {R"({"domn":"1"})", "invalid type: string \"1\", expected i32"},
      {R"({"comp":"6460","domn":true})", "invalid type: string \"6460\", expected f64"},
      {R"({"mode":"x","domn":"1"})", "invalid type: string \"1\", expected i32"},
      {R"({"comp":1,"ptid":"p","domn":1.0,"mode":0,"name":"n"})",
       "invalid type: floating point `1.0`, expected i32"},
      {R"({"comp":1,"ptid":"p","domn":2147483648,"mode":0,"name":"n"})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"comp":1,"ptid":"p","domn":-2147483648,"mode":0,"name":"n"})", "<read>"},
      {R"({"comp":1,"ptid":null,"domn":1,"mode":0,"name":"n"})",
       "invalid type: null, expected a string"},
      {R"({"comp":1,"ptid":"p","domn":1,"mode":0,"name":"n","chmm_21":null,"x":{}})", "<read>"},
      {R"({"comp":1,"ptid":"p","domn":1,"mode":0})", "missing field `name`"},
  });
  // comp is read as a number but kept as text: both 6460 and 6460.0 come out as "6460", while the
  // string "6460" is rejected above with "expected f64".
  for (const char* comp : {"6460", "6460.0"}) {
    Json v = parse(kEntry);
    v["comp"] = parse(comp);
    auto r = read_wire<AccountInner>(v);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->comp, "6460");
  }
}

TEST(LoginRecords, PositionalFormsAndDefaults) {
  // The wrapper accepts an array of exactly one element, or an object whose XPSAZBIZS is a
  // sequence. [] and [[],[]] fail on length, and a map in place of the list fails on type.
  expect_cases<XpsazbizsWrapper>({
      {"[]", "invalid length 0, expected struct XpsazbizsWrapper with 1 element"},
      {"[[],[]]", "invalid length 2, expected fewer elements in array"},
      {"[[]]", "<read>"},
      {"{}", "missing field `XPSAZBIZS`"},
      {R"({"XPSAZBIZS":{}})", "invalid type: map, expected a sequence"},
  });
  // The array form reads from five values although the record declares six, with the trailing one
  // defaulted. Four values are too few, and null is not a record at all.
  expect_cases<PersonalInfo>({
      {R"(["A123",null,null,null,null])", "<read>"},
      {R"(["A123",null,null,null])", "invalid length 4, expected struct PersonalInfo with 6 elements"},
      {"null", "invalid type: null, expected struct PersonalInfo"},
  });
  // The defaulted trailing value is ausq. It reads as 0 both when the array stops short and when
  // an object omits it.
  EXPECT_EQ(read_wire<PersonalInfo>(parse(R"(["A123",null,null,null,null])"))->ausq, 0);
  EXPECT_EQ(read_wire<PersonalInfo>(parse(R"({"ptid":"A"})"))->ausq, 0);
  // The array form reads only from six values. The object form needs bzaz as well as the first
  // four keys.
  expect_cases<XpsazbizsEntry>({
      {"[1,1,2,0]", "invalid length 5, expected struct XpsazbizsEntry with 6 elements"},
      {"[1,1,2,0,null]", "invalid length 5, expected struct XpsazbizsEntry with 6 elements"},
      {"[2,0,0,0,null,0]", "<read>"},
      {R"({"bzdm":1,"bzsd":1,"bzkd":2,"bzsk":0})", "missing field `bzaz`"},
  });
}

TEST(LoginRecords, LoginReplyReadsOrFailsWithLoginError) {
  // Personal data comes from XPSAUTHN and permissions from the XPSAZBIZS wrapper. The whole
  // XPPPARTYS object is kept unparsed as accounts.
  auto reply = read_login_reply(parse(R"({
      "TAStatus":{"code":0},
      "XPPPARTYS":{"XPPPARTYS":[]},
      "XPSAUTHN":{"ptid":"A123","aupt":"k1","ausq":3},
      "XPSAZBIZS":{"XPSAZBIZS":[{"bzdm":1,"bzsd":1,"bzkd":2,"bzsk":0,"bzaz":0}]}})"));
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->personal.ptid, "A123");
  EXPECT_EQ(reply->personal.aupt, "k1");
  EXPECT_EQ(reply->personal.ausq, 3);
  ASSERT_TRUE(reply->permissions.has_value());
  EXPECT_EQ(reply->permissions->entries.size(), 1u);
  // accounts holds the XPPPARTYS object as raw JSON, for read_account_entries to read later.
  EXPECT_EQ(reply->accounts, parse(R"({"XPPPARTYS":[]})"));

  // A null XPSAZBIZS and a missing XPPPARTYS leave permissions and accounts empty rather than
  // failing the login.
  auto no_permissions = read_login_reply(parse(R"({"XPSAUTHN":{"ptid":"A"},"XPSAZBIZS":null})"));
  ASSERT_TRUE(no_permissions.ok());
  EXPECT_FALSE(no_permissions->permissions.has_value());
  EXPECT_FALSE(no_permissions->accounts.has_value());

  // Each input fails at a different point: no XPSAUTHN, a missing ptid, an empty wrapper, an entry
  // without bzaz, a numeric ptid, or a reply that is not an object. Every one surfaces as
  // LoginError, so callers see one kind for any unreadable login reply.
  for (const char* bad : {R"({})", R"({"XPSAUTHN":{}})", R"({"XPSAUTHN":{"ptid":"A"},"XPSAZBIZS":{}})",
                          R"({"XPSAUTHN":{"ptid":"A"},"XPSAZBIZS":{"XPSAZBIZS":[{"bzdm":1,"bzsd":1,"bzkd":2,"bzsk":0}]}})",
                          R"({"XPSAUTHN":{"ptid":5}})", "[]", "null"}) {
    EXPECT_EQ(sdk_error_of(read_login_reply(parse(bad))).first, SdkError::Kind::LoginError) << bad;
  }
}

TEST(LoginRecords, PasswordChangeNotice) {
  PersonalInfo p{"A", std::nullopt, "請變更密碼", "期限 2024/01/01", std::nullopt, 0};
  // The notice joins auec and auea with a full-width comma.
  EXPECT_EQ(password_change_notice(p), "請變更密碼，期限 2024/01/01");
  p.auea.reset();
  // Without auea the notice is still produced, ending in the separator.
  EXPECT_EQ(password_change_notice(p), "請變更密碼，");
  p.auec.reset();
  p.auea = "x";
  // Without auec there is no notice at all, whatever auea holds.
  EXPECT_EQ(password_change_notice(p), std::nullopt);
}

TEST(LoginRecords, PermittedServices) {
  auto scopes = [](const char* entries) {
    // Each input is the array form of the wrapper around a list of six-value entries.
    auto w = read_wire<XpsazbizsWrapper>(parse(entries));
    EXPECT_TRUE(w.ok()) << error_of(w);
    // The wrapper is passed on only when it read. A bad fixture then shows as a failed expectation
    // plus an empty scope list, with no unchecked value() call.
    return permitted_scopes(w.ok() ? std::optional(w.value()) : std::nullopt);
  };
  using V = std::vector<Scope>;
  // Two entries naming the same service give it once. Their fifth and sixth values (7 and 9 here)
  // do not change the result.
  EXPECT_EQ(scopes(R"([[[1,1,2,0,null,0],[1,1,2,0,7,9]]])"), V{Scope::StockTrading});
  // [14,1,3,1] grants nothing, while [14,1,1,1] and [14,1,2,1] together give a single MarketData.
  EXPECT_EQ(scopes(R"([[[14,1,3,1,null,0]]])"), V{});
  EXPECT_EQ(scopes(R"([[[14,1,1,1,null,0],[14,1,2,1,null,0]]])"), V{Scope::MarketData});
  EXPECT_EQ(scopes(R"([[]])"), V{});
  // The entries come in the order 2, 1, 2, 1 by first value, yet the result lists both stock
  // scopes before the futopt ones. The output follows a fixed order, not the entries' order.
  EXPECT_EQ(scopes(R"([[[2,0,0,0,null,0],[1,0,0,0,1,1],[2,1,2,0,null,5],[1,1,2,0,null,0]]])"),
            (V{Scope::StockTrading, Scope::StockAccounting, Scope::FutoptTrading,
               Scope::FutoptAccounting}));
  // Having no permissions at all yields an empty list, not an error.
  EXPECT_EQ(permitted_scopes(std::nullopt), V{});
}

TEST(LoginRecords, AccountEntriesAndSessionFilter) {
  auto reply = [](const char* accounts) {
    // accounts stays empty when nullptr is given, which models a reply without the accounts
    // object.
    AccountResponse r;
    if (accounts != nullptr) r.accounts = parse(accounts);
    return r;
  };
  // Both a missing accounts value and an object without XPPPARTYS are EmptyTargetResponseError.
  // Only a list that is present but malformed is ResponseParseError, and it carries the reader's
  // text.
  EXPECT_EQ(sdk_error_of(read_account_entries(reply(nullptr))).first,
            SdkError::Kind::EmptyTargetResponseError);
  EXPECT_EQ(sdk_error_of(read_account_entries(reply("{}"))).first,
            SdkError::Kind::EmptyTargetResponseError);
  EXPECT_EQ(sdk_error_of(read_account_entries(reply(R"({"XPPPARTYS":{}})"))),
            std::pair(SdkError::Kind::ResponseParseError,
                      std::string("invalid type: map, expected a sequence")));
  EXPECT_EQ(sdk_error_of(read_account_entries(reply(R"({"XPPPARTYS":[{"comp":"6460"}]})"))),
            std::pair(SdkError::Kind::ResponseParseError,
                      std::string("invalid type: string \"6460\", expected f64")));
  // An empty list is a successful read of zero accounts, distinct from the empty-target error.
  auto empty = read_account_entries(reply(R"({"XPPPARTYS":[]})"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  // Six accounts exercise the session filter. Only ptid 1 and ptid 6 combine mode 0, chst_25 0 and
  // a domn of 1 or 2.
  auto entries = read_account_entries(reply(R"({"XPPPARTYS":[
      {"comp":6460,"ptid":"1","domn":1,"mode":0,"chst_25":0,"name":"a"},
      {"comp":6460,"ptid":"2","domn":1,"mode":10000,"chst_25":0,"name":"b"},
      {"comp":6460,"ptid":"3","domn":3,"mode":0,"chst_25":0,"name":"c"},
      {"comp":6460,"ptid":"4","domn":2,"mode":0,"name":"d"},
      {"comp":6460,"ptid":"5","domn":2,"mode":0,"chst_25":1,"name":"e"},
      {"comp":6460,"ptid":"6","domn":2,"mode":0,"chst_25":0,"name":"f"}]})"));
  ASSERT_TRUE(entries.ok());
  // Dropped are mode 10000 (ptid 2), domn 3 (ptid 3), a missing chst_25 (ptid 4) and chst_25 1
  // (ptid 5). The kept entries stay in input order.
  auto kept = session_account_entries(std::move(entries).value());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].ptid, "1");
  // account_type_of maps domn 1 to "stock" and domn 2 to "futopt".
  EXPECT_EQ(account_type_of(kept[0]), "stock");
  EXPECT_EQ(kept[1].ptid, "6");
  EXPECT_EQ(account_type_of(kept[1]), "futopt");
}

TEST(LoginRecords, DmaAddressAndFilter) {
  PersonalInfo p;
  p.lmor = "tcp://a//10.0.0.7";
  EXPECT_EQ(dma_address(p).value(), "10.0.0.7");
  // An absent lmor and one without "//" both fail with LoginError2 and the same fixed message
  // text.
  for (std::optional<std::string> lmor : {std::optional<std::string>(), std::optional<std::string>("10.0.0.7")}) {
    p.lmor = lmor;
    EXPECT_EQ(sdk_error_of(dma_address(p)),
              std::pair(SdkError::Kind::LoginError2, std::string("您的登入IP不符，請聯絡營業員")));
  }
  // The fifth and sixth aggregate values are the two optional strings compared with the address; a
  // fills the first and b the second.
  AccountInner a{"6460", "1", 1, 0, "10.0.0.7", std::nullopt, 0, "a"};
  AccountInner b{"6460", "2", 1, 0, std::nullopt, "10.0.0.7", 0, "b"};
  AccountInner c{"6460", "3", 1, 0, std::nullopt, std::nullopt, 0, "c"};
  AccountInner d{"6460", "4", 1, 0, "10.0.0.70", "10.0.0.", 0, "d"};
  auto kept = dma_account_entries({a, b, c, d}, "10.0.0.7");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value(), (std::vector<AccountInner>{a, b}));
  // No accounts at all gives NoTradeAccountError, while accounts with no match give NoDmaIpError,
  // so the two failures can be told apart.
  EXPECT_EQ(sdk_error_of(dma_account_entries({}, "x")).first, SdkError::Kind::NoTradeAccountError);
  EXPECT_EQ(sdk_error_of(dma_account_entries({c, d}, "10.0.0.7")).first,
            SdkError::Kind::NoDmaIpError);
}

TEST(LoginRecords, ListFailsWithTheFailingElementsText) {
  // Array and object elements may be mixed in one list. Reading stops at the first bad element, so
  // the third element's missing bzsk is reported and the fourth's bad bzdm is never reached.
  EXPECT_EQ(error_of(read_wire<XpsazbizsWrapper>(parse(R"({"XPSAZBIZS":[
      [1,1,2,0,null,0],{"bzdm":1,"bzsd":1,"bzkd":2,"bzsk":0,"bzaz":0},
      {"bzdm":1,"bzsd":1,"bzkd":2,"bzaz":0},{"bzdm":"x"}]})"))),
            "missing field `bzsk`");
}

// ------------------------------------------------------------- stock orders

Json stock_order(const char* extra = "{}") {
  // Base stock order holding the keys the reader requires, with lino and sess at 0, so market type
  // comes out Common unless a case overrides them.
  Json v = parse(R"({"domn":1,"date":"20240102","lino":0,"sess":0,"txse":"A01","comp":6460,
                     "sett":"9801234"})");
  // update overwrites or adds the extra keys on top of the base, letting each case change just the
  // fields it is about.
  v.update(parse(extra));
  return v;
}

OrderResult read_stock(const Json& v) {
  // A read failure is recorded as a test failure and a default OrderResult is returned. One bad
  // case therefore does not stop the remaining cases.
  auto r = stock_order_result_from_value(v);
  EXPECT_TRUE(r.ok()) << error_of(r);
  return r.ok() ? r.value() : OrderResult{};
}

TEST(StockOrderResult, StatusPreOrderLastTimeAndMessage) {
  struct StatusCase {
    const char* extra;
    std::optional<std::int32_t> status;
    bool pre_order;
  };
  // status takes ttst when present and otherwise txst. 24 and 104 both read as 4, while 30, -6 and
  // -14 pass through unchanged. is_pre_order is true only in the rows where txst is 0, even when
  // ttst supplies the status.
  const StatusCase cases[] = {
      {R"({"txst":0})", 0, true},
      {R"({"ttst":24})", 4, false},
      {R"({"ttst":104,"txst":3})", 4, false},
      {R"({"ttst":-6})", -6, false},
      {R"({"ttst":-14})", -14, false},
      {R"({"ttst":30,"txst":0})", 30, true},
      {R"({"txst":10})", 10, false},
      {R"({})", std::nullopt, false},
  };
  for (const StatusCase& c : cases) {
    OrderResult r = read_stock(stock_order(c.extra));
    EXPECT_EQ(r.status, c.status) << c.extra;
    EXPECT_EQ(r.is_pre_order, c.pre_order) << c.extra;
  }
  // last_time prefers tttm over txtm. It is an empty string, not absent, when neither is given.
  EXPECT_EQ(read_stock(stock_order(R"({"txtm":"10:00"})")).last_time, "10:00");
  EXPECT_EQ(read_stock(stock_order(R"({"txtm":"10:00","tttm":"11:00"})")).last_time, "11:00");
  EXPECT_EQ(read_stock(stock_order()).last_time, "");
  // error_message prefers txec over ttec and stays absent when neither is present.
  EXPECT_EQ(read_stock(stock_order(R"({"txec":"a","ttec":"b"})")).error_message, "a");
  EXPECT_EQ(read_stock(stock_order(R"({"ttec":"b"})")).error_message, "b");
  EXPECT_EQ(read_stock(stock_order()).error_message, std::nullopt);
}

TEST(StockOrderResult, MarketType) {
  struct MarketCase {
    const char* fields;
    MarketType type;
  };
  // With domn 1, lino and sess pick the market, and lino 20 splits into IntradayOdd (sess 0) and
  // Odd (sess 1). lino 40, sess 50 and domn 2 give UnSupported; lino 5 and domn 3 give UnDefined.
  // mark TAIEMG yields Emg or EmgOdd even for domn 3, but a null lino or sess gives UnSupported
  // first.
  const MarketCase cases[] = {
      {R"({"domn":1,"lino":0,"sess":0})", MarketType::Common},
      {R"({"domn":1,"lino":30,"sess":0})", MarketType::Fixing},
      {R"({"domn":1,"lino":20,"sess":0})", MarketType::IntradayOdd},
      {R"({"domn":1,"lino":20,"sess":1})", MarketType::Odd},
      {R"({"domn":1,"lino":40,"sess":0})", MarketType::UnSupported},
      {R"({"domn":1,"lino":5,"sess":0})", MarketType::UnDefined},
      {R"({"domn":1,"lino":0,"sess":50})", MarketType::UnSupported},
      {R"({"domn":2,"lino":11,"sess":0})", MarketType::UnSupported},
      {R"({"domn":3,"lino":0,"sess":0})", MarketType::UnDefined},
      {R"({"domn":1,"lino":20,"sess":0,"mark":"TAIEMG"})", MarketType::EmgOdd},
      {R"({"domn":1,"lino":0,"sess":0,"mark":"TAIEMG"})", MarketType::Emg},
      {R"({"domn":3,"lino":0,"sess":60,"mark":"TAIEMG"})", MarketType::Emg},
      {R"({"domn":1,"lino":0,"sess":null})", MarketType::UnSupported},
      {R"({"domn":1,"lino":null,"sess":0,"mark":"TAIEMG"})", MarketType::UnSupported},
  };
  for (const MarketCase& c : cases) {
    EXPECT_EQ(read_stock(stock_order(c.fields)).market_type, c.type) << c.fields;
  }
}

TEST(StockOrderResult, NumbersAndReadingErrors) {
  // filled_money rounds half away from zero: 12.5 becomes 13 and -12.5 becomes -13. A value beyond
  // int64, such as 1e300, saturates at the maximum.
  EXPECT_EQ(read_stock(stock_order(R"({"txem":12.5})")).filled_money, 13);
  EXPECT_EQ(read_stock(stock_order(R"({"txem":-12.5})")).filled_money, -13);
  EXPECT_EQ(read_stock(stock_order(R"({"txem":1e300})")).filled_money,
            std::numeric_limits<std::int64_t>::max());
  // A whole-number float comp still becomes the text "6460".
  EXPECT_EQ(read_stock(stock_order(R"({"comp":6460.0})")).branch_no, "6460");
  // Coded fields map to enums: losh 2 is Sell, txpt 21 is Reference and txtr 3 is Margin. txcn 100
  // and ttpt 99 have no mapping and come out UnSupported and UnDefined. _oxtp becomes
  // function_type, txse becomes seq_no and sett becomes account, while txen does not fail the
  // read.
  OrderResult r = read_stock(stock_order(R"({"losh":2,"txpt":21,"txcn":100,"txtr":3,"ttpt":99,
      "txpr":12.5,"txsh":1000,"symb":"2330","clor":"u","txen":"ignored","_oxtp":0})"));
  EXPECT_EQ(r.buy_sell, BSAction::Sell);
  EXPECT_EQ(r.price_type, PriceType::Reference);
  EXPECT_EQ(r.time_in_force, TimeInForce::UnSupported);
  EXPECT_EQ(r.order_type, OrderType::Margin);
  EXPECT_EQ(r.after_price_type, PriceType::UnDefined);
  EXPECT_EQ(r.price, 12.5);
  EXPECT_EQ(r.quantity, 1000);
  EXPECT_EQ(r.stock_no, "2330");
  EXPECT_EQ(r.user_def, "u");
  EXPECT_EQ(r.function_type, 0);
  EXPECT_EQ(r.seq_no, "A01");
  EXPECT_EQ(r.account, "9801234");

  // Type errors name the wire types: comp and txem want f64, txvs wants i32 and rejects 2.0, and
  // losh and txsh want i64. 2^63 overflows i64.
  const Case errors[] = {
      {R"({"comp":"6460"})", "invalid type: string \"6460\", expected f64"},
      {R"({"txem":"1"})", "invalid type: string \"1\", expected f64"},
      {R"({"txvs":2.0})", "invalid type: floating point `2.0`, expected i32"},
      {R"({"losh":"1"})", "invalid type: string \"1\", expected i64"},
      {R"({"txsh":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(error_of(stock_order_result_from_value(stock_order(c.json))), c.error) << c.json;
  }
  // With both txse and sett removed, only txse is named in the error.
  Json missing = stock_order();
  missing.erase("txse");
  missing.erase("sett");
  EXPECT_EQ(error_of(stock_order_result_from_value(missing)), "missing field `txse`");
  // A value that is neither an object nor an array fails with the record's struct name,
  // OrderResultHidden.
  EXPECT_EQ(error_of(stock_order_result_from_value(Json("x"))),
            "invalid type: string \"x\", expected struct OrderResultHidden");
}

TEST(StockOrderResult, DetailsAndStepPrices) {
  // Details are read leniently. Each of these shapes, including a list whose only entry lacks most
  // keys, leaves details empty instead of failing the whole order.
  for (const char* details : {R"("text")", "null", R"({"XBFTXSTTS":null})", "{}",
                              R"({"XBFTXSTTS":[{"tttp":1}]})", R"({"XBFTXSTTS":{}})", "[]",
                              R"([[],[]])"}) {
    Json v = stock_order();
    v["XBFTXSTTS"] = parse(details);
    EXPECT_EQ(read_stock(v).details, std::nullopt) << details;
  }
  // With tttp 50, ttor 1000 is divided by ttov 4 to give 250 and ttra 300 by ttva 2 to give 150,
  // and 300 is also kept raw in the seventh slot. Without divisors, 1000 and 300 stay undivided.
  // With divisors of 0, both quotients are empty.
  OrderResult r = read_stock(stock_order(R"({"XBFTXSTTS":{"XBFTXSTTS":[
      {"tttp":50,"tttm":"t1","ttov":4,"ttva":2,"ttor":1000,"ttra":300,"ttst":10,"ttec":"e"},
      {"tttp":50,"tttm":"t2","ttor":1000,"ttra":300},
      {"tttp":50,"tttm":"t3","ttov":0,"ttva":0,"ttor":1000,"ttra":300},
      {"tttp":15,"tttm":"t4","ttov":4,"ttor":1000,"ttra":300},
      [null,"t5",null,null,null,null,null,null]]}})"));
  ASSERT_TRUE(r.details.has_value());
  // Row t4 (tttp 15) keeps 1000 and 300 undivided even with ttov 4 and has no seventh value. Row
  // t5 comes from an eight-value array with only the time set.
  const std::vector<OrderDetail> expected = {
      {50, "t1", 4, 2, 250.0, 150.0, 300.0, 10, "e"},
      {50, "t2", std::nullopt, std::nullopt, 1000.0, 300.0, 300.0, std::nullopt, std::nullopt},
      {50, "t3", 0, 0, std::nullopt, std::nullopt, 300.0, std::nullopt, std::nullopt},
      {15, "t4", 4, std::nullopt, 1000.0, 300.0, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "t5", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
  };
  EXPECT_EQ(*r.details, expected);
}

TEST(StockOrderResult, ArrayFormHasExactly34Values) {
  // Thirty-four nulls, then positions 1, 2, 5, 6 and 7 receive the required values and position 33
  // receives the details.
  Json array = Json::array();
  for (int i = 0; i < 34; ++i) array.push_back(nullptr);
  array[1] = 1;
  array[2] = "20240102";
  array[5] = "A01";
  array[6] = 6460;
  array[7] = "s";
  array[33] = parse(R"({"XBFTXSTTS":[]})");
  auto r = stock_order_result_from_value(array);
  ASSERT_TRUE(r.ok()) << error_of(r);
  // An empty XBFTXSTTS list reads as present but empty details, unlike the shapes above that give
  // none.
  EXPECT_EQ(r->details, std::vector<OrderDetail>{});
  // In the array form, null lino and sess give UnSupported, the same as null sess in the object
  // table.
  EXPECT_EQ(r->market_type, MarketType::UnSupported);  // lino and sess absent
  Json shorter = array;
  // erase(33) drops the last element, leaving 33 values.
  shorter.erase(33);
  EXPECT_EQ(error_of(stock_order_result_from_value(shorter)),
            "invalid length 33, expected struct OrderResultHidden with 34 elements");
  Json longer = array;
  longer.push_back(1);
  EXPECT_EQ(error_of(stock_order_result_from_value(longer)),
            "invalid length 35, expected fewer elements in array");
}

TEST(StockOrderResult, FromReplies) {
  // A reply without XBFTXORD is EmptyTargetResponseError. A reply where it is present but
  // incomplete is ResponseParseError naming the missing field.
  EXPECT_EQ(sdk_error_of(stock_order_result_from_reply(parse("{}"))).first,
            SdkError::Kind::EmptyTargetResponseError);
  EXPECT_EQ(sdk_error_of(stock_order_result_from_reply(parse(R"({"XBFTXORD":{"domn":1}})"))),
            std::pair(SdkError::Kind::ResponseParseError, std::string("missing field `date`")));
  Json reply = Json::object();
  reply["XBFTXORD"] = stock_order();
  EXPECT_TRUE(stock_order_result_from_reply(reply).ok());

  Json batch = Json::object();
  // Batch replies nest the list under XBFTXORDS, inside another XBFTXORDS.
  batch["XBFTXORDS"]["XBFTXORDS"] = Json::array({stock_order(R"({"txse":"1"})"), stock_order(R"({"txse":"2"})")});
  auto list = stock_order_results_from_batch_reply(batch);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].seq_no, "2");
  // After an order with a numeric sett and then a plain string are appended, the first failure in
  // list order, the integer sett, is the one reported.
  batch["XBFTXORDS"]["XBFTXORDS"].push_back(stock_order(R"({"sett":1})"));
  batch["XBFTXORDS"]["XBFTXORDS"].push_back(Json("x"));
  EXPECT_EQ(sdk_error_of(stock_order_results_from_batch_reply(batch)),
            std::pair(SdkError::Kind::ResponseParseError,
                      std::string("invalid type: integer `1`, expected a string")));
  EXPECT_EQ(sdk_error_of(stock_order_results_from_batch_reply(parse(R"({"XBFTXORDS":{"XBFTXORDS":{}}})"))),
            std::pair(SdkError::Kind::ResponseParseError,
                      std::string("invalid type: map, expected a sequence")));
  // An outer XBFTXORDS object without the inner list counts as an empty target, not as a parse
  // error.
  EXPECT_EQ(sdk_error_of(stock_order_results_from_batch_reply(parse(R"({"XBFTXORDS":{}})"))).first,
            SdkError::Kind::EmptyTargetResponseError);
  // read_stock_order_results takes a bare list. One bad element fails the whole list, and an empty
  // list yields an empty vector.
  Json third_without_date = Json::array({stock_order(), stock_order(), stock_order()});
  third_without_date[2].erase("date");
  EXPECT_EQ(error_of(read_stock_order_results(third_without_date)), "missing field `date`");
  EXPECT_EQ(read_stock_order_results(Json::array()).value(), std::vector<OrderResult>{});
}

// ------------------------------------------------- futures and options orders

Json futopt_order(const char* extra = "{}") {
  // Base futures and options order with domn 2 and the required keys but no lino, so market type
  // is UnDefined unless a case sets it.
  Json v = parse(R"({"domn":2,"date":"20240102","txse":"F01","comp":6460,"sett":"1234567"})");
  v.update(parse(extra));
  return v;
}

FutOptOrderResult read_futopt(const Json& v) {
  // Follows the same pattern as read_stock: a failure is recorded and a default result lets the
  // other cases run.
  auto r = futopt_order_result_from_value(v);
  EXPECT_TRUE(r.ok()) << error_of(r);
  return r.ok() ? r.value() : FutOptOrderResult{};
}

TEST(FutOptOrderResult, MinimalRecordAndFieldReaders) {
  FutOptOrderResult r = read_futopt(futopt_order(R"({"txen":"ignored"})"));
  EXPECT_EQ(r.branch_no, "6460");
  EXPECT_EQ(r.seq_no, "F01");
  // With only the required keys, every optional field stays empty and last_time is the empty
  // string.
  EXPECT_FALSE(r.symbol || r.strike_price || r.call_put || r.details || r.error_message ||
               r.status || r.filled_money);
  EXPECT_EQ(r.last_time, "");

  // Worked conversions: stpr 18500 reads as 1850.0 and sesp -5 as -0.5, a factor of ten. The exdt
  // and seed numbers become text. txem keeps its fraction as 1234.56, unlike the rounded stock
  // filled_money.
  r = read_futopt(futopt_order(R"({"stpr":18500,"sesp":-5,"exdt":202406,"seed":202407,
      "capu":0,"secp":2,"losh":1,"sels":101,"txpt":15,"ttpt":1,"txcn":20,"txtr":2,
      "txem":1234.56,"txsh":3,"txvs":1,"curr":"TWD","sesy":"TXO"})"));
  EXPECT_EQ(r.strike_price, 1850.0);
  EXPECT_EQ(r.strike_price_leg2, -0.5);
  EXPECT_EQ(r.expiry_date, "202406");
  EXPECT_EQ(r.expiry_date_leg2, "202407");
  EXPECT_EQ(r.call_put, CallPut::UnDefined);  // read leniently: 0 is no known code
  // secp 2 is Put and losh 1 is Buy, while sels 101 and ttpt 1 have no mapping. txpt 15 is
  // RangeMarket, txcn 20 is IOC and txtr 2 is Auto. txsh and txvs become lot and after_lot.
  EXPECT_EQ(r.call_put_leg2, CallPut::Put);
  EXPECT_EQ(r.buy_sell, BSAction::Buy);
  EXPECT_EQ(r.buy_sell_leg2, BSAction::UnSupported);
  EXPECT_EQ(r.price_type, FutOptPriceType::RangeMarket);
  EXPECT_EQ(r.after_price_type, FutOptPriceType::UnSupported);
  EXPECT_EQ(r.time_in_force, TimeInForce::IOC);
  EXPECT_EQ(r.order_type, FutOptOrderType::Auto);
  EXPECT_EQ(r.filled_money, 1234.56);
  EXPECT_EQ(r.lot, 3);
  EXPECT_EQ(r.after_lot, 1);
  EXPECT_EQ(r.currency, "TWD");
  EXPECT_EQ(r.symbol_leg2, "TXO");

  // Call/put codes are still type-checked: a string capu fails, even though unknown numeric codes
  // are tolerated. An unknown capu 3 does not hide the later bad comp.
  const Case errors[] = {
      {R"({"comp":"6460"})", "invalid type: string \"6460\", expected f64"},
      {R"({"txvs":2.0})", "invalid type: floating point `2.0`, expected i32"},
      {R"({"txsh":2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"exdt":"202406"})", "invalid type: string \"202406\", expected i64"},
      {R"({"stpr":"1"})", "invalid type: string \"1\", expected f64"},
      {R"({"capu":"1"})", "invalid type: string \"1\", expected i64"},
      {R"({"capu":3,"comp":"x"})", "invalid type: string \"x\", expected f64"},
  };
  // Unknown call/put codes read as UnDefined, the report kept.
  for (const char* json : {R"({"capu":3})", R"({"secp":-1})"}) {
    // Either leg may be the UnDefined one, because each input sets only one of capu and secp.
    const FutOptOrderResult unknown = read_futopt(futopt_order(json));
    EXPECT_TRUE(unknown.call_put == CallPut::UnDefined || unknown.call_put_leg2 == CallPut::UnDefined)
        << json;
  }
  for (const Case& c : errors) {
    EXPECT_EQ(error_of(futopt_order_result_from_value(futopt_order(c.json))), c.error) << c.json;
  }
  // Each required key is removed on its own, and the error names exactly that key.
  for (const char* key : {"domn", "date", "txse", "comp", "sett"}) {
    Json v = futopt_order();
    v.erase(key);
    EXPECT_EQ(error_of(futopt_order_result_from_value(v)), std::string("missing field `") + key + "`");
  }
  // A boolean fails with the record's struct name, FutOptOrderResultHidden.
  EXPECT_EQ(error_of(futopt_order_result_from_value(Json(true))),
            "invalid type: boolean `true`, expected struct FutOptOrderResultHidden");
}

TEST(FutOptOrderResult, MarketTypeStatusAndMessages) {
  struct MarketCase {
    const char* fields;
    FutOptMarketType type;
  };
  // lino 1 is Future, 2 Option, 31 FutureNight and 32 OptionNight, and an absent sess is accepted.
  // lino 12 and an unknown sess such as 50 or 62 give UnSupported. lino 7, no lino, or domn 1 give
  // UnDefined unless sess is unknown.
  const MarketCase cases[] = {
      {R"({"lino":31,"sess":1})", FutOptMarketType::FutureNight},
      {R"({"lino":31,"sess":50})", FutOptMarketType::UnSupported},
      {R"({"lino":1})", FutOptMarketType::Future},
      {R"({"lino":2,"sess":0})", FutOptMarketType::Option},
      {R"({"lino":32})", FutOptMarketType::OptionNight},
      {R"({"lino":12})", FutOptMarketType::UnSupported},
      {R"({"lino":7})", FutOptMarketType::UnDefined},
      {R"({})", FutOptMarketType::UnDefined},
      {R"({"domn":1,"lino":1})", FutOptMarketType::UnDefined},
      {R"({"domn":1,"lino":1,"sess":62})", FutOptMarketType::UnSupported},
  };
  for (const MarketCase& c : cases) {
    EXPECT_EQ(read_futopt(futopt_order(c.fields)).market_type, c.type) << c.fields;
  }
  // A ttck of exactly "9090" replaces error_message with this fixed text, taking precedence over
  // txec.
  const std::string fixed = "交易所穩定價格機制啟動，剩餘口數已取消";
  EXPECT_EQ(read_futopt(futopt_order(R"({"ttck":"9090","txec":"a"})")).error_message, fixed);
  EXPECT_EQ(read_futopt(futopt_order(R"({"ttck":"9090"})")).error_message, fixed);
  // Near misses (shorter, longer, a different digit, a leading space) fall back to the usual rule
  // where txec comes first.
  for (const char* ck : {"909", "90900", "9091", " 9090"}) {
    Json v = futopt_order(R"({"txec":"a","ttec":"b"})");
    v["ttck"] = ck;
    EXPECT_EQ(read_futopt(v).error_message, "a") << ck;
  }
  EXPECT_EQ(read_futopt(futopt_order(R"({"ttec":"b"})")).error_message, "b");
  // As in stock orders, ttst 14 reads as status 4, txst 0 makes it a pre-order, and tttm wins over
  // txtm.
  FutOptOrderResult r = read_futopt(futopt_order(R"({"ttst":14,"txst":0,"tttm":"t","txtm":"u"})"));
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.is_pre_order);
  EXPECT_EQ(r.last_time, "t");
}

TEST(FutOptOrderResult, DetailsAreReadLeniently) {
  struct DetailCase {
    const char* value;
    bool present;
  };
  // Only {"XBFTXSTTS":[]} and the array form [[]] give details here. An incomplete object entry,
  // an eight-value array entry, or any other shape leaves details empty.
  const DetailCase cases[] = {
      {R"({"XBFTXSTTS":[]})", true},  {"{}", false},
      {"null", false},                {R"({"XBFTXSTTS":[{"tttp":1}]})", false},
      {R"([[]])", true},              {"5", false},
      {R"({"XBFTXSTTS":[[1,"t",null,null,null,null,null,null]]})", false},
  };
  for (const DetailCase& c : cases) {
    Json v = futopt_order();
    v["XBFTXSTTS"] = parse(c.value);
    EXPECT_EQ(read_futopt(v).details.has_value(), c.present) << c.value;
  }
  // Row t1 divides ttor 100 by ttov 4 to give 25 and ttra 60 by ttva 2 to give 30, keeps 60 raw,
  // and turns ttck "9090" into the fixed text. Row t2 has ttov 0, so the first quotient is empty,
  // and without ttva its 60 stays undivided. The nine-value array t3 keeps its numbers as given.
  FutOptOrderResult r = read_futopt(futopt_order(R"({"XBFTXSTTS":{"XBFTXSTTS":[
      {"tttp":50,"tttm":"t1","ttov":4,"ttva":2,"ttor":100,"ttra":60,"ttck":"9090","ttec":"e"},
      {"tttp":50,"tttm":"t2","ttov":0,"ttor":100,"ttra":60},
      [20,"t3",1,2,3.5,4.5,"1",7,null]]}})"));
  ASSERT_TRUE(r.details.has_value());
  const std::vector<FutOptOrderDetail> expected = {
      {50, "t1", 4, 2, 25.0, 30.0, 60.0, "交易所穩定價格機制啟動，剩餘口數已取消", std::nullopt, "e"},
      {50, "t2", 0, std::nullopt, std::nullopt, 60.0, 60.0, std::nullopt, std::nullopt,
       std::nullopt},
      {20, "t3", 1, 2, 3.5, 4.5, std::nullopt, std::nullopt, 7, std::nullopt},
  };
  EXPECT_EQ(*r.details, expected);
}

TEST(FutOptOrderResult, ArrayFormDefaults) {
  // Forty-four nulls, then the required slots. Position 3 set to 1 gives Future, and position 15's
  // 18500 reads as a strike of 1850.0.
  Json full = Json::array();
  for (int i = 0; i < 44; ++i) full.push_back(nullptr);
  full[1] = 2;
  full[2] = "20240102";
  full[3] = 1;
  full[5] = "F01";
  full[6] = 6460;
  full[7] = "s";
  full[15] = 18500;
  full[43] = parse(R"({"XBFTXSTTS":[]})");
  auto r = futopt_order_result_from_value(full);
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r->market_type, FutOptMarketType::Future);
  EXPECT_EQ(r->strike_price, 1850.0);
  EXPECT_TRUE(r->details.has_value());

  // cut copies the first n values of full and pads with nulls up to n, so it can both shorten and
  // lengthen the array.
  auto cut = [&](std::size_t n) {
    Json v = Json::array();
    for (std::size_t i = 0; i < n && i < full.size(); ++i) v.push_back(full[i]);
    while (v.size() < n) v.push_back(nullptr);
    return v;
  };
  // Forty-three values still read, with the missing details slot taken as absent. Forty-two values
  // are too few and forty-five too many.
  auto r43 = futopt_order_result_from_value(cut(43));
  ASSERT_TRUE(r43.ok()) << error_of(r43);
  EXPECT_FALSE(r43->details.has_value());
  EXPECT_EQ(error_of(futopt_order_result_from_value(cut(42))),
            "invalid length 42, expected struct FutOptOrderResultHidden with 44 elements");
  EXPECT_EQ(error_of(futopt_order_result_from_value(cut(14))),
            "invalid length 18, expected struct FutOptOrderResultHidden with 44 elements");
  EXPECT_EQ(error_of(futopt_order_result_from_value(cut(45))),
            "invalid length 45, expected fewer elements in array");
}

TEST(FutOptOrderResult, FromRepliesAndLists) {
  // The single-order reader looks only at XBFTXORD, so a reply holding only XBFTXORDS is an empty
  // target.
  EXPECT_EQ(sdk_error_of(futopt_order_result_from_reply(parse(R"({"XBFTXORDS":[]})"))).first,
            SdkError::Kind::EmptyTargetResponseError);
  Json reply = Json::object();
  reply["XBFTXORD"] = futopt_order(R"({"capu":"9"})");
  // Errors inside the order surface as ResponseParseError carrying the reader's own text.
  EXPECT_EQ(sdk_error_of(futopt_order_result_from_reply(reply)),
            std::pair(SdkError::Kind::ResponseParseError,
                      std::string("invalid type: string \"9\", expected i64")));
  Json batch = Json::object();
  batch["XBFTXORDS"]["XBFTXORDS"] = Json::array({futopt_order(), futopt_order(R"({"txse":"F02"})")});
  auto list = futopt_order_results_from_batch_reply(batch);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ((*list)[1].seq_no, "F02");
  // Reading the inner list directly gives the same results as the batch-reply reader.
  auto direct = read_futopt_order_results(batch["XBFTXORDS"]["XBFTXORDS"]);
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(direct.value(), list.value());
  // A map where the list belongs fails on type.
  EXPECT_EQ(error_of(read_futopt_order_results(Json::object())),
            "invalid type: map, expected a sequence");
}

TEST(OrderResultLog, MarketTypesOutsideTheTablesAreLogged) {
  // The shared test logger must be installed so that the readers' INFO records land in a directory
  // this test can scan. The reads below are made only for those records.
  ASSERT_TRUE(zelan::testing::test_log().installed);
  (void)stock_order_result_from_value(stock_order(R"({"domn":3})"));
  (void)stock_order_result_from_value(stock_order(R"({"domn":2,"lino":11})"));
  (void)stock_order_result_from_value(stock_order(R"({"domn":1,"lino":0,"sess":null})"));
  (void)futopt_order_result_from_value(futopt_order(R"({"domn":1,"lino":1})"));
  (void)futopt_order_result_from_value(futopt_order(R"({"lino":12,"sess":3})"));
  (void)futopt_order_result_from_value(futopt_order(R"({"lino":31,"sess":60})"));
  (void)futopt_order_result_from_value(futopt_order(R"({"lino":31})"));

  // Collects the records written so far. logged then searches them by level, target and exact
  // message text.
  const std::vector<std::string> records = zelan::testing::program_records(zelan::testing::test_log().dir);
  auto logged = [&](const std::string& message) {
    return zelan::testing::has_record(records, "INFO", "sdk_core::zelan::models::order_result", message);
  };
  // domn 3 logs an undefined market with the base lino 0 and sess 0, and domn 2 with lino 11 logs
  // unsupported. A null sess, though read as UnSupported, does not produce the message with
  // sess=0.
  EXPECT_TRUE(logged("undefined MarketType. domn=3, lino=0, sess=0"));
  EXPECT_TRUE(logged("unsupported MarketType. domn=2, lino=11, sess=0"));
  EXPECT_FALSE(logged("unsupported MarketType. domn=1, lino=0, sess=0"));
  // Futures and options cases log under the same target. An unknown lino or sess is reported as
  // "unsupported MarketType", and lino 31 with no sess logs nothing as undefined.
  EXPECT_TRUE(logged("undefined FutOptMarketType. domn=1, lino=1, sess=0"));
  EXPECT_TRUE(logged("unsupported MarketType. domn=2, lino=12, sess=3"));
  EXPECT_TRUE(logged("unsupported MarketType. domn=2, lino=31, sess=60"));
  EXPECT_FALSE(logged("undefined FutOptMarketType. domn=2, lino=31, sess=0"));
}

// ------------------------------------------------------------------- fills

constexpr const char* kStockFill =
    R"({"date":"20240102","comp":6460,"sett":"9801234","comm":"x1","symb":"2330","losh":1,
        "txtr":0,"fxse":"f1","agpr":25,"agsh":1000,"fxpr":25.5,"fxtm":"09:00:00.000"})";

TEST(FillRecords, StockFill) {
  // losh 1 reads as Buy and txtr 0 as Stock, agpr 25 as 25.0, comp as "6460", and both optional
  // values stay empty.
  auto f = read_wire<FilledData>(parse(kStockFill));
  ASSERT_TRUE(f.ok()) << error_of(f);
  EXPECT_EQ(f.value(), (FilledData{"20240102", "6460", "9801234", "x1", "2330", BSAction::Buy,
                                   OrderType::Stock, std::nullopt, "f1", 25.0, 1000, 25.5,
                                   "09:00:00.000", std::nullopt}));
  // Null txse and clor compare equal to leaving them out.
  Json nulls = parse(kStockFill);
  nulls["txse"] = nullptr;
  nulls["clor"] = nullptr;
  EXPECT_EQ(read_wire<FilledData>(nulls).value(), f.value());

  // Each of these twelve keys is required, and removing any one names that key.
  const char* required[] = {"date", "comp", "sett", "comm", "symb", "losh",
                            "txtr", "fxse", "agpr", "agsh", "fxpr", "fxtm"};
  for (const char* key : required) {
    Json v = parse(kStockFill);
    v.erase(key);
    EXPECT_EQ(error_of(read_wire<FilledData>(v)), std::string("missing field `") + key + "`");
  }
  // Numeric fields are strict: no floats for i32 or i64, no strings for numbers, and no null for a
  // required price or code.
  const Case errors[] = {
      {R"({"agsh":1000.0})", "invalid type: floating point `1000.0`, expected i32"},
      {R"({"agpr":"25"})", "invalid type: string \"25\", expected f64"},
      {R"({"fxpr":null})", "invalid type: null, expected f64"},
      {R"({"comp":"6460"})", "invalid type: string \"6460\", expected f64"},
      {R"({"losh":"1"})", "invalid type: string \"1\", expected i64"},
      {R"({"losh":null})", "invalid type: null, expected i64"},
      {R"({"txtr":1.5})", "invalid type: floating point `1.5`, expected i64"},
  };
  for (const Case& c : errors) {
    Json v = parse(kStockFill);
    v.update(parse(c.json));
    EXPECT_EQ(error_of(read_wire<FilledData>(v)), c.error) << c.json;
  }
  // Key matching is case-sensitive, so "Date" does not satisfy date.
  Json renamed = parse(kStockFill);
  renamed.erase("date");
  renamed["Date"] = "20240102";
  EXPECT_EQ(error_of(read_wire<FilledData>(renamed)), "missing field `date`");
  // Unknown codes do not fail a fill: losh 3 is UnSupported and txtr 99 is UnDefined.
  Json odd = parse(kStockFill);
  odd["losh"] = 3;
  odd["txtr"] = 99;
  EXPECT_EQ(read_wire<FilledData>(odd)->buy_sell, BSAction::UnSupported);
  EXPECT_EQ(read_wire<FilledData>(odd)->order_type, OrderType::UnDefined);

  // The array form reads from 14 values; 12 and 13 fail and 14 reads.
  EXPECT_EQ(error_of(read_wire<FilledData>(parse(
                R"(["20240102",6460,"s","c","2330",1,0,null,"f",1,2,3])"))),
            "invalid length 12, expected struct FilledData with 14 elements");
  EXPECT_EQ(error_of(read_wire<FilledData>(parse(
                R"(["20240102",6460,"s","c","2330",1,0,null,"f",1,2,3,"t"])"))),
            "invalid length 13, expected struct FilledData with 14 elements");
  EXPECT_EQ(error_of(read_wire<FilledData>(parse(
                R"(["20240102",6460,"s","c","2330",1,0,null,"f",1,2,3,"t",null])"))),
            "<read>");
}

TEST(FillRecords, FutOptFill) {
  // Fourteen leading values shared by every array case, with no closing bracket; each tail appends
  // the leg values and closes the array.
  const char* base = R"(["20240102",6460,"s","c","TXFF4",2,1,"q","u","f",18000,2,18001.5,"t")";
  auto elements = [&](const char* tail) { return parse((std::string(base) + tail).c_str()); };
  // In the 22-value form, txtr 1 is Close and strike 185000 reads as 18500.0. capu 1 is Call, the
  // second-leg strike -5 is -0.5, secp 2 is Put and sels 1 is Buy. Numeric expiry dates become
  // text.
  auto full = read_wire<FutOptFilledData>(elements(R"(,202406,185000,1,"TXO",202407,-5,2,1])"));
  ASSERT_TRUE(full.ok()) << error_of(full);
  EXPECT_EQ(full->order_type, FutOptOrderType::Close);
  EXPECT_EQ(full->seq_no, "q");
  EXPECT_EQ(full->user_def, "u");
  EXPECT_EQ(full->filled_lot, 2);
  EXPECT_EQ(full->expiry_date, "202406");
  EXPECT_EQ(full->strike_price, 18500.0);
  EXPECT_EQ(full->call_put, CallPut::Call);
  EXPECT_EQ(full->symbol_leg2, "TXO");
  EXPECT_EQ(full->expiry_date_leg2, "202407");
  EXPECT_EQ(full->strike_price_leg2, -0.5);
  EXPECT_EQ(full->call_put_leg2, CallPut::Put);
  EXPECT_EQ(full->buy_sell_leg2, BSAction::Buy);

  // Eighteen values also read, leaving every leg field empty.
  auto short18 = read_wire<FutOptFilledData>(elements(R"(,null,null,null,null])"));
  ASSERT_TRUE(short18.ok()) << error_of(short18);
  EXPECT_FALSE(short18->expiry_date || short18->strike_price || short18->call_put ||
               short18->symbol_leg2 || short18->expiry_date_leg2 || short18->buy_sell_leg2);
  EXPECT_EQ(error_of(read_wire<FutOptFilledData>(elements("]"))),
            "invalid length 17, expected struct FutOptFilledData with 22 elements");
  // Twenty-three values are one too many.
  EXPECT_EQ(error_of(read_wire<FutOptFilledData>(elements(R"(,null,null,null,null,null,null,null,null,null])"))),
            "invalid length 23, expected fewer elements in array");

  // The object form without any leg keys reads, and txtr 4 is FdayTrade.
  auto object = read_wire<FutOptFilledData>(parse(
      R"({"date":"d","comp":6460,"sett":"s","comm":"c","symb":"TXFF4","losh":1,"txtr":4,
          "fxse":"f","agpr":1,"agsh":1,"fxpr":1,"fxtm":"t"})"));
  ASSERT_TRUE(object.ok()) << error_of(object);
  EXPECT_EQ(object->order_type, FutOptOrderType::FdayTrade);
  EXPECT_FALSE(object->expiry_date || object->strike_price || object->call_put ||
               object->symbol_leg2 || object->expiry_date_leg2 || object->strike_price_leg2 ||
               object->call_put_leg2 || object->buy_sell_leg2);
  EXPECT_EQ(error_of(read_wire<FutOptFilledData>(Json("x"))),
            "invalid type: string \"x\", expected struct FutOptFilledData");
}

// ------------------------------------------------------ futures close records

constexpr const char* kCloseRecord =
    R"({"date":"20240102","comp":6460,"sett":1234567,"coli":1,"comm":"c","ortr":4,"mark":"F",
        "symb":"TXF","exdt":202406,"stpr":185000,"capu":7,"losh":2,"pric":18000.5,"lots":2,
        "CAFJOURNS":{"CAFJOURNS":[]}})";

TEST(FutOptCloseRecords, InventoryInnerAndCell) {
  // sett 1234567 becomes text and exdt 202406 becomes "202406". ortr 4 is FdayTrade, stpr 185000
  // reads as 18500.0, capu 7 is UnDefined and losh 2 is Sell. CAFJOURNS is kept as raw JSON.
  auto r = read_wire<FutOptInventoryInner>(parse(kCloseRecord));
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r->sett, "1234567");
  EXPECT_EQ(r->exdt, "202406");
  EXPECT_EQ(r->ortr, FutOptOrderType::FdayTrade);
  EXPECT_EQ(r->stpr, 18500.0);
  EXPECT_EQ(r->capu, CallPut::UnDefined);  // the lenient form
  EXPECT_EQ(r->losh, BSAction::Sell);
  EXPECT_EQ(r->cafjourns, parse(R"({"CAFJOURNS":[]})"));
  // sett must be numeric and ortr may not be null, while stpr, capu and CAFJOURNS accept null.
  const Case errors[] = {
      {R"({"sett":"1234567"})", "invalid type: string \"1234567\", expected f64"},
      {R"({"ortr":null})", "invalid type: null, expected i64"},
      {R"({"stpr":null,"capu":null,"CAFJOURNS":null})", "<read>"},
  };
  for (const Case& c : errors) {
    Json v = parse(kCloseRecord);
    v.update(parse(c.json));
    EXPECT_EQ(error_of(read_wire<FutOptInventoryInner>(v)), c.error) << c.json;
  }
  // Builds the array form from the same values in key order but without CAFJOURNS. Fourteen values
  // fail under the struct name InventoryInner, and one more null completes the fifteen.
  Json array = Json::array();
  for (const char* key : {"date", "comp", "sett", "coli", "comm", "ortr", "mark", "symb", "exdt",
                          "stpr", "capu", "losh", "pric", "lots"}) {
    array.push_back(parse(kCloseRecord)[key]);
  }
  EXPECT_EQ(error_of(read_wire<FutOptInventoryInner>(array)),
            "invalid length 14, expected struct InventoryInner with 15 elements");
  array.push_back(nullptr);
  auto positional = read_wire<FutOptInventoryInner>(array);
  ASSERT_TRUE(positional.ok()) << error_of(positional);
  EXPECT_EQ(positional->symb, "TXF");

  // Every one of the eleven keys is required and jono must be an integer. The array form needs all
  // eleven values.
  expect_cases<FutOptInventoryCell>({
      {R"({"jono":10,"curr":"TWD","acco":"a","joco":55,"jocr":0,"jocv":0,"joci":0,"jodo":5,
           "jodr":0,"jodv":0,"jodi":0})", "<read>"},
      {R"({"jono":"10","curr":"TWD"})", "invalid type: string \"10\", expected i64"},
      {R"({"jono":10,"curr":"TWD","acco":"a","joco":55,"jocr":0,"jocv":0,"joci":0,
           "jodr":0,"jodv":0,"jodi":0})", "missing field `jodo`"},
      {"[10]", "invalid length 1, expected struct InventoryCell with 11 elements"},
  });
}

TEST(FutOptKeys, EstimateMarginRequestFromOrder) {
  // An order carrying the CancelOrder operation and both legs, so that every copied field can be
  // checked.
  FutOptWireOrder order;
  order._oxtp = Oxtp::CancelOrder;
  order.lino = FutOptMarketType::Option;
  order.losh = BSAction::Sell;
  order.symb = "TXO";
  order.mark = "F";
  order.exdt = "202406";
  order.txsh = 2;
  order.capu = CallPut::Call;
  order.stpr = "18500";
  order.sesy = "TXO";
  order.secp = CallPut::Put;
  order.sesp = "18600";
  order.seed = "202407";
  order.sels = BSAction::Buy;
  order.date = "20240102";
  order.txpr = "10";
  order.clor = "u";
  // Order fields are copied under the request's names, and oxtp is set to EstimateMargin whatever
  // the order's own _oxtp is.
  EstimateMarginRequest r = estimate_margin_request_from_order(order);
  EXPECT_EQ(r.oxtp, Oxtp::EstimateMargin);
  EXPECT_EQ(r.market_type, FutOptMarketType::Option);
  EXPECT_EQ(r.buy_sell, BSAction::Sell);
  EXPECT_EQ(r.symbol, "TXO");
  EXPECT_EQ(r.market, "F");
  EXPECT_EQ(r.expired_date, "202406");
  EXPECT_EQ(r.lot, 2);
  EXPECT_EQ(r.call_put, CallPut::Call);
  EXPECT_EQ(r.exercise_price, "18500");
  EXPECT_EQ(r.second_symbol, "TXO");
  EXPECT_EQ(r.second_call_put, CallPut::Put);
  EXPECT_EQ(r.second_exercise_price, "18600");
  EXPECT_EQ(r.second_expired_date, "202407");
  EXPECT_EQ(r.second_buy_sell, BSAction::Buy);

  // From a default order, oxtp is still EstimateMargin and every optional field stays empty.
  EstimateMarginRequest bare = estimate_margin_request_from_order(FutOptWireOrder{});
  EXPECT_EQ(bare.oxtp, Oxtp::EstimateMargin);
  EXPECT_FALSE(bare.lot || bare.call_put || bare.exercise_price || bare.second_symbol ||
               bare.second_call_put || bare.second_exercise_price || bare.second_expired_date ||
               bare.second_buy_sell);
}

// -------------------------------------------------------------------- quote

constexpr const char* kQuote =
    R"({"mark":"TAIEX","symb":"2330","bord":"3","lino":0,"txun":1000,"time":"13:30:00"})";

TEST(SymbolQuoteRecord, RequiredFieldsAndOwnReaders) {
  // Only the six required keys are given. bord "3" sets istib_or_psb, lino 0 gives Common and txun
  // becomes unit.
  auto q = read_wire<SymbolQuote>(parse(kQuote));
  ASSERT_TRUE(q.ok()) << error_of(q);
  EXPECT_TRUE(q->istib_or_psb);
  EXPECT_EQ(q->market_type, MarketType::Common);
  EXPECT_EQ(q->unit, 1000);
  EXPECT_FALSE(q->status || q->reference_price || q->last_price || q->total_volume ||
               q->ask_volume || q->bid_price);

  // Setting every optional key to null reads the same as omitting them.
  Json nulls = parse(kQuote);
  for (const char* key : {"shar", "refe", "snul", "snll", "snop", "snhi", "snlo", "sndp", "snvo",
                          "sntn", "sntu", "sndv", "sndt", "sndm", "snbp", "snbv", "snap", "snav"}) {
    nulls[key] = nullptr;
  }
  EXPECT_EQ(read_wire<SymbolQuote>(nulls).value(), q.value());

  // istib_or_psb is set only for bord exactly "3": "03", " ", "" and "33" all leave it false.
  for (const char* bord : {R"("03")", R"(" ")", R"("")", R"("33")"}) {
    Json v = parse(kQuote);
    v["bord"] = parse(bord);
    EXPECT_FALSE(read_wire<SymbolQuote>(v)->istib_or_psb) << bord;
  }
  // Quote lino maps 0, 20 and 30. Every other code, including 10 and -1, is UnDefined rather than
  // UnSupported.
  const std::pair<int, MarketType> lino[] = {{0, MarketType::Common},
                                             {20, MarketType::IntradayOdd},
                                             {30, MarketType::Fixing},
                                             {10, MarketType::UnDefined},
                                             {-1, MarketType::UnDefined}};
  for (const auto& [code, type] : lino) {
    Json v = parse(kQuote);
    v["lino"] = code;
    EXPECT_EQ(read_wire<SymbolQuote>(v)->market_type, type) << code;
  }
  for (const char* key : {"mark", "symb", "bord", "lino", "txun", "time"}) {
    Json v = parse(kQuote);
    v.erase(key);
    EXPECT_EQ(error_of(read_wire<SymbolQuote>(v)), std::string("missing field `") + key + "`");
  }
  // bord must be a string; lino and txun must be i32 without a fraction; snvo and snav must be
  // whole i64 values.
  const Case errors[] = {
      {R"({"bord":3})", "invalid type: integer `3`, expected a string"},
      {R"({"lino":20.0})", "invalid type: floating point `20.0`, expected i32"},
      {R"({"txun":"1000"})", "invalid type: string \"1000\", expected i32"},
      {R"({"snvo":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"sndp":"100"})", "invalid type: string \"100\", expected f64"},
      {R"({"snav":1.5})", "invalid type: floating point `1.5`, expected i64"},
  };
  for (const Case& c : errors) {
    Json v = parse(kQuote);
    v.update(parse(c.json));
    EXPECT_EQ(error_of(read_wire<SymbolQuote>(v)), c.error) << c.json;
  }
  // An integer sndp reads as 100.0, snvo at the int64 maximum still fits, and refe becomes
  // reference_price.
  Json prices = parse(kQuote);
  prices.update(parse(R"({"sndp":100,"snvo":9223372036854775807,"refe":99.5})"));
  auto p = read_wire<SymbolQuote>(prices);
  EXPECT_EQ(p->last_price, 100.0);
  EXPECT_EQ(p->total_volume, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(p->reference_price, 99.5);

  // Eight leading values plus fifteen nulls make 23, one short. The 24th value becomes ask_volume,
  // and a 25th is too many.
  Json array = Json::array({"TAIEX", "2330", "3", 20, nullptr, nullptr, 1, "t"});
  for (int i = 0; i < 15; ++i) array.push_back(nullptr);
  EXPECT_EQ(error_of(read_wire<SymbolQuote>(array)),
            "invalid length 23, expected struct SymbolQuote with 24 elements");
  array.push_back(5);
  EXPECT_EQ(read_wire<SymbolQuote>(array)->ask_volume, 5);
  array.push_back(nullptr);
  EXPECT_EQ(error_of(read_wire<SymbolQuote>(array)),
            "invalid length 25, expected fewer elements in array");
}

// ------------------------------------------------------ conditional orders

constexpr const char* kReply = R"({"replyCode":"0","advisory":"成功"})";

TEST(ConditionReplies, ConditionResultAlternativeKeys) {
  // The order object here comes under SmartOrderDTResponse. Unknown keys at each level are
  // ignored.
  auto r = read_wire<ConditionResult>(parse(
      R"({"SmartOrderDTResponse":{"GUID":"g-1","x":1},"reply":{"replyCode":"0","advisory":"ok","y":2},"z":[]})"));
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r->order.guid, "g-1");
  EXPECT_EQ(r->reply, (Reply{"0", "ok"}));
  // The three other key names also read, and a missing or null GUID leaves guid empty.
  for (const char* key : {"SmartOrderResponse", "SmartOrder2Response", "SmartOrderAPIResponse"}) {
    for (const char* order : {"{}", R"({"GUID":null})"}) {
      Json v = Json::object();
      v[key] = parse(order);
      v["reply"] = parse(kReply);
      auto read = read_wire<ConditionResult>(v);
      ASSERT_TRUE(read.ok()) << key;
      EXPECT_FALSE(read->order.guid.has_value());
    }
  }
  // All four key names count as one field, reported as SmartOrderResponse. Two of them together
  // are a duplicate, even when the second value is not an object, and none at all is a missing
  // field. The array form is [order, reply].
  expect_cases<ConditionResult>({
      {R"({"SmartOrderResponse":{},"SmartOrderAPIResponse":{},"reply":{"replyCode":"0","advisory":""}})",
       "duplicate field `SmartOrderResponse`"},
      {R"({"SmartOrder2Response":{},"SmartOrderDTResponse":5})", "duplicate field `SmartOrderResponse`"},
      {R"({"reply":{"replyCode":"0","advisory":""}})", "missing field `SmartOrderResponse`"},
      {R"({"SmartOrderResponse":{}})", "missing field `reply`"},
      {R"({"SmartOrderResponse":null,"reply":{"replyCode":"0","advisory":""}})",
       "invalid type: null, expected struct ConditionOrderResult"},
      {R"({"SmartOrderResponse":{"GUID":1},"reply":{"replyCode":"0","advisory":""}})",
       "invalid type: integer `1`, expected a string"},
      {R"([{"GUID":"g"},["0","ok"]])", "<read>"},
      {R"([{"GUID":"g"}])", "invalid length 1, expected struct ConditionResult with 2 elements"},
      {R"([{},["0","ok"],1])", "invalid length 3, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct ConditionResult"},
  });
  EXPECT_EQ(read_wire<ConditionResult>(parse(R"([{"GUID":"g"},["0","ok"]])"))->order.guid, "g");
}

TEST(ConditionReplies, ReplyCancelAndDetailResult) {
  // Both Reply fields are required strings, so an integer replyCode is rejected. The array form
  // needs two values.
  expect_cases<Reply>({
      {kReply, "<read>"},
      {R"({"replyCode":"0"})", "missing field `advisory`"},
      {R"({"replyCode":0,"advisory":"a"})", "invalid type: integer `0`, expected a string"},
      {R"(["0"])", "invalid length 1, expected struct Reply with 2 elements"},
  });
  // CancelResult has the single field reply, and extra keys are ignored.
  expect_cases<CancelResult>({
      {R"({"reply":{"replyCode":"0","advisory":"a"},"other":null})", "<read>"},
      {"[]", "invalid length 0, expected struct CancelResult with 1 element"},
      {"null", "invalid type: null, expected struct CancelResult"},
      {"{}", "missing field `reply`"},
  });
  // The array form holds one value, and null is accepted for it.
  expect_cases<ConditionOrderResult>({
      {"[]", "invalid length 0, expected struct ConditionOrderResult with 1 element"},
      {"[null]", "<read>"},
  });
  // responses is optional and may be null, reply is required, and the array form has two values.
  expect_cases<ConditionDetailResult>({
      {R"({"reply":{"replyCode":"0","advisory":"a"}})", "<read>"},
      {R"({"responses":null,"reply":{"replyCode":"0","advisory":"a"}})", "<read>"},
      {R"({"responses":[]})", "missing field `reply`"},
      {R"({"responses":{},"reply":{"replyCode":"0","advisory":"a"}})",
       "invalid type: map, expected a sequence"},
      {R"([null])", "invalid length 1, expected struct ConditionDetailResult with 2 elements"},
      {"null", "invalid type: null, expected struct ConditionDetailResult"},
  });
  // reply also reads in array form, and responses is then absent.
  EXPECT_FALSE(read_wire<ConditionDetailResult>(parse(R"({"reply":["0","a"]})"))->responses);
}

Json condition_detail() {
  // A complete detail record with an empty detailRecords list and one parentChildRecords entry
  // whose guid is null.
  return parse(R"({"guid":"g","batchNo":"b","sOrderLevel":"1","statusTime":"t",
      "ticketID":"2330","amount":"100","childBatchNo":"c","acno":"a","contentConvert":"cc",
      "notifyConvert":"n","buySellConvert":"bs","productConvert":"p","priceConvert":"pr",
      "stockNosConvert":"s","matchNosConvert":"m","subscribeTime":"st","stDate":"sd",
      "statusCodeConvert":"sc","detailRecordsCount":"5","detailRecords":[],
      "parentChildRecordsCount":"0","parentChildRecords":[
        {"acno":"a","contentConvert":"cc","notifyConvert":"n","buySellConvert":"bs",
         "productConvert":"p","priceConvert":"pr","stockNosConvert":"s","matchNosConvert":"m",
         "stDate":"sd","statusCodeConvert":"sc","statusErrorConvert":"e","guid":null}]})");
}

TEST(ConditionReplies, ConditionDetails) {
  // parentChildRecords is read into tpsl_record, and detailRecordsCount stays text.
  // condition_type, parent_guid and error_message are absent when their keys are missing.
  auto d = read_wire<ConditionDetail>(condition_detail());
  ASSERT_TRUE(d.ok()) << error_of(d);
  EXPECT_EQ(d->detail_records_count, "5");
  EXPECT_TRUE(d->detail_records.empty());
  ASSERT_EQ(d->tpsl_record.size(), 1u);
  EXPECT_FALSE(d->tpsl_record[0].guid.has_value());
  EXPECT_FALSE(d->condition_type || d->parent_guid || d->error_message);

  // orderkindNoName, parentGUID and statusErrorConvert may be null. amount must be a string, and
  // detailRecords must be a sequence of complete twelve-field records. An uppercase "GUID" is just
  // an unknown extra key.
  const Case edits[] = {
      {R"({"orderkindNoName":null,"parentGUID":null,"statusErrorConvert":null})", "<read>"},
      {R"({"amount":100})", "invalid type: integer `100`, expected a string"},
      {R"({"detailRecords":null})", "invalid type: null, expected a sequence"},
      {R"({"detailRecords":[5]})", "invalid type: integer `5`, expected struct ParentChildRecord"},
      {R"({"detailRecords":[{"acno":"a"}]})", "missing field `contentConvert`"},
      {R"({"detailRecords":[["g"]]})",
       "invalid length 1, expected struct ParentChildRecord with 12 elements"},
      {R"({"GUID":"x"})", "<read>"},
  };
  for (const Case& c : edits) {
    Json v = condition_detail();
    v.update(parse(c.json));
    EXPECT_EQ(error_of(read_wire<ConditionDetail>(v)), c.error) << c.json;
  }
  // Removing guid or parentChildRecords names that key.
  for (const auto& [removed, error] :
       {std::pair{"guid", "missing field `guid`"},
        std::pair{"parentChildRecords", "missing field `parentChildRecords`"}}) {
    Json v = condition_detail();
    v.erase(removed);
    EXPECT_EQ(error_of(read_wire<ConditionDetail>(v)), error);
  }
  Json two = condition_detail();
  two.erase("batchNo");
  two.erase("acno");
  // With both batchNo and acno missing, only batchNo is named.
  EXPECT_EQ(error_of(read_wire<ConditionDetail>(two)), "missing field `batchNo`");
  Json child = condition_detail();
  child["parentChildRecords"][0].erase("statusErrorConvert");
  // A key missing in a nested record fails the whole detail with that record's error text.
  EXPECT_EQ(error_of(read_wire<ConditionDetail>(child)), "missing field `statusErrorConvert`");

  Json positional = Json::array();
  for (int i = 0; i < 24; ++i) positional.push_back("x");
  positional[22] = Json::array();  // detailRecords
  EXPECT_EQ(error_of(read_wire<ConditionDetail>(positional)),
            "invalid length 24, expected struct ConditionDetail with 25 elements");

  // One bad response fails the whole result. Once it is removed, the list reads with a single
  // entry.
  Json result = Json::object();
  result["reply"] = parse(kReply);
  result["responses"] = Json::array({condition_detail(), condition_detail()});
  result["responses"][1].erase("acno");
  EXPECT_EQ(error_of(read_wire<ConditionDetailResult>(result)), "missing field `acno`");
  result["responses"].erase(1);
  auto ok = read_wire<ConditionDetailResult>(result);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->responses->size(), 1u);
}

}  // namespace
