// The readers of the stock account query replies: inventories, bank balance,
// unrealized and realized gains and losses, maintenance, settlements and the
// information date, each driven through one table of reply shapes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zelan/models/balance_records.h"
#include "zelan/models/inventory_records.h"
#include "zelan/models/maintenance_records.h"
#include "zelan/models/realized_records.h"
#include "zelan/models/settlement_records.h"

namespace {

using namespace zelan;  // NOLINT

// Parses the reply text for a table row. A text that fails to parse is reported as a non-fatal
// failure naming it, and an empty Json is passed on so the reader under test still runs and its
// outcome is still compared.
Json parse(const std::string& text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : Json();
}

// "ok" or the failure's display text, prefixed by the SdkError kind's
// index when the failure is an SdkError ("#4 ..." for ResponseParseError).
template <class T>
std::string outcome(const Result<T>& r) {
  if (r.ok()) return "ok";
  // The `template` keyword is required because `error()` depends on T, which makes `get<SdkError>`
  // a dependent member template. A null pointer means the failure is some other error type, and
  // that type is shown without a prefix.
  if (const SdkError* e = r.error().template get<SdkError>()) {
    return fmt::format("#{} {}", static_cast<int>(e->kind), e->display());
  }
  return r.error().display();
}

// Builds the full expected outcome of a kind-4 parse failure, with the reason wrapped in the fixed
// message. For example, parse_failure("missing field `ptid`") is what a reply whose second element
// lacks ptid must produce.
std::string parse_failure(const std::string& reason) {
  return fmt::format("#4 回傳格式解析失敗: 原因 {} 請洽所屬營業員", reason);
}
// Carries its #2 kind prefix, so it matches only SdkError failures. The bank balance rows compare
// the same text without a prefix.
const std::string kEmptyTarget = "#2 查無資料";

// One row of a reply table. The reader's outcome must equal `outcome`, and `count` is compared
// only when the read succeeds, so failing rows leave it at 0.
struct Shape {
  const char* name;
  std::string reply;
  std::string outcome;    // "ok" or the failure
  std::size_t count = 0;  // records when ok
};

// ------------------------------------------------------------ inventories

std::string inventory_element(const std::string& changes = "") {
  // Holds every member of one inventory element, with the object left open so that `changes`,
  // which must start with a comma, lands before the closing brace. A repeated key follows the
  // original: appending ,"fsda":1.0 gives a text holding both 1000 and 1.0 for fsda.
  std::string text = R"({"date":"20261213","ptid":"0012345","comp":6460,"symb":"2330","fsno":0,)"
                     R"("fsda":1000,"fsdo":2000,"fsdr":3000,"fsdm":4000,"fsdz":5000,"fsca":6000,)"
                     R"("fsco":7000,"fscr":8000,"fscm":9000,"fsde":5,"fsdb":6,"fsdv":7,"fsdn":8,)"
                     R"("fsdw":9,"fsce":10,"fscb":11,"fscv":12,"fscn":13)";
  return text + changes + "}";
}

// `element` without its member `key` (a text or number value).
std::string without(const std::string& key, std::string element) {
  // Only the first `"key":` is found. The value is taken to end at the next comma or closing
  // brace, which holds for the numbers and quote-free texts used here.
  const std::size_t at = element.find("\"" + key + "\":");
  if (at == std::string::npos) return element;
  const std::size_t end = element.find_first_of(",}", at);
  // Erases from the key up to that end, plus the comma when there is one. Removing symb from
  // ,"symb":"2330","fsno":0, drops "symb":"2330", and leaves the neighbouring members joined.
  return element.erase(at, end + (element[end] == ',' ? 1 : 0) - at);
}

// Places the list at XBFTXACC.XBBACCFSS.XBBACCFSS, next to an empty TAStatus member.
std::string inventory_reply(const std::string& list) {
  return R"({"TAStatus":{},"XBFTXACC":{"XBBACCFSS":{"XBBACCFSS":)" + list + "}}}";
}

TEST(AccountingReaders, InventoryReplyShapes) {
  const std::string good = inventory_element();
  // Absent or null levels above the list read as an empty result. A wrong type at any level, or
  // one bad element after a good one, fails the whole reply with a parse failure.
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", "ok", 0},
      {"null XBFTXACC", R"({"XBFTXACC":null})", "ok", 0},
      {"no XBBACCFSS", R"({"XBFTXACC":{}})", "ok", 0},
      {"no inner XBBACCFSS", R"({"XBFTXACC":{"XBBACCFSS":{}}})", "ok", 0},
      {"empty list", inventory_reply("[]"), "ok", 0},
      {"two", inventory_reply("[" + good + "," + good + "]"), "ok", 2},
      {"list an object", inventory_reply("{}"),
       parse_failure("invalid type: map, expected a sequence")},
      {"reply a text", R"("XBFTXACC")",
       parse_failure("invalid type: string \"XBFTXACC\", expected struct InventoryResponse")},
      {"element an array", inventory_reply("[[]]"),
       parse_failure("invalid type: sequence, expected struct InventoryInner")},
      {"second fails", inventory_reply("[" + good + R"(,{"date":"x"}])"),
       parse_failure("missing field `ptid`")},
      {"comp a string", inventory_reply("[" + inventory_element(R"(,"comp":"6460")") + "]"),
       parse_failure("invalid type: string \"6460\", expected f64")},
      {"fsda fraction", inventory_reply("[" + inventory_element(R"(,"fsda":1.0)") + "]"),
       parse_failure("invalid type: floating point `1.0`, expected i32")},
      {"fsda null", inventory_reply("[" + inventory_element(R"(,"fsda":null)") + "]"),
       parse_failure("invalid type: null, expected i32")},
      {"fsda too big", inventory_reply("[" + inventory_element(R"(,"fsda":2147483648)") + "]"),
       parse_failure("invalid value: integer `2147483648`, expected i32")},
      {"no date, no fsda", inventory_reply(R"([{"ptid":"1","comp":1,"symb":"1","fsno":0}])"),
       parse_failure("missing field `date`")},
      // The own keys are all looked at before any quantity, then the
      // round-lot block before the odd-lot one, whatever the members' order.
      {"no symb, fsda a fraction",
       inventory_reply("[" + without("symb", inventory_element(R"(,"fsda":1.0)")) + "]"),
       parse_failure("missing field `symb`")},
      {"no ptid, fsca null", inventory_reply("[" + without("ptid", inventory_element(R"(,"fsca":null)")) + "]"),
       parse_failure("missing field `ptid`")},
      {"no fsno, fscb too big",
       inventory_reply("[" + without("fsno", inventory_element(R"(,"fscb":2147483648)")) + "]"),
       parse_failure("missing field `fsno`")},
      {"no fsda, fscb a fraction",
       inventory_reply("[" + without("fsda", inventory_element(R"(,"fscb":1.0)")) + "]"),
       parse_failure("missing field `fsda`")},
      {"fscm a fraction, fscb null",
       inventory_reply("[" + inventory_element(R"(,"fscm":1.5,"fscb":null)") + "]"),
       parse_failure("invalid type: floating point `1.5`, expected i32")},
  };
  for (const Shape& s : shapes) {
    // Patching a key of the element object: later keys win in the parser.
    auto result = stock_inventories_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(result), s.outcome) << s.name;
    if (result.ok()) {
      EXPECT_EQ(result.value().size(), s.count) << s.name;
    }
  }
}

// In these cases fsno decides order_type: 0 gives Stock, 3 Margin, 5 UnSupported and 99 UnDefined.
// Of these, only fsno 0 keeps its odd-lot quantities; the others read as a default
// InventoryQuantities.
TEST(AccountingReaders, InventoryOddLotsOnlyForCashPositions) {
  // The nine values 5 to 13 are the element's fsde, fsdb, fsdv, fsdn, fsdw, fsce, fscb, fscv and
  // fscn, in that order.
  const InventoryQuantities odd{5, 6, 7, 8, 9, 10, 11, 12, 13};
  struct Case {
    int fsno;
    OrderType type;
    bool keeps_odd;
  };
  for (const Case c :
       {Case{0, OrderType::Stock, true}, Case{3, OrderType::Margin, false},
        Case{99, OrderType::UnDefined, false}, Case{5, OrderType::UnSupported, false}}) {
    // The appended fsno and fsda replace the element's own. Setting fsda to -5 shows that a
    // negative quantity is read as it stands into lastday_qty.
    auto read = stock_inventory_from_value(
        parse(inventory_element(R"(,"fsno":)" + std::to_string(c.fsno) + R"(,"fsda":-5)")));
    ASSERT_TRUE(read.ok()) << c.fsno;
    const StockInventory& inv = read.value();
    EXPECT_EQ(inv.order_type, c.type);
    // comp arrives as the number 6460 and is stored as the text "6460".
    EXPECT_EQ(inv.branch_no, "6460");
    EXPECT_EQ(inv.lastday_qty, -5);
    // 9000 is the element's fscm value, and it is the same for every fsno case.
    EXPECT_EQ(inv.sell_value, 9000);
    EXPECT_EQ(inv.odd, c.keeps_odd ? odd : InventoryQuantities{}) << c.fsno;
  }
  // Odd-lot keys must be present even when they are then zeroed.
  auto missing =
      stock_inventory_from_value(parse(R"({"date":"d","ptid":"p","comp":1,"symb":"s",)"
                                       R"("fsno":3,"fsda":1,"fsdo":1,"fsdr":1,"fsdm":1,)"
                                       R"("fsdz":1,"fsca":1,"fsco":1,"fscr":1,"fscm":1})"));
  // error_text gives the bare reason without the kind prefix. With fsno 3 the odd-lot members are
  // still required, and fsde is the first one reported missing.
  EXPECT_EQ(wire::error_text(missing.error()), "missing field `fsde`");
}

// ------------------------------------------------------------ bank balance

std::string bank_reply(const std::string& list) {
  // Places the list at XBBASLDRS.XBBASLDRS[0].XBBASLDRS.XBBASLDRS, where the inner object is the
  // only element of an array.
  return R"({"XBBASLDRS":{"XBBASLDRS":[{"XBBASLDRS":{"XBBASLDRS":)" + list + "}}]}}";
}

// Only elements whose curr is exactly the text "TWD" count; lowercase, padded, numeric, non-object
// and USD entries are skipped, and with none left the reply fails as not supported. Every TWD
// element is still read, so a bad second one fails the reply even though the first would be
// returned.
TEST(AccountingReaders, BankBalanceReplyShapes) {
  const std::string usd = R"({"comp":6460,"sett":"0012345","curr":"USD","dbor":1,"dbpr":1})";
  const std::string twd =
      R"({"comp":6460,"sett":"0012345","curr":"TWD","dbor":150000,"dbpr":120000})";
  const std::string twd2 = R"({"comp":6460,"sett":"0012345","curr":"TWD","dbor":2,"dbpr":2})";
  // The full text with its #21 prefix. The table compares substr(4), which drops the four bytes
  // "#21 ", because these failures come back without a kind prefix.
  const std::string not_supported =
      "#21 此帳戶之交割銀行不在銀行餘額查詢支援範圍，目前支援範圍請參閱官方文件或洽營業員";
  const Shape shapes[] = {
      {"USD then TWD", bank_reply("[" + usd + "," + twd + "]"), "ok"},
      {"two TWD, first wins", bank_reply("[" + twd + "," + twd2 + "]"), "ok"},
      {"no path", R"({"TAStatus":{}})", "查無資料"},
      {"object in place of the list", bank_reply("{}"), "查無資料"},
      {"empty list", bank_reply("[]"), not_supported.substr(4)},
      {"other currencies and kinds",
       bank_reply(R"([{"curr":"twd"},{"curr":"TWD "},{"curr":1},"TWD",)" + usd + "]"),
       not_supported.substr(4)},
      {"second TWD lacks dbor",
       bank_reply("[" + twd + R"(,{"comp":1,"sett":"1","curr":"TWD","dbpr":1}])"),
       "missing field `dbor`"},
      {"comp a string",
       bank_reply(R"([{"comp":"6460","sett":"1","curr":"TWD","dbor":1,"dbpr":1}])"),
       "invalid type: string \"6460\", expected f64"},
  };
  for (const Shape& s : shapes) {
    auto result = bank_balance_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(result), s.outcome) << s.name;
  }
  // With USD, TWD and a second TWD, the first TWD element gives the result: dbor 150000, dbpr
  // 120000 and comp as "6460".
  auto first = bank_balance_from_reply(parse(bank_reply("[" + usd + "," + twd + "," + twd2 + "]")));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), (BankBalance{"6460", "0012345", "TWD", 150000, 120000}));
}

// ------------------------------------------------------------ unrealized

std::string unrealized_element(const std::string& changes = "") {
  // Unlike inventory_element, this closes the object itself after `changes`, so an appended key
  // again follows and overrides the original member.
  return std::string(R"({"date":"20261213","sett":"0012345","comp":6460,"symb":"2330","losh":1,)"
                     R"("astr":0,"aspr":35.25,"asvs":2000,"assh":1000,"jodo30060":1200,)"
                     R"("joco30060":0)") +
         changes + "}";
}

std::string unrealized_reply(const std::string& list) {
  // Places the list at XBBASLDRS.XBBASLDRS[0].XBBASSETS.XBBASSETS.
  return R"({"XBBASLDRS":{"XBBASLDRS":[{"XBBASSETS":{"XBBASSETS":)" + list + "}}]}}";
}

// Missing, null or empty outer levels give zero records. A top-level array of two fails with a
// length message and no kind prefix, while type errors inside the list are kind-4 parse failures.
// asvs must be a whole i64, and jodo30060 must be a non-null i32.
TEST(AccountingReaders, UnrealizedReplyShapes) {
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", "ok", 0},
      {"null", R"({"XBBASLDRS":null})", "ok", 0},
      {"empty outer list", R"({"XBBASLDRS":{"XBBASLDRS":[]}})", "ok", 0},
      {"one", unrealized_reply("[" + unrealized_element() + "]"), "ok", 1},
      {"reply an array of two", "[1,2]", "invalid length 2, expected fewer elements in array"},
      {"list an object", unrealized_reply("{}"),
       parse_failure("invalid type: map, expected a sequence")},
      {"asvs fraction", unrealized_reply("[" + unrealized_element(R"(,"asvs":1.5)") + "]"),
       parse_failure("invalid type: floating point `1.5`, expected i64")},
      {"profit null", unrealized_reply("[" + unrealized_element(R"(,"jodo30060":null)") + "]"),
       parse_failure("invalid type: null, expected i32")},
      {"no date, no sett", unrealized_reply(R"([{"comp":1}])"),
       parse_failure("missing field `date`")},
  };
  for (const Shape& s : shapes) {
    auto result = unrealized_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(result), s.outcome) << s.name;
    if (result.ok()) {
      EXPECT_EQ(result.value().size(), s.count) << s.name;
    }
  }
  // losh 2 reads as BSAction::Sell and astr 5 as OrderType::UnSupported. jodo30060 -1200 becomes
  // the negative profit and joco30060 0 the loss, while aspr 35.25, asvs 2000 and assh 1000 carry
  // over in that order.
  auto read = unrealized_from_reply(parse(
      unrealized_reply("[" + unrealized_element(R"(,"losh":2,"astr":5,"jodo30060":-1200)") + "]")));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value()[0], (Unrealized{"20261213", "0012345", "6460", "2330", BSAction::Sell,
                                         OrderType::UnSupported, 35.25, 2000, 1000, -1200, 0}));
}

// ------------------------------------------------------------ maintenance

TEST(AccountingReaders, MaintenanceReplyShapes) {
  // The kind-19 failure expected when scvd or ptid is not a text, or when comp is not a whole
  // number.
  const std::string fmt_error = "#19 Maintenance Data Format Error";
  const std::string detail = R"({"symb":"2330","cixx":"A0001","txtr":3})";
  // A missing or null XPXFIAST gives kEmptyTarget, and a bare text reply gives "Empty response".
  // Summary keys are all-or-nothing: with none present the summary is zero, while dbor, cror and
  // crpr without scrn fail. Details are read before the summary, so a bad detail is reported even
  // when the summary is also incomplete.
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", kEmptyTarget},
      {"null part", R"({"XPXFIAST":null})", kEmptyTarget},
      {"reply a text", R"("x")", "Empty response"},
      {"no summary keys: zero summary", R"({"XPXFIAST":{"scvd":"20261213"}})", "ok"},
      {"summary", R"({"XPXFIAST":{"dbor":100,"cror":20,"crpr":5,"scrn":1.5}})", "ok"},
      {"summary without scrn", R"({"XPXFIAST":{"dbor":100,"cror":20,"crpr":5}})",
       parse_failure("missing field `scrn`")},
      {"summary dbba a fraction",
       R"({"XPXFIAST":{"dbor":1,"cror":2,"crpr":3,"scrn":1,"dbba":1.5}})",
       parse_failure("invalid type: floating point `1.5`, expected i64")},
      {"part a text", R"({"XPXFIAST":"x"})",
       parse_failure("invalid type: string \"x\", expected struct MaintenanceSummary")},
      {"scvd a number", R"({"XPXFIAST":{"scvd":20261213}})", fmt_error},
      {"ptid a number", R"({"XPXFIAST":{"ptid":1}})", fmt_error},
      {"comp a fraction", R"({"XPXFIAST":{"comp":1.5}})", fmt_error},
      {"comp a string", R"({"XPXFIAST":{"comp":"6460"}})", fmt_error},
      {"details an object", R"({"XPXFIAST":{"XPXFSINSS":{"XPXFSINSS":{}}}})",
       parse_failure("invalid type: map, expected a sequence")},
      {"detail without txtr",
       R"({"XPXFIAST":{"XPXFSINSS":{"XPXFSINSS":[{"symb":"1","cixx":"2"}]}}})",
       parse_failure("missing field `txtr`")},
      {"detail txtr a string",
       R"({"XPXFIAST":{"XPXFSINSS":{"XPXFSINSS":[{"symb":"1","cixx":"2","txtr":"3"}]}}})",
       parse_failure("invalid type: string \"3\", expected i64")},
      {"details fail before a bad summary",
       R"({"XPXFIAST":{"dbor":1,"XPXFSINSS":{"XPXFSINSS":[{"symb":"1"}]}}})",
       parse_failure("missing field `cixx`")},
      {"details", R"({"XPXFIAST":{"XPXFSINSS":{"XPXFSINSS":[)" + detail + "," + detail + "]}}}",
       "ok"},
  };
  for (const Shape& s : shapes) {
    // The account, branch and date passed here are used when the reply lacks ptid, comp or scvd.
    EXPECT_EQ(outcome(maintenance_from_reply(parse(s.reply), "0012345", "6460", "20261213")),
              s.outcome)
        << s.name;
  }
}

TEST(AccountingReaders, MaintenanceFallbacksAndValues) {
  auto fallback =
      maintenance_from_reply(parse(R"({"XPXFIAST":{"dbor":100,"cror":20,"crpr":5,"scrn":1.5}})"),
                             "0012345", "6460", "20261213");
  ASSERT_TRUE(fallback.ok());
  // With no scvd, ptid or comp, the fallbacks fill the result in the order date, branch, account.
  // The summary keeps dbor 100, cror 20, crpr 5 and scrn 1.5, two optional members stay empty, and
  // there are no details.
  EXPECT_EQ(fallback.value(),
            (MaintenanceResult{"20261213",
                               "6460",
                               "0012345",
                               MaintenanceSummary{100, 20, std::nullopt, std::nullopt, 5, 1.5},
                               {}}));

  // Values in the reply win over the fallbacks: scvd 20261212, ptid 999, and comp -12, which
  // becomes the text "-12".
  auto given = maintenance_from_reply(
      parse(
          R"({"XPXFIAST":{"scvd":"20261212","ptid":"999","comp":-12,"XPXFSINSS":{"XPXFSINSS":[)"
          R"({"symb":"2330","cixx":"A1","txtr":null,"dbba":1.5},{"symb":"2317","cixx":"A2","txtr":13},)"
          R"({"symb":"2454","cixx":"A3","txtr":7,"txsh":2000,"m2tp":166.5}]}}})"),
      "0012345", "6460", "20261213");
  ASSERT_TRUE(given.ok());
  const MaintenanceResult& m = given.value();
  EXPECT_EQ(m.date, "20261212");
  EXPECT_EQ(m.account, "999");
  EXPECT_EQ(m.branch_no, "-12");
  // No summary key is present, so the summary is the default one.
  EXPECT_EQ(m.maintenance_summary, MaintenanceSummary{});
  ASSERT_EQ(m.maintenance_detail.size(), 3u);
  // txtr null leaves order_type empty, 13 gives UnSupported and 7 gives UnDefined. dbba, txsh and
  // m2tp fill collateral, quantity and maintenance_ratio.
  EXPECT_EQ(m.maintenance_detail[0].order_type, std::nullopt);
  EXPECT_EQ(m.maintenance_detail[0].collateral, 1.5);
  EXPECT_EQ(m.maintenance_detail[1].order_type, OrderType::UnSupported);
  EXPECT_EQ(m.maintenance_detail[2].order_type, OrderType::UnDefined);
  EXPECT_EQ(m.maintenance_detail[2].quantity, 2000);
  EXPECT_EQ(m.maintenance_detail[2].maintenance_ratio, 166.5);
}

// ------------------------------------------------------------ settlements

std::string settlement_reply(const std::string& inner) {
  // ptid and comp sit beside the day list inside XBBOPACCS, and all three must be present for the
  // reply to count.
  return R"({"XBBOPACCS":{"ptid":"0012345","comp":6460,"XBBOPACCS":)" + inner + "}}";
}

// Missing any of ptid, comp or the day list, or a null XBBOPACCS, gives kEmptyTarget. Wrong types
// give parse failures, except a top-level number, which fails without a kind prefix. Each day
// needs a date, while its XBBOPLDRS values may be null, absent, empty or without their list.
TEST(AccountingReaders, SettlementReplyShapes) {
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", kEmptyTarget},
      {"null", R"({"XBBOPACCS":null})", kEmptyTarget},
      {"no ptid", R"({"XBBOPACCS":{"comp":1,"XBBOPACCS":[]}})", kEmptyTarget},
      {"no comp", R"({"XBBOPACCS":{"ptid":"1","XBBOPACCS":[]}})", kEmptyTarget},
      {"no list", R"({"XBBOPACCS":{"ptid":"1","comp":1}})", kEmptyTarget},
      {"reply a number", "5", "invalid type: integer `5`, expected struct SettlementResponse"},
      {"ptid a number", R"({"XBBOPACCS":{"ptid":1,"comp":1,"XBBOPACCS":[]}})",
       parse_failure("invalid type: integer `1`, expected a string")},
      {"comp a fraction", R"({"XBBOPACCS":{"ptid":"1","comp":1.5,"XBBOPACCS":[]}})",
       parse_failure("invalid type: floating point `1.5`, expected i64")},
      {"list an object", settlement_reply("{}"),
       parse_failure("invalid type: map, expected a sequence")},
      {"empty list", settlement_reply("[]"), "ok", 0},
      {"a day without date", settlement_reply(R"([{"date":"20261213"},{}])"),
       parse_failure("missing field `date`")},
      {"values unreadable",
       settlement_reply(
           R"([{"date":"20261213","XBBOPLDRS":{"XBBOPLDRS":[{"setd":"1","cror1":1.5}]}}])"),
       parse_failure("invalid type: floating point `1.5`, expected i64")},
      {"values a text", settlement_reply(R"([{"date":"20261213","XBBOPLDRS":"x"}])"),
       parse_failure("invalid type: string \"x\", expected struct Wrapper")},
      {"values null, absent, empty or without list",
       settlement_reply(R"([{"date":"1","XBBOPLDRS":null},{"date":"2"},)"
                        R"({"date":"3","XBBOPLDRS":{"XBBOPLDRS":[]}},{"date":"4","XBBOPLDRS":{}},)"
                        R"({"date":"5","XBBOPLDRS":{"XBBOPLDRS":null}},["6"]])"),
       "ok", 6},
  };
  for (const Shape& s : shapes) {
    auto result = settlements_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(result), s.outcome) << s.name;
    if (result.ok()) {
      EXPECT_EQ(result.value().details.size(), s.count) << s.name;
      // None of these rows carries readable values, so each detail must equal a default detail
      // with only its date copied in. The last row shows that even an array element is taken as a
      // sixth day.
      for (const SettlementDetail& d : result.value().details) {
        SettlementDetail date_only;
        date_only.date = d.date;
        EXPECT_EQ(d, date_only) << s.name << " " << d.date;
      }
    }
  }
  auto account =
      settlements_from_reply(parse(R"({"XBBOPACCS":{"ptid":"7","comp":-3,"XBBOPACCS":[]}})"));
  ASSERT_TRUE(account.ok());
  // comp -3 fills the first member as "-3", and ptid fills the second as "7".
  EXPECT_EQ(account.value().account, (SettlementAccount{"-3", "7"}));
}

// ------------------------------------------------------------ realized

std::string realized_element(const std::string& changes = "") {
  // XBBOPAST holds one amount entry with jodo10060 1200 and a null joco10060. As in the unrealized
  // element, `changes` land before the closing brace and replace earlier keys.
  return std::string(
             R"({"date":"20261213","comp":6460,"sett":"0012345","symb":"2330","losh":1,)"
             R"("opsh":1000,"oppr":35,"astr":10,"XBBOPAST":[{"jodo10060":1200,"joco10060":null}])") +
         changes + "}";
}

std::string realized_reply(const std::string& list) {
  // Places the list at XBBOPACCS.XBBOPACCS[0].XBBOPRNSS.XBBOPRNSS.
  return R"({"XBBOPACCS":{"XBBOPACCS":[{"XBBOPRNSS":{"XBBOPRNSS":)" + list + "}}]}}";
}

TEST(AccountingReaders, RealizedReplyShapes) {
  // XBBOPAST is required and must be a list, and each of its entries is type-checked, so a
  // fraction in the second entry fails the reply. opsh must fit an i32, and 2500000000 is above
  // that limit.
  const Shape shapes[] = {
      {"status only", R"({"TAStatus":{}})", "ok", 0},
      {"null", R"({"XBBOPACCS":null})", "ok", 0},
      {"nothing at the pointer", R"({"XBBOPACCS":{"XBBOPACCS":[]}})", "ok", 0},
      {"reply a text", R"("x")", "invalid type: string \"x\", expected struct RealizedResponse"},
      {"list an object", realized_reply("{}"),
       parse_failure("invalid type: map, expected a sequence")},
      {"one", realized_reply("[" + realized_element() + "]"), "ok", 1},
      {"no XBBOPAST",
       realized_reply(R"([{"date":"1","comp":1,"sett":"1","symb":"1","losh":1,)"
                      R"("opsh":1,"oppr":1,"astr":0}])"),
       parse_failure("missing field `XBBOPAST`")},
      {"XBBOPAST not a list", realized_reply("[" + realized_element(R"(,"XBBOPAST":{})") + "]"),
       parse_failure("invalid type: map, expected a sequence")},
      {"bad second amount entry",
       realized_reply("[" + realized_element(R"(,"XBBOPAST":[{},{"jodo10060":1.5}])") + "]"),
       parse_failure("invalid type: floating point `1.5`, expected i32")},
      {"opsh too big", realized_reply("[" + realized_element(R"(,"opsh":2500000000)") + "]"),
       parse_failure("invalid value: integer `2500000000`, expected i32")},
      {"oppr a string", realized_reply("[" + realized_element(R"(,"oppr":"35")") + "]"),
       parse_failure("invalid type: string \"35\", expected f64")},
  };
  for (const Shape& s : shapes) {
    auto result = realized_records_from_reply(parse(s.reply));
    EXPECT_EQ(outcome(result), s.outcome) << s.name;
    if (result.ok()) {
      EXPECT_EQ(result.value().size(), s.count) << s.name;
    }
  }
  struct Amounts {
    const char* xbbopast;
    std::int32_t profit;
    std::int32_t loss;
  };
  // Only the first XBBOPAST entry is used: [{joco10060 7},{jodo10060 9}] gives profit 0 and loss
  // 7, and the 9 is ignored. A null amount, an empty entry and an empty list all read as 0.
  for (const Amounts a :
       {Amounts{R"([{"jodo10060":1200,"joco10060":null}])", 1200, 0}, Amounts{"[{}]", 0, 0},
        Amounts{"[]", 0, 0}, Amounts{R"([{"joco10060":7},{"jodo10060":9}])", 0, 7}}) {
    auto read = realized_record_from_value(
        parse(realized_element(std::string(R"(,"losh":11,"XBBOPAST":)") + a.xbbopast)));
    ASSERT_TRUE(read.ok()) << a.xbbopast;
    EXPECT_EQ(read.value(),
              (RealizedRecord{"20261213", "6460", "0012345", "2330", BSAction::UnSupported, 1000,
                              35.0, OrderType::DayTrade, a.profit, a.loss}));
  }
}

}  // namespace
