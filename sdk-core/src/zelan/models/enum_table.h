// The one description of the 26 exported enumerations.
//
// Everything about an enumeration is generated from this file: the C++
// `enum class`, its variant names (which are also its JavaScript strings and
// its printed form), the code a request writes for each variant, and the
// integer codes under which gateway replies carry it. Nothing else in the
// system lists variants or codes again.
//
// ZELAN_ENUM_LIST(E) calls E(Name, js_readable) once per enumeration in
// registration order (the order of the module's exports); `js_readable` is
// false for the enumerations that occur only in results or as exports.
//
// ZELAN_VARIANTS_<Name>(V) calls V(Variant, wire, replies) once per variant
// in index order:
//   Variant  the variant's identifier and name, byte for byte;
//   wire     the code a request body carries for it (a string literal), or
//            ZELAN_NONE when the enumeration is never written as a code;
//   replies  ZELAN_REPLY(c, ...): the reply codes that read as this variant,
//            or ZELAN_NONE. Listed on `UnSupported` they are the codes the
//            gateway knows but the SDK does not support. Reply codes are the
//            gateway's own and need not equal the request codes.
#pragma once

#define ZELAN_NONE {}
#define ZELAN_REPLY(...) ::zelan::enums::ReplyCodes{__VA_ARGS__}

// clang-format off
#define ZELAN_ENUM_LIST(E)               \
  E(ConditionMarketType, true)           \
  E(ConditionOrderType, true)            \
  E(ConditionPriceType, true)            \
  E(TradingType, true)                   \
  E(Operator, true)                      \
  E(TriggerContent, true)                \
  E(TimeSliceOrderType, true)            \
  E(StopSign, true)                      \
  E(ConditionStatus, true)               \
  E(HistoryStatus, true)                 \
  E(Direction, true)                     \
  E(BSAction, true)                      \
  E(TimeInForce, true)                   \
  E(OrderType, true)                     \
  E(FutOptOrderType, true)               \
  E(PriceType, true)                     \
  E(FutOptPriceType, true)               \
  E(MarketType, true)                    \
  E(Market, false)                       \
  E(FutOptMarketType, true)              \
  E(Oxtp, false)                         \
  E(CallPut, true)                       \
  E(StockType, true)                     \
  E(FutOptConditionMarketType, true)     \
  E(FutOptConditionOrderType, true)      \
  E(FutOptConditionPriceType, true)

#define ZELAN_VARIANTS_ConditionMarketType(V) \
  V(Common, ZELAN_NONE, ZELAN_NONE)           \
  V(Fixing, ZELAN_NONE, ZELAN_NONE)           \
  V(Odd, ZELAN_NONE, ZELAN_NONE)              \
  V(IntradayOdd, ZELAN_NONE, ZELAN_NONE)

// Codes under "orderKind" of conditional-order contents.
#define ZELAN_VARIANTS_ConditionOrderType(V) \
  V(Stock, "0", ZELAN_NONE)                  \
  V(Margin, "1", ZELAN_NONE)                 \
  V(Short, "2", ZELAN_NONE)                  \
  V(DayTrade, "9", ZELAN_NONE)

// Codes under "priceMark" of conditional-order contents.
#define ZELAN_VARIANTS_ConditionPriceType(V) \
  V(Limit, "0", ZELAN_NONE)                  \
  V(Market, "1", ZELAN_NONE)                 \
  V(BidPrice, "2", ZELAN_NONE)               \
  V(AskPrice, "3", ZELAN_NONE)               \
  V(MatchedPrice, "4", ZELAN_NONE)           \
  V(LimitUp, "5", ZELAN_NONE)                \
  V(LimitDown, "6", ZELAN_NONE)              \
  V(Reference, "7", ZELAN_NONE)

#define ZELAN_VARIANTS_TradingType(V) \
  V(Reference, ZELAN_NONE, ZELAN_NONE) \
  V(Index, ZELAN_NONE, ZELAN_NONE)     \
  V(Scheduled, ZELAN_NONE, ZELAN_NONE)

// Codes of the comparison in a condition text.
#define ZELAN_VARIANTS_Operator(V)       \
  V(GreaterThanOrEqual, "1", ZELAN_NONE) \
  V(LessThanOrEqual, "2", ZELAN_NONE)    \
  V(GreaterThan, "5", ZELAN_NONE)        \
  V(LessThan, "6", ZELAN_NONE)

// Codes of the trigger in a condition text.
#define ZELAN_VARIANTS_TriggerContent(V) \
  V(BidPrice, "BP", ZELAN_NONE)          \
  V(AskPrice, "SP", ZELAN_NONE)          \
  V(MatchedPrice, "MP", ZELAN_NONE)      \
  V(TotalQuantity, "TQ", ZELAN_NONE)     \
  V(TotalValue, "TV", ZELAN_NONE)        \
  V(Time, "TT", ZELAN_NONE)

// Codes under "method" of a time-slice split.
#define ZELAN_VARIANTS_TimeSliceOrderType(V) \
  V(Type1, "41", ZELAN_NONE)                 \
  V(Type2, "46", ZELAN_NONE)                 \
  V(Type3, "47", ZELAN_NONE)                 \
  V(Type4, "16", ZELAN_NONE)                 \
  V(Type5, "17", ZELAN_NONE)                 \
  V(Type6, "18", ZELAN_NONE)                 \
  V(Type7, "19", ZELAN_NONE)

// Letters under "stopSign" of conditional-order contents.
#define ZELAN_VARIANTS_StopSign(V) \
  V(Full, "F", ZELAN_NONE)         \
  V(Partial, "P", ZELAN_NONE)      \
  V(UntilEnd, "N", ZELAN_NONE)

// The web API of the conditional-order query by status.
#define ZELAN_VARIANTS_ConditionStatus(V) \
  V(Type1, "QCT01", ZELAN_NONE)           \
  V(Type2, "QCT02", ZELAN_NONE)           \
  V(Type3, "QCT03", ZELAN_NONE)           \
  V(Type4, "QCT04", ZELAN_NONE)           \
  V(Type5, "QCT05", ZELAN_NONE)           \
  V(Type6, "QCT06", ZELAN_NONE)           \
  V(Type7, "QCT07", ZELAN_NONE)           \
  V(Type8, "QCT08", ZELAN_NONE)           \
  V(Type9, "QCT09", ZELAN_NONE)           \
  V(Type10, "QCT10", ZELAN_NONE)          \
  V(Type11, "QCT11", ZELAN_NONE)

// The web API of the conditional-order history query by status.
#define ZELAN_VARIANTS_HistoryStatus(V) \
  V(Type1, "QCH01", ZELAN_NONE)         \
  V(Type2, "QCH02", ZELAN_NONE)         \
  V(Type3, "QCH03", ZELAN_NONE)         \
  V(Type4, "QCH04", ZELAN_NONE)         \
  V(Type5, "QCH05", ZELAN_NONE)         \
  V(Type6, "QCH06", ZELAN_NONE)

// Letters of the stock trailing-profit content; the futures and options
// content uses futopt_direction_code (enums.h).
#define ZELAN_VARIANTS_Direction(V) \
  V(Up, "U", ZELAN_NONE)            \
  V(Down, "D", ZELAN_NONE)

#define ZELAN_VARIANTS_BSAction(V)                                     \
  V(Buy, "1", ZELAN_REPLY(1))                                          \
  V(Sell, "2", ZELAN_REPLY(2))                                         \
  V(UnSupported, "UnSupported", ZELAN_REPLY(3, 11, 12, 101, 102))      \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_TimeInForce(V)                  \
  V(ROD, "0", ZELAN_REPLY(0))                          \
  V(FOK, "10", ZELAN_REPLY(10))                        \
  V(IOC, "20", ZELAN_REPLY(20))                        \
  V(UnSupported, "UnSupported", ZELAN_REPLY(100))      \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_OrderType(V)                        \
  V(Stock, "0", ZELAN_REPLY(0))                            \
  V(Margin, "3", ZELAN_REPLY(3))                           \
  V(Short, "4", ZELAN_REPLY(4))                            \
  V(SBL, "6", ZELAN_REPLY(6))                              \
  V(DayTrade, "10", ZELAN_REPLY(10))                       \
  V(UnSupported, "UnSupported", ZELAN_REPLY(5, 13, 14))    \
  V(UnDefined, "UnDefined", ZELAN_NONE)

// Replies carry Auto as 2 and FdayTrade as 4; requests send Auto as "6".
#define ZELAN_VARIANTS_FutOptOrderType(V)              \
  V(New, "0", ZELAN_REPLY(0))                          \
  V(Close, "1", ZELAN_REPLY(1))                        \
  V(Auto, "6", ZELAN_REPLY(2))                         \
  V(FdayTrade, "4", ZELAN_REPLY(4))                    \
  V(UnSupported, "UnSupported", ZELAN_REPLY(3, 9))     \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_PriceType(V)                         \
  V(Limit, "0", ZELAN_REPLY(0))                             \
  V(Market, "10", ZELAN_REPLY(10))                          \
  V(LimitUp, "1", ZELAN_REPLY(1))                           \
  V(LimitDown, "2", ZELAN_REPLY(2))                         \
  V(Reference, "21", ZELAN_REPLY(21))                       \
  V(UnSupported, "UnSupported", ZELAN_REPLY(15, 40, 41))    \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_FutOptPriceType(V)                      \
  V(Limit, "0", ZELAN_REPLY(0))                                \
  V(Market, "10", ZELAN_REPLY(10))                             \
  V(RangeMarket, "15", ZELAN_REPLY(15))                        \
  V(Reference, "21", ZELAN_REPLY(21))                          \
  V(UnSupported, "UnSupported", ZELAN_REPLY(1, 2, 40, 41))     \
  V(UnDefined, "UnDefined", ZELAN_NONE)

// Three codes for eight variants: the first variant of a code is the one
// from_wire gives back.
#define ZELAN_VARIANTS_MarketType(V)               \
  V(Common, "0", ZELAN_NONE)                       \
  V(Fixing, "30", ZELAN_NONE)                      \
  V(Odd, "20", ZELAN_NONE)                         \
  V(IntradayOdd, "20", ZELAN_NONE)                 \
  V(Emg, "0", ZELAN_NONE)                          \
  V(EmgOdd, "20", ZELAN_NONE)                      \
  V(UnSupported, "UnSupported", ZELAN_NONE)        \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_Market(V)      \
  V(Taiex, ZELAN_NONE, ZELAN_NONE)    \
  V(Taisdaq, ZELAN_NONE, ZELAN_NONE)  \
  V(Taiemg, ZELAN_NONE, ZELAN_NONE)   \
  V(Unsupported, ZELAN_NONE, ZELAN_NONE)

#define ZELAN_VARIANTS_FutOptMarketType(V)         \
  V(Future, "1", ZELAN_NONE)                       \
  V(Option, "2", ZELAN_NONE)                       \
  V(FutureNight, "31", ZELAN_NONE)                 \
  V(OptionNight, "32", ZELAN_NONE)                 \
  V(UnSupported, "UnSupported", ZELAN_NONE)        \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_Oxtp(V)                     \
  V(NewOrder, "0", ZELAN_NONE)                     \
  V(ModifyPrice, "15", ZELAN_NONE)                 \
  V(ModifyQuantity, "20", ZELAN_NONE)              \
  V(CancelOrder, "30", ZELAN_NONE)                 \
  V(BatchOrderList, "120", ZELAN_NONE)             \
  V(BatchOrderDetail, "100", ZELAN_NONE)           \
  V(EstimateMargin, "600", ZELAN_NONE)             \
  V(UnSupported, "UnSupported", ZELAN_NONE)        \
  V(UnDefined, "UnDefined", ZELAN_NONE)

// The lenient reply reader knows no unsupported code; the strict one reads
// 0 as UnSupported itself (lenient.h).
#define ZELAN_VARIANTS_CallPut(V)                  \
  V(Call, "1", ZELAN_REPLY(1))                     \
  V(Put, "2", ZELAN_REPLY(2))                      \
  V(UnSupported, "UnSupported", ZELAN_NONE)        \
  V(UnDefined, "UnDefined", ZELAN_NONE)

#define ZELAN_VARIANTS_StockType(V)      \
  V(Stock, ZELAN_NONE, ZELAN_NONE)       \
  V(CovertBond, ZELAN_NONE, ZELAN_NONE)  \
  V(EtfAndEtn, ZELAN_NONE, ZELAN_NONE)

// Letters under "marketType" of conditional-order contents and queries.
#define ZELAN_VARIANTS_FutOptConditionMarketType(V) \
  V(Future, "F", ZELAN_NONE)                        \
  V(Option, "O", ZELAN_NONE)                        \
  V(FutureNight, "G", ZELAN_NONE)                   \
  V(OptionNight, "P", ZELAN_NONE)

// Codes under "openOffsetKind" of conditional-order contents.
#define ZELAN_VARIANTS_FutOptConditionOrderType(V) \
  V(New, "0", ZELAN_NONE)                          \
  V(Close, "1", ZELAN_NONE)

// Codes under "priceMark" of conditional-order contents.
#define ZELAN_VARIANTS_FutOptConditionPriceType(V) \
  V(Limit, "0", ZELAN_NONE)                        \
  V(Market, "1", ZELAN_NONE)                       \
  V(BidPrice, "2", ZELAN_NONE)                     \
  V(AskPrice, "3", ZELAN_NONE)                     \
  V(MatchedPrice, "4", ZELAN_NONE)                 \
  V(LimitUp, "5", ZELAN_NONE)                      \
  V(LimitDown, "6", ZELAN_NONE)                    \
  V(Reference, "7", ZELAN_NONE)                    \
  V(RangeMarket, "8", ZELAN_NONE)
// clang-format on
