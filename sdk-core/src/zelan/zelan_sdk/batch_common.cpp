#include "zelan/zelan_sdk/batch_common.h"

#include <array>

namespace zelan {
namespace {

// Whether a batch's list holds any order (or batch).
bool holds_entries(const Json* list) {
  return list != nullptr && list->is_structured() && !list->empty();
}

}  // namespace

Status batch_refusal(const Json& reply) {
  // Without its batch member the reply went through the status check whole.
  if (json_at(reply, "/XBFTXORDS") == nullptr) return ok_status();
  if (holds_entries(json_at(reply, kBatchListPointer))) return ok_status();
  constexpr std::array<std::string_view, 2> kBlocks = {"/XBFTXORDS/TAStatus", "/TAStatus"};
  for (const std::string_view pointer : kBlocks) {
    const Json* block = json_at(reply, pointer);
    if (block == nullptr) continue;
    // The block alone, so that the batch pass-through of the status check
    // does not apply to it.
    Json alone = Json::object();
    alone["TAStatus"] = *block;
    auto checked = check_response_status(std::move(alone));
    if (!checked.ok()) return std::move(checked).error();
  }
  return ok_status();
}

}  // namespace zelan
