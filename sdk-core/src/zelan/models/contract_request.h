// Conditional-order requests: the web-API tunnel record `ConditionSet` and
// the content records whose JSON objects make up its "request" text.
//
// Content objects: texts as strings, integers as numbers; an absent optional
// value is left out or written as null, per field (see each record). The
// "request" text is the compact JSON of the operation's object with the keys
// of every object in byte order (write_json), for example
//   conditions        "Subscribe":       the ConditionContent itself
//   with TP/SL        "Subscribe2":      {"sO_C": ..., "sO_P": ...}
//   time slice        "SplitSmartOrder": {"pso": {"Description": split, "po": content}}
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/json.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// "AtxXBFTXORD" on "LTWKAVRED": placing and cancelling conditional orders.
// "lino" (a session kind) only when set.
struct ConditionSet {
  std::string webapi;
  std::string request;
  std::optional<std::string> lino;
};
constexpr auto describe(std::type_identity<ConditionSet>) {
  using R = ConditionSet;
  using namespace req;
  return record<R>("ConditionSet", field("webapi", "webapi", &R::webapi),
                   field("request", "request", &R::request), field("lino", "lino", &R::lino));
}

// The two texts unchanged; `lino` "31" for FutureNight, "32" for OptionNight,
// absent for the day markets and when no market type is given (stock).
ConditionSet new_condition_set(std::string webapi, std::string request,
                               std::optional<FutOptConditionMarketType> market_type);

// One order placed when a condition is met (29 keys; 20 when every optional
// value is absent).
struct OrderContent {
  std::string ID;
  std::string acno;
  std::optional<std::string> brokerId;
  std::string buySell;
  std::optional<std::string> buySell2;
  std::string convertKind;
  std::int32_t convertValue = 0;
  std::optional<std::string> offsetType;
  std::optional<std::int32_t> diff;
  std::optional<std::string> gpid;
  std::optional<std::string> gpid2;
  std::optional<std::string> leadingCode;
  std::string marketType;
  std::string notify;
  std::optional<std::string> openOffsetKind;
  std::optional<std::string> orderCond;       // null when absent
  std::optional<std::string> orderKind;       // null when absent
  std::int32_t price = 0;
  std::string priceMark;
  std::optional<std::int32_t> amount;         // null when absent
  std::int64_t stockNos = 0;
  std::optional<std::int32_t> stockNosLimit;  // null when absent
  std::optional<std::int32_t> telNo;          // null when absent
  std::string ticketID;
  std::optional<std::string> ticketID2;
  std::string unit;
  std::optional<std::string> dayTradeID;      // null when absent
  std::string IPAddress;
  std::string InputMark;
};
constexpr auto describe(std::type_identity<OrderContent>) {
  using R = OrderContent;
  using namespace req;
  constexpr Absent null = Absent::Null;
  return record<R>(
      "OrderContent", key_field("ID", &R::ID), key_field("acno", &R::acno),
      key_field("brokerId", &R::brokerId), key_field("buySell", &R::buySell),
      key_field("buySell2", &R::buySell2), key_field("convertKind", &R::convertKind),
      key_field("convertValue", &R::convertValue), key_field("offsetType", &R::offsetType),
      key_field("diff", &R::diff), key_field("gpid", &R::gpid), key_field("gpid2", &R::gpid2),
      key_field("leadingCode", &R::leadingCode), key_field("marketType", &R::marketType),
      key_field("notify", &R::notify), key_field("openOffsetKind", &R::openOffsetKind),
      key_field("orderCond", &R::orderCond, null), key_field("orderKind", &R::orderKind, null),
      key_field("price", &R::price), key_field("priceMark", &R::priceMark),
      key_field("amount", &R::amount, null), key_field("stockNos", &R::stockNos),
      key_field("stockNosLimit", &R::stockNosLimit, null), key_field("telNo", &R::telNo, null),
      key_field("ticketID", &R::ticketID), key_field("ticketID2", &R::ticketID2),
      key_field("unit", &R::unit), key_field("dayTradeID", &R::dayTradeID, null),
      key_field("IPAddress", &R::IPAddress), key_field("InputMark", &R::InputMark));
}

// One conditional order (13 keys; 9 without sc1, sc2, si1, si2). "stopSign"
// is the StopSign letter.
struct ConditionContent {
  std::string stDate;
  std::string endDate;
  std::string endTime;
  std::string autoCancelMark;
  std::string subscribeCh;
  std::string subscribeUser;
  StopSign stopSign = StopSign::Full;
  std::string orderKindNo;
  std::string orderLevel;
  std::optional<std::string> sc1;
  std::optional<std::string> sc2;
  std::optional<OrderContent> si1;
  std::optional<OrderContent> si2;
};
constexpr auto describe(std::type_identity<ConditionContent>) {
  using R = ConditionContent;
  using namespace req;
  return record<R>("ConditionContent", key_field("stDate", &R::stDate),
                   key_field("endDate", &R::endDate), key_field("endTime", &R::endTime),
                   key_field("autoCancelMark", &R::autoCancelMark),
                   key_field("subscribeCh", &R::subscribeCh),
                   key_field("subscribeUser", &R::subscribeUser),
                   key_field("stopSign", &R::stopSign), key_field("orderKindNo", &R::orderKindNo),
                   key_field("orderLevel", &R::orderLevel), key_field("sc1", &R::sc1),
                   key_field("sc2", &R::sc2), key_field("si1", &R::si1), key_field("si2", &R::si2));
}

// The split settings of a time-slice order. "method" is the
// TimeSliceOrderType code; absent totals and end times are null. The
// interval (seconds) is read whole and travels as a 32-bit number
// (check_required refuses one outside that range).
struct SplitDescription {
  TimeSliceOrderType method = TimeSliceOrderType::Type1;
  std::int64_t interval = 0;
  std::int64_t singleQuantity = 0;
  std::optional<std::int64_t> totalQuantity;
  std::string startTime;
  std::optional<std::string> endTime;
};
constexpr auto describe(std::type_identity<SplitDescription>) {
  using R = SplitDescription;
  using namespace req;
  return record<R>("SplitDescription", key_field("method", &R::method),
                   key_field("interval", &R::interval),
                   key_field("singleQuantity", &R::singleQuantity),
                   key_field("totalQuantity", &R::totalQuantity, Absent::Null),
                   key_field("startTime", &R::startTime),
                   key_field("endTime", &R::endTime, Absent::Null));
}

// The JSON objects of the content records (OrderContent nested under "si1",
// "si2"). Never fail.
Json to_json(const ConditionContent& content);
Json to_json(const OrderContent& content);
Json to_json(const SplitDescription& split);

// The "request" objects of the two nested layouts:
// {"sO_C": so_c, "sO_P": so_p} and {"pso": {"Description": split, "po": content}}.
Json multi_condition_object(const ConditionContent& so_p, const ConditionContent& so_c);
Json time_slice_object(const SplitDescription& split, const ConditionContent& content);

// The "request" texts of the three fixed layouts.
std::string single_condition_request(const ConditionContent& content);
std::string multi_condition_request(const ConditionContent& so_p, const ConditionContent& so_c);
std::string time_slice_request(const SplitDescription& split, const ConditionContent& content);

}  // namespace zelan
