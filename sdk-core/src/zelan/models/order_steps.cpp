/*
 * Derives the parts that stock and futures order results share: the replacement message for check
 * code "9090", the status and last time chosen between two wire fields, and the before, after and
 * filled amounts of one change step. It also writes two log lines for the readers. The functions
 * keep no state and can be called in any order; step_prices does its divisions through the private
 * per_count.
 */
#include "zelan/models/order_steps.h"

#include "base/logger.h"

namespace zelan {

std::optional<std::string> price_stabilization_message(std::optional<std::string_view> check) {
  // An absent check compares unequal to "9090", so it also gives no message.
  if (check != "9090") return std::nullopt;
  return std::string(kPriceStabilizationText);
}

std::optional<std::int32_t> order_status(std::optional<std::int32_t> ttst,
                                         std::optional<std::int32_t> txst) {
  // Without ttst the result is txst as it is, even if absent; with ttst, 14 and 24 become 4, and
  // 23 stays 23.
  if (!ttst) return txst;
  // Negative values keep their sign in the remainder and so stay unchanged.
  return *ttst % 10 == 4 ? 4 : *ttst;
}

std::string order_last_time(const std::optional<std::string>& tttm,
                            const std::optional<std::string>& txtm) {
  if (tttm) return *tttm;
  if (txtm) return *txtm;
  return {};
}

namespace {

// `amount` per `count` (1 when the count is absent); absent for a count of 0.
std::optional<double> per_count(std::optional<double> amount, std::optional<std::int64_t> count) {
  if (!amount) return std::nullopt;
  if (!count) return amount;
  // A zero count yields no price rather than the infinity or NaN that the division would give.
  if (*count == 0) return std::nullopt;
  // For example, an amount of 1000 over a count of 4 gives 250.
  return *amount / static_cast<double>(*count);
}

}  // namespace

StepPrices step_prices(std::optional<std::int32_t> tttp, std::optional<std::int64_t> ttov,
                       std::optional<std::int64_t> ttva, std::optional<double> ttor,
                       std::optional<double> ttra) {
  // Only function type 50 divides: ttor 1000 with ttov 4 gives a before price of 250. An absent
  // tttp compares unequal to 50 and takes the plain branch, where filled_money stays absent.
  if (tttp == 50) return StepPrices{per_count(ttor, ttov), per_count(ttra, ttva), ttra};
  return StepPrices{ttor, ttra, std::nullopt};
}

namespace wire {
void warn_dropped_steps(const Error& reader_error) {
  ZELAN_WARN("sdk_core::zelan::models::order_result",
             "[order result] change steps (XBFTXSTTS) not read and left out: {}",
             error_text(reader_error));
}
}  // namespace wire

void log_market_type(std::string_view what, std::int32_t domn, std::int32_t lino,
                     std::int32_t sess) {
  ZELAN_INFO("sdk_core::zelan::models::order_result", "{}. domn={}, lino={}, sess={}", what, domn,
             lino, sess);
}

}  // namespace zelan
