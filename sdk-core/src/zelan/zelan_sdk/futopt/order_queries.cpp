/*
 * Runs the futures and options order and fill queries through run_request_with. Each public call
 * logs its entry line and passes an Operation plus a builder lambda that makes the request body
 * from the arguments. The two order-list operations read the list at "/XBFTXORDS/XBFTXORDS" with
 * one shared reading. The fill operation returns the whole reply, which fills_from_reply then
 * reads. futopt_trading_date shifts the day of the night markets by moving the offset at which now
 * is read.
 */
#include "zelan/zelan_sdk/futopt/order_queries.h"

#include <chrono>

#include "base/logger.h"
#include "zelan/models/date_pair.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::futopt {
namespace {

using namespace std::chrono_literals;

// Log target of the entry lines written here; the fill query's own result line uses
// kResultLogTarget.
constexpr std::string_view kClientTarget = "client";

inline constexpr ReplyReading<std::vector<FutOptOrderResult>> kOrderListReply{
    "/XBFTXORDS/XBFTXORDS", read_futopt_order_results};
inline constexpr Operation<std::vector<FutOptOrderResult>> kOrderResults{
    {"order_result", methods::kOrderResults, AccountKind::FutOpt, Scope::FutoptTrading,
     CommonPart::FutOpt},
    kOrderListReply,
    {{}, {}, true}};
inline constexpr Operation<std::vector<FutOptOrderResult>> kOrderHistory{
    {"order_history", methods::kOrderResults, AccountKind::FutOpt, Scope::FutoptTrading,
     CommonPart::FutOpt},
    kOrderListReply,
    {{}, {}, true}};

// The fill query reads its reply itself (fills_from_reply).
inline constexpr Operation<Json> kFilledHistory{
    {"get filled", methods::kFillHistory, AccountKind::FutOpt, Scope::FutoptTrading,
     CommonPart::FutOpt},
    {"", whole_reply},
    {kResultLogTarget, "[get_filled]", true}};

// One market's code, or all four markets as numbers.
void set_markets(FutOptOrderResultRequest& request,
                 const std::optional<FutOptMarketType>& market_type) {
  // A single market fills market_type; otherwise the four numbers go in market_type2, so only one
  // of the two fields is ever set.
  if (market_type) {
    request.market_type = *market_type;
  } else {
    request.market_type2 = std::vector<std::int32_t>{1, 2, 31, 32};
  }
}

Result<std::vector<FutOptOrderResult>> order_results(
    SdkClient& client, const Account& account, const std::optional<FutOptMarketType>& market_type,
    bool with_details) {
  ZELAN_INFO(kClientTarget, "[{}] account={}",
             with_details ? "get_order_results_detail" : "get_order_results",
             req::printed_form(account));
  return run_request_with(client, kOrderResults, account,
                          [&](SdkClient&) -> Result<FutOptOrderResultRequest> {
                            FutOptOrderResultRequest request;
                            // The date follows the requested market. Without one there is no night
                            // shift, so a query over all markets between midnight and 05:00 at
                            // UTC+8 uses the calendar date.
                            request.date = futopt_trading_date(market_type, dates::now());
                            if (with_details) request.verb = std::string(1, '1');
                            set_markets(request, market_type);
                            return request;
                          });
}

}  // namespace

std::string futopt_trading_date(std::optional<FutOptMarketType> market_type,
                                dates::Instant now) {
  // An absent market compares unequal to both night types, so it counts as day.
  const bool night = market_type == FutOptMarketType::FutureNight ||
                     market_type == FutOptMarketType::OptionNight;
  // A night session's day turns at 05:00 at UTC+8, that is at midnight at UTC+3.
  const auto offset = night ? dates::kGatewayOffset - std::chrono::seconds(5h)
                            : dates::kGatewayOffset;
  // Example: 02:00 at UTC+8 on the 10th is 21:00 at UTC+3 on the 9th, so a night market gets the
  // 9th's date.
  return dates::digits_text(dates::date_at_offset(now, offset));
}

Result<std::vector<FutOptOrderResult>> get_order_results(
    SdkClient& client, const Account& account, const std::optional<FutOptMarketType>& market_type) {
  return order_results(client, account, market_type, false);
}

Result<std::vector<FutOptOrderResult>> get_order_results_detail(
    SdkClient& client, const Account& account, const std::optional<FutOptMarketType>& market_type) {
  return order_results(client, account, market_type, true);
}

Result<std::vector<FutOptOrderResult>> order_history(
    SdkClient& client, const Account& account, const std::string& start, const std::string& end,
    const std::optional<FutOptMarketType>& market_type) {
  ZELAN_INFO(kClientTarget, "[order_history] account={}", req::printed_form(account));
  return run_request_with(
      client, kOrderHistory, account, [&](SdkClient&) -> Result<FutOptOrderResultRequest> {
        // Both dates come from normalize_date_pair inside the builder, so a bad date stops the
        // call before a body exists.
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        FutOptOrderResultRequest request;
        request.date = dates.first;
        request.date1 = dates.second;
        request.verb = std::string(1, '1');
        set_markets(request, market_type);
        return request;
      });
}

Result<std::vector<FutOptFilledData>> filled_history(SdkClient& client, const Account& account,
                                                     FutOptMarketType market_type,
                                                     const std::string& start,
                                                     const std::optional<std::string>& end) {
  auto reply = run_request_with(
      client, kFilledHistory, account, [&](SdkClient&) -> Result<FutOptDealtHistoryRequest> {
        ZELAN_ASSIGN_OR_RETURN(const DatePair dates, normalize_date_pair(start, end));
        // The body holds the market, the normalized start, the end (absent when not given) and a
        // constant 0.
        return FutOptDealtHistoryRequest{market_type, *dates.first, dates.second, 0};
      });
  // Errors from the checks, the date rules or the transport pass through unchanged.
  if (!reply.ok()) return std::move(reply).error();
  return fills_from_reply(*reply);
}

Result<std::vector<FutOptFilledData>> fills_from_reply(const Json& reply) {
  // Only an object is searched for the fill list.
  if (!reply.is_object()) return std::vector<FutOptFilledData>{};
  return wire::read_reply_list_at<&wire::read_described<FutOptFilledData>>(reply,
                                                                           "/XBFTXFILS/XBFTXFILS");
}

}  // namespace zelan::futopt
