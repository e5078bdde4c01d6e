#include "zelan/models/reservation_records.h"

#include <string_view>
#include <utility>

#include "zelan/models/wire_described.h"

namespace zelan {

namespace wire {
namespace {
Market market_of_name(std::string_view name) {
  if (name == "TAIEX") return Market::Taiex;
  if (name == "TAISDAQ") return Market::Taisdaq;
  if (name == "TAIEMG") return Market::Taiemg;
  return Market::Unsupported;
}
}  // namespace

Result<Market> read_market_name(const Json& value) {
  if (value.is_string()) return market_of_name(value.get_ref<const std::string&>());
  if (value.is_object()) {
    if (value.size() != 1) return invalid_value(value, "map with a single key");
    const auto member = value.begin();
    if (!member.value().is_null()) return invalid_type(member.value(), "unit");
    return market_of_name(member.key());
  }
  return invalid_type(value, "string or map");
}
}  // namespace wire

template <class R>
Result<std::vector<R>> xbf_records_from_reply(const Json& reply) {
  const Json* node = json_at(reply, "/XBFTXORDS");
  if (node == nullptr || !node->is_object()) return std::vector<R>{};
  const auto inner = node->find("XBFTXORDS");
  if (inner == node->end() || inner->is_null()) return std::vector<R>{};
  if (inner->is_object()) {
    Result<R> one = wire::read_described<R>(*inner);
    if (!one.ok()) return wire::reading_failure(one.error());
    return std::vector<R>{std::move(one).value()};
  }
  return wire::collect_records<&wire::read_described<R>>(*inner);
}

template Result<std::vector<ReserveStockItem>> xbf_records_from_reply(const Json&);
template Result<std::vector<TransferRecord>> xbf_records_from_reply(const Json&);
template Result<std::vector<TransferInventoryItem>> xbf_records_from_reply(const Json&);

}  // namespace zelan
