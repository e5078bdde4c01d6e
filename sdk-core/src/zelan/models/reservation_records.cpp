/*
 * Reads the market and record-list parts of reservation and transfer replies. read_market_name
 * turns a name, bare or as the key of a one-member object, into a Market; read_xbf_records turns
 * the reply member into a list, with its instantiations here.
 */
#include "zelan/models/reservation_records.h"

#include <string_view>
#include <utility>

#include "zelan/models/wire_described.h"

namespace zelan {

namespace wire {
namespace {
// The match is exact and case-sensitive, so "taiex" gives Unsupported instead of failing.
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
    // {"TAIEX": null} reads as Taiex, while {"TAIEX": 1} fails.
    if (!member.value().is_null()) return invalid_type(member.value(), "unit");
    return market_of_name(member.key());
  }
  return invalid_type(value, "string or map");
}
}  // namespace wire

template <class R>
Result<std::vector<R>> read_xbf_records(const Json& member) {
  // A lone object is wrapped as a one-record list so callers always get a list; every other kind
  // goes to read_list.
  if (member.is_object()) {
    Result<R> one = wire::read_described<R>(member);
    if (!one.ok()) return std::move(one).error();
    return std::vector<R>{std::move(one).value()};
  }
  return wire::read_list<R, &wire::read_described<R>>(member);
}

// These match the header's extern declarations, so other files link without compiling the template
// themselves.
template Result<std::vector<ReserveStockItem>> read_xbf_records(const Json&);
template Result<std::vector<TransferRecord>> read_xbf_records(const Json&);
template Result<std::vector<TransferInventoryItem>> read_xbf_records(const Json&);

}  // namespace zelan
