/*
 * Reads futures and options batches: today's batch list and the orders of one batch. Both run a
 * waiting request whose spec keeps the whole reply and then hand that reply to
 * `batch_query_answer`, which finds the list and checks the status blocks.
 */
#include "zelan/zelan_sdk/futopt/batch.h"

#include "base/dates.h"
#include "base/logger.h"
#include "zelan/models/request_query.h"
#include "zelan/zelan_sdk/batch_common.h"
#include "zelan/zelan_sdk/operation.h"

namespace zelan::futopt {
namespace {

constexpr std::string_view kClientTarget = "client";

// The batch list and detail read their reply themselves.
inline constexpr Operation<Json> kBatchOrderList{
    {"batch_order_list", methods::kFutOptBatchQuery, AccountKind::FutOpt, Scope::FutoptTrading,
     CommonPart::FutOpt},
    {"", whole_reply},
    {{}, {}, true}};
// Shaped like the list operation but with its own tag. It keeps the whole reply so
// `batch_detail_from_reply` can read it.
inline constexpr Operation<Json> kBatchOrderDetail{
    {"batch_order_result", methods::kFutOptBatchQuery, AccountKind::FutOpt,
     Scope::FutoptTrading, CommonPart::FutOpt},
    {"", whole_reply},
    {{}, {}, true}};

}  // namespace

// Also used on its own to read a detail reply obtained elsewhere.
Result<std::vector<FutOptOrderResult>> batch_detail_from_reply(const Json& reply) {
  return batch_query_answer<FutOptOrderResult>(reply, read_futopt_order_results);
}

Result<std::vector<BatchResult>> batch_order_list(SdkClient& client, const Account& account) {
  ZELAN_INFO(kClientTarget, "[batch order list] account={}", req::printed_form(account));
  // The request is built inside the builder, so today's local date is read only when
  // `run_request_with` invokes it.
  auto reply = run_request_with(client, kBatchOrderList, account, [](SdkClient&) {
    return Result<BatchOrderListRequest>(
        BatchOrderListRequest{Oxtp::BatchOrderList, dates::digits_text(dates::local_today())});
  });
  // A failed request passes its error through without any reading of the reply.
  if (!reply.ok()) return std::move(reply).error();
  return batch_query_answer<BatchResult>(*reply, read_batch_results);
}

Result<std::vector<FutOptOrderResult>> batch_order_detail(SdkClient& client,
                                                          const Account& account,
                                                          const BatchResult& batch) {
  ZELAN_INFO(kClientTarget, "[batch order detail] account={}", req::printed_form(account));
  // The batch's date and sequence number go out as the list returned them.
  auto reply = run_request(client, kBatchOrderDetail, account,
                           BatchOrderDetailRequest{Oxtp::BatchOrderDetail, batch.date,
                                                   batch.batch_seq_no});
  if (!reply.ok()) return std::move(reply).error();
  return batch_detail_from_reply(*reply);
}

}  // namespace zelan::futopt
