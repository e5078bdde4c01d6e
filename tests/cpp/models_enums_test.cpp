/*
 * Checks the registered enumeration table and its conversions: registration and variant order,
 * exact name lookups and their error text, request codes written as text, reply codes sorted into
 * known, unsupported and undefined, a few code helpers, and fmt output. The join helpers flatten
 * an EnumInfo's variants into one line, so each enumeration is compared against a single expected
 * string. The typed functions are checked against the rows that enums::all and enums::find expose.
 */
#include "zelan/models/enums.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace zelan {
namespace {

// The rows of an enumeration rendered one by one and joined.
template <class Render>
std::string join_rows(const enums::EnumInfo& info, char separator, Render render) {
  // The separator goes only between rows. An empty out means the first row is being added, so an
  // enumeration with no variants gives "".
  std::string out;
  for (const auto& v : info.variants) {
    if (!out.empty()) out += separator;
    out += render(v);
  }
  return out;
}

std::string join_names(const enums::EnumInfo& info) {
  return join_rows(info, ',', [](const enums::VariantInfo& v) { return std::string(v.name); });
}

std::string join_wire(const enums::EnumInfo& info) {
  return join_rows(info, ' ', [](const enums::VariantInfo& v) {
    // A variant with no request code shows as "-". None of the expected rows of the request-code
    // test contains one.
    return std::string(v.name) + "=" + (v.wire ? v.wire : "-");
  });
}

// Registration order and variant order, as the exports must show them.
TEST(EnumTable, ExportsAllEnumerationsInOrderWithTheirVariants) {
  // Listed in registration order. The test compares by position, so a reordered table fails even
  // when its contents are the same.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ConditionMarketType", "Common,Fixing,Odd,IntradayOdd"},
      {"ConditionOrderType", "Stock,Margin,Short,DayTrade"},
      {"ConditionPriceType",
       "Limit,Market,BidPrice,AskPrice,MatchedPrice,LimitUp,LimitDown,Reference"},
      {"TradingType", "Reference,Index,Scheduled"},
      {"Operator", "GreaterThanOrEqual,LessThanOrEqual,GreaterThan,LessThan"},
      {"TriggerContent", "BidPrice,AskPrice,MatchedPrice,TotalQuantity,TotalValue,Time"},
      {"TimeSliceOrderType", "Type1,Type2,Type3,Type4,Type5,Type6,Type7"},
      {"StopSign", "Full,Partial,UntilEnd"},
      {"ConditionStatus", "Type1,Type2,Type3,Type4,Type5,Type6,Type7,Type8,Type9,Type10,Type11"},
      {"HistoryStatus", "Type1,Type2,Type3,Type4,Type5,Type6"},
      {"Direction", "Up,Down"},
      {"BSAction", "Buy,Sell,UnSupported,UnDefined"},
      {"TimeInForce", "ROD,FOK,IOC,UnSupported,UnDefined"},
      {"OrderType", "Stock,Margin,Short,SBL,DayTrade,UnSupported,UnDefined"},
      {"FutOptOrderType", "New,Close,Auto,FdayTrade,UnSupported,UnDefined"},
      {"PriceType", "Limit,Market,LimitUp,LimitDown,Reference,UnSupported,UnDefined"},
      {"FutOptPriceType", "Limit,Market,RangeMarket,Reference,UnSupported,UnDefined"},
      {"MarketType", "Common,Fixing,Odd,IntradayOdd,Emg,EmgOdd,UnSupported,UnDefined"},
      {"Market", "Taiex,Taisdaq,Taiemg,Unsupported"},
      {"FutOptMarketType", "Future,Option,FutureNight,OptionNight,UnSupported,UnDefined"},
      {"Oxtp",
       "NewOrder,ModifyPrice,ModifyQuantity,CancelOrder,BatchOrderList,BatchOrderDetail,"
       "EstimateMargin,UnSupported,UnDefined"},
      {"CallPut", "Call,Put,UnSupported,UnDefined"},
      {"StockType", "Stock,CovertBond,EtfAndEtn"},
      {"FutOptConditionMarketType", "Future,Option,FutureNight,OptionNight"},
      {"FutOptConditionOrderType", "New,Close"},
      {"FutOptConditionPriceType",
       "Limit,Market,BidPrice,AskPrice,MatchedPrice,LimitUp,LimitDown,Reference,RangeMarket"},
  };
  // Checking the size first keeps the loop from indexing past the end of enums::all().
  ASSERT_EQ(enums::all().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& info = enums::all()[i];
    EXPECT_EQ(info.name, expected[i].first);
    EXPECT_EQ(join_names(info), expected[i].second) << info.name;
    // js_readable is false for exactly Market and Oxtp and true for every other enumeration.
    EXPECT_EQ(info.js_readable, info.name != "Market" && info.name != "Oxtp") << info.name;
    // find must return the address of the table entry itself, not a copy.
    EXPECT_EQ(enums::find(info.name), &info);
  }
  // Lookup is exact, so a near name such as "Markets" finds nothing.
  EXPECT_EQ(enums::find("Markets"), nullptr);
}

// Every name reads back to its own index, through the typed and the
// type-erased lookups; names are unique within an enumeration.
TEST(EnumTable, EveryNameRoundTrips) {
  for (const auto& info : enums::all()) {
    // A name already in the set makes insert return false, which flags a duplicate within the
    // enumeration.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < info.variants.size(); ++i) {
      EXPECT_TRUE(seen.insert(info.variants[i].name).second) << info.name;
      EXPECT_EQ(enums::index_of(info.variants, info.variants[i].name), i);
    }
    EXPECT_EQ(enums::index_of(info.variants, ""), std::nullopt) << info.name;
  }
  EXPECT_EQ(variant_name(ConditionStatus::Type10), "Type10");
  EXPECT_EQ(variant_from_name<ConditionStatus>("Type11"), ConditionStatus::Type11);
  // Indices are zero-based: Type10 is the tenth ConditionStatus variant, so its index is 9.
  EXPECT_EQ(static_cast<int>(*variant_from_name<ConditionStatus>("Type10")), 9);
  // In PriceType, UnSupported comes after Limit, Market, LimitUp, LimitDown and Reference, which
  // gives index 5.
  EXPECT_EQ(static_cast<int>(*variant_from_name<PriceType>("UnSupported")), 5);
  // A value outside the variants gives an empty name rather than failing.
  EXPECT_EQ(variant_name(static_cast<BSAction>(200)), "");
}

TEST(EnumTable, NameLookupIsExact) {
  EXPECT_EQ(variant_from_name<BSAction>("Buy"), BSAction::Buy);
  // Case changes, surrounding blanks, a prefix, an extra letter, the empty text and another
  // enumeration's name all miss.
  for (const char* bad : {"buy", "BUY", " Buy", "Buy ", "Bu", "Buyy", "", "Type12"})
    EXPECT_EQ(variant_from_name<BSAction>(bad), std::nullopt) << bad;
  EXPECT_EQ(variant_from_name<ConditionStatus>("Type12"), std::nullopt);
  EXPECT_EQ(variant_from_name<ConditionStatus>("Type1"), ConditionStatus::Type1);
  // The lower-case s exists only in Market.
  EXPECT_EQ(variant_from_name<PriceType>("Unsupported"), std::nullopt);
  EXPECT_EQ(variant_from_name<Market>("Unsupported"), Market::Unsupported);
  // Market spells its variant "Unsupported", so the "UnSupported" spelling used elsewhere misses
  // there.
  EXPECT_EQ(variant_from_name<Market>("UnSupported"), std::nullopt);
}

TEST(EnumTable, UnknownNameErrorText) {
  // parse_variant returns a result that carries either the variant or an error with display text.
  auto ok = parse_variant<BSAction>("Sell");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, BSAction::Sell);

  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"buy", "value `\"buy\"` does not match any variant of enum `BSAction`"},
      {"a\nb", "value `\"a\\nb\"` does not match any variant of enum `BSAction`"},
      {"q\"\\", "value `\"q\\\"\\\\\"` does not match any variant of enum `BSAction`"},
      {"", "value `\"\"` does not match any variant of enum `BSAction`"},
      {"a\x01", "value `\"a\\u{1}\"` does not match any variant of enum `BSAction`"},
  };
  for (const auto& c : cases) {
    auto r = parse_variant<BSAction>(c.text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), c.message);
  }
}

// The request codes of every enumeration that has them; the others have none.
TEST(EnumWire, RequestCodesOfEveryEnumeration) {
  // Enumerations with request codes; every variant of each has one. Where UnSupported and
  // UnDefined exist, their codes are their own names.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"BSAction", "Buy=1 Sell=2 UnSupported=UnSupported UnDefined=UnDefined"},
      {"TimeInForce", "ROD=0 FOK=10 IOC=20 UnSupported=UnSupported UnDefined=UnDefined"},
      {"OrderType",
       "Stock=0 Margin=3 Short=4 SBL=6 DayTrade=10 UnSupported=UnSupported UnDefined=UnDefined"},
      {"FutOptOrderType",
       "New=0 Close=1 Auto=6 FdayTrade=4 UnSupported=UnSupported UnDefined=UnDefined"},
      {"PriceType",
       "Limit=0 Market=10 LimitUp=1 LimitDown=2 Reference=21 UnSupported=UnSupported "
       "UnDefined=UnDefined"},
      {"FutOptPriceType",
       "Limit=0 Market=10 RangeMarket=15 Reference=21 UnSupported=UnSupported "
       "UnDefined=UnDefined"},
      {"MarketType",
       "Common=0 Fixing=30 Odd=20 IntradayOdd=20 Emg=0 EmgOdd=20 UnSupported=UnSupported "
       "UnDefined=UnDefined"},
      {"FutOptMarketType",
       "Future=1 Option=2 FutureNight=31 OptionNight=32 UnSupported=UnSupported "
       "UnDefined=UnDefined"},
      {"Oxtp",
       "NewOrder=0 ModifyPrice=15 ModifyQuantity=20 CancelOrder=30 BatchOrderList=120 "
       "BatchOrderDetail=100 EstimateMargin=600 UnSupported=UnSupported UnDefined=UnDefined"},
      {"CallPut", "Call=1 Put=2 UnSupported=UnSupported UnDefined=UnDefined"},
      {"StopSign", "Full=F Partial=P UntilEnd=N"},
      {"Direction", "Up=U Down=D"},
      {"TimeSliceOrderType",
       "Type1=41 Type2=46 Type3=47 Type4=16 Type5=17 Type6=18 Type7=19"},
      // The conditional orders' codes: table rows, never variant positions.
      {"ConditionOrderType", "Stock=0 Margin=1 Short=2 DayTrade=9"},
      {"ConditionPriceType",
       "Limit=0 Market=1 BidPrice=2 AskPrice=3 MatchedPrice=4 LimitUp=5 LimitDown=6 Reference=7"},
      {"FutOptConditionPriceType",
       "Limit=0 Market=1 BidPrice=2 AskPrice=3 MatchedPrice=4 LimitUp=5 LimitDown=6 Reference=7 "
       "RangeMarket=8"},
      {"Operator", "GreaterThanOrEqual=1 LessThanOrEqual=2 GreaterThan=5 LessThan=6"},
      {"TriggerContent",
       "BidPrice=BP AskPrice=SP MatchedPrice=MP TotalQuantity=TQ TotalValue=TV Time=TT"},
      {"FutOptConditionMarketType", "Future=F Option=O FutureNight=G OptionNight=P"},
      {"FutOptConditionOrderType", "New=0 Close=1"},
      {"ConditionStatus",
       "Type1=QCT01 Type2=QCT02 Type3=QCT03 Type4=QCT04 Type5=QCT05 Type6=QCT06 Type7=QCT07 "
       "Type8=QCT08 Type9=QCT09 Type10=QCT10 Type11=QCT11"},
      {"HistoryStatus", "Type1=QCH01 Type2=QCH02 Type3=QCH03 Type4=QCH04 Type5=QCH05 Type6=QCH06"},
  };
  // The names checked here are collected so that the second loop can require every other
  // enumeration to have no code on any variant.
  std::set<std::string_view> coded;
  for (const auto& [name, codes] : expected) {
    const auto* info = enums::find(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(join_wire(*info), codes);
    coded.insert(info->name);
  }
  for (const auto& info : enums::all()) {
    if (coded.count(info.name)) continue;
    for (const auto& v : info.variants) EXPECT_EQ(v.wire, nullptr) << info.name << "." << v.name;
  }
}

TEST(EnumWire, TypedConversions) {
  // IntradayOdd and Odd share the code "20", and Emg shares "0" with Common, so to_wire is not
  // one-to-one.
  EXPECT_EQ(to_wire(MarketType::IntradayOdd), to_wire(MarketType::Odd));
  EXPECT_EQ(to_wire(MarketType::Emg), "0");
  // Without a numeric code, UnSupported is sent as its own name.
  EXPECT_EQ(to_wire(PriceType::UnSupported), "UnSupported");
  EXPECT_EQ(to_wire(FutOptMarketType::OptionNight), "32");
  EXPECT_EQ(to_wire(Oxtp::BatchOrderList), "120");
  // Codes travel as JSON strings, never as numbers.
  EXPECT_EQ(write_json(Json{{"buys", to_wire(BSAction::Buy)}, {"txpt", to_wire(PriceType::LimitUp)}}),
            R"({"buys":"1","txpt":"1"})");

  // The first variant of a shared code comes back.
  EXPECT_EQ(from_wire<MarketType>("20"), MarketType::Odd);
  // Common is listed before Emg, so the shared "0" reads back as Common.
  EXPECT_EQ(from_wire<MarketType>("0"), MarketType::Common);
  EXPECT_EQ(from_wire<FutOptOrderType>("6"), FutOptOrderType::Auto);
  // "2" is no request code of FutOptOrderType (New 0, Close 1, FdayTrade 4, Auto 6), so nothing
  // comes back.
  EXPECT_EQ(from_wire<FutOptOrderType>("2"), std::nullopt);
  // UnDefined's code is its name, so it reads back from that text.
  EXPECT_EQ(from_wire<BSAction>("UnDefined"), BSAction::UnDefined);
  EXPECT_EQ(from_wire<BSAction>(""), std::nullopt);

  // from_wire(to_wire(v)) always carries the same code.
  for (std::size_t i = 0; i < variant_count<MarketType>(); ++i) {
    // The loop compares codes, not variants. Emg gives "0", which reads back as Common, whose code
    // is again "0".
    auto v = static_cast<MarketType>(i);
    auto back = from_wire<MarketType>(to_wire(v));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(to_wire(*back), to_wire(v));
  }
}

TEST(EnumWire, SessionDirectionAndSymbolPrefix) {
  // Only the two night markets have a session code, and it is the same text as their request code.
  EXPECT_EQ(session_code(FutOptMarketType::FutureNight), "31");
  EXPECT_EQ(session_code(FutOptMarketType::OptionNight), "32");
  for (auto v : {FutOptMarketType::Future, FutOptMarketType::Option, FutOptMarketType::UnSupported,
                 FutOptMarketType::UnDefined})
    EXPECT_EQ(session_code(v), std::nullopt) << variant_name(v);

  // These codes differ from Direction's request codes "U" and "D".
  EXPECT_EQ(futopt_direction_code(Direction::Up), "UT");
  EXPECT_EQ(futopt_direction_code(Direction::Down), "DT");

  // Only a leading upper-case "FI" is removed, and only once. "FIFI123" keeps its second "FI",
  // "fiTX", "Fi1" and "TXFI" stay whole, and "FI" alone becomes empty.
  const std::pair<const char*, const char*> symbols[] = {
      {"FITX", "TX"}, {"FI", ""}, {"F", "F"}, {"", ""}, {"fiTX", "fiTX"},
      {"FIFI123", "FI123"}, {"TXFI", "TXFI"}, {"Fi1", "Fi1"},
  };
  for (const auto& [in, out] : symbols) EXPECT_EQ(strip_fi_prefix(in), out) << in;
}

// Reply codes: listed codes give their variant, codes listed on UnSupported
// give UnSupported, every other code UnDefined.
TEST(EnumReplyCodes, Classification) {
  using enums::ReplyClass;
  // Code 1 is listed on Buy, so it reads as Known.
  auto bs = from_reply_code<BSAction>(1);
  EXPECT_EQ(bs.value, BSAction::Buy);
  EXPECT_EQ(bs.klass, ReplyClass::Known);
  // 101 is listed on UnSupported, so it reads as Unsupported.
  bs = from_reply_code<BSAction>(101);
  EXPECT_EQ(bs.value, BSAction::UnSupported);
  EXPECT_EQ(bs.klass, ReplyClass::Unsupported);
  // 0 is listed on no variant, so it falls to UnDefined.
  bs = from_reply_code<BSAction>(0);
  EXPECT_EQ(bs.value, BSAction::UnDefined);
  EXPECT_EQ(bs.klass, ReplyClass::Undefined);

  // Reply codes differ from request codes here.
  EXPECT_EQ(from_reply_code<FutOptOrderType>(2).value, FutOptOrderType::Auto);
  // 6 is Auto's request code but is not among its reply codes, so it reads as Undefined.
  EXPECT_EQ(from_reply_code<FutOptOrderType>(6).klass, ReplyClass::Undefined);
  // For FutOptPriceType, reply code 1 is listed on UnSupported.
  EXPECT_EQ(from_reply_code<FutOptPriceType>(1).klass, ReplyClass::Unsupported);
  EXPECT_EQ(from_reply_code<PriceType>(1).value, PriceType::LimitUp);
  EXPECT_EQ(from_reply_code<CallPut>(0).klass, ReplyClass::Undefined);
  // A negative code falls to UnDefined like any other unlisted code.
  EXPECT_EQ(from_reply_code<TimeInForce>(-1).value, TimeInForce::UnDefined);
}

TEST(EnumFormat, PrintsTheVariantName) {
  // The fmt formatter prints the variant name, keeping Market's lower-case s.
  EXPECT_EQ(fmt::format("{}|{}|{}", BSAction::Buy, StockType::CovertBond, Market::Unsupported),
            "Buy|CovertBond|Unsupported");
  // Width and alignment apply to the name: "Up" is right-aligned in six columns.
  EXPECT_EQ(fmt::format("[{:>6}]", Direction::Up), "[    Up]");
}

}  // namespace
}  // namespace zelan
