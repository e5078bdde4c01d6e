/*
 * Runs the stock order and fill queries through Operation descriptions, each naming the method,
 * account kind, permission scope and how the reply is read. Today's orders and the order history
 * read the same list at "/XBFTXORDS/XBFTXORDS". The fill history reads "/XBFTXFILS/XBFTXFILS" and
 * falls back to fills_when_absent when that list is missing. The request bodies of the history
 * queries are built in callbacks handed to run_request_with, so their date checks come after the
 * operation's own checks. filled_history_from_reply reads a reply with the same rules as
 * filled_history.
 */
#include "zelan/zelan_sdk/stock/order_queries.h"

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/date_pair.h"
#include "zelan/models/optional_debug.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::stock {
namespace {

constexpr std::string_view kClientTarget = "client";
constexpr std::string_view kOrderResultTarget = "sdk_core::zelan::zelan_sdk::stock::order_result";

// One reader serves both today's orders and the order history, so both report a missing or
// unreadable list the same way.
inline constexpr ReplyReading<std::vector<OrderResult>> kOrderListReply{
    "/XBFTXORDS/XBFTXORDS", read_stock_order_results};
inline constexpr Operation<std::vector<OrderResult>> kOrderResults{
    {"order_result", methods::kOrderResults, AccountKind::Stock, Scope::StockTrading,
     CommonPart::Stock},
    kOrderListReply,
    {{}, {}, true}};
inline constexpr Operation<std::vector<OrderResult>> kOrderHistory{
    {"order_history", methods::kOrderResults, AccountKind::Stock, Scope::StockTrading},
    kOrderListReply};

using Fills = std::vector<FilledData>;
// Reads a fill list; it is used both for the list inside "XBFTXFILS" and for the list at the full
// path.
constexpr auto kReadFills = &wire::read_list<FilledData, &wire::read_described<FilledData>>;

// The list inside "XBFTXFILS"; nothing or null there: EmptyTargetResponseError.
inline constexpr ReplyReading<Fills> kFillsInside{"/XBFTXFILS", kReadFills, &empty_target<Fills>};

// No list at "/XBFTXFILS/XBFTXFILS": an object reply has none
// (EmptyTargetResponseError); an array of one element stands for
// "XBFTXFILS"; any other reply has no fills.
Result<Fills> fills_when_absent(const Json& reply) {
  // A reply such as [{"XBFTXFILS": [...]}] is read as if its single element were the reply.
  if (reply.is_array() && reply.size() == 1) return read_answer(reply[0], kFillsInside);
  if (reply.is_object()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  // Any reply that is neither an object nor a one-element array, such as an empty array or a
  // two-element one, yields no fills rather than an error.
  return Fills{};
}

inline constexpr Operation<Fills> kFilledHistory{
    {"filled_history", methods::kFillHistory, AccountKind::Stock, Scope::StockTrading},
    {"/XBFTXFILS/XBFTXFILS", kReadFills, &fills_when_absent}};

Result<std::vector<OrderResult>> order_results(SdkClient& client, const Account& account,
                                               std::optional<std::string> verb) {
  ZELAN_INFO(kClientTarget, "[get_order_results] account={}", req::printed_form(account));
  OrderResultRequest request;
  // The date is the host's local date as digits, taken when the call is made.
  request.date = dates::digits_text(dates::local_today());
  request.verb = std::move(verb);
  return run_request(client, kOrderResults, account, std::move(request));
}

}  // namespace

Result<std::vector<OrderResult>> get_order_results(SdkClient& client, const Account& account) {
  return order_results(client, account, std::nullopt);
}

Result<std::vector<OrderResult>> get_order_results_detail(SdkClient& client,
                                                          const Account& account) {
  // The detail form differs only by the verb text "1"; the plain form sends no verb.
  return order_results(client, account, std::string(1, '1'));
}

Result<std::vector<OrderResult>> order_history(SdkClient& client, const Account& account,
                                               const std::string& start,
                                               const std::optional<std::string>& end) {
  ZELAN_INFO(kClientTarget, "[order_history] account={}, date={}, date1={}",
             req::printed_form(account), start, optional_debug(end));
  return run_request_with(
      client, kOrderHistory, account, [&](SdkClient&) -> Result<OrderHistoryRequest> {
        // When normalize_date_pair refuses the texts or the range, its error becomes the call's
        // result and nothing is sent.
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        // start is a required string, so the pair's first date is present here.
        return OrderHistoryRequest{*dates.first, dates.second, 1, 0};
      });
}

Result<std::vector<FilledData>> filled_history(SdkClient& client, const Account& account,
                                               const std::optional<std::string>& start,
                                               const std::optional<std::string>& end) {
  ZELAN_INFO(kClientTarget, "[filled] account={}, date={}, date1={}", req::printed_form(account),
             optional_debug(start), optional_debug(end));
  return run_request_with(
      client, kFilledHistory, account, [&](SdkClient&) -> Result<DealtHistoryRequest> {
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        DealtHistoryRequest request;
        // A missing start becomes today's local date, while the end date is sent as normalized,
        // absent if it was absent.
        request.date = dates.first.value_or(dates::digits_text(dates::local_today()));
        request.date1 = dates.second;
        ZELAN_INFO(kOrderResultTarget, "[dealt history] date={}", request.date);
        return request;
      });
}

Result<std::vector<FilledData>> filled_history_from_reply(const Json& reply) {
  // Uses the reply description of kFilledHistory, including the fills_when_absent fallback.
  return read_answer(reply, kFilledHistory.reply);
}

}  // namespace zelan::stock
