#include "zelan/models/inventory_records.h"

#include <utility>

#include "zelan/models/lenient.h"
#include "zelan/models/reply_member.h"

namespace zelan {
namespace wire {
namespace {

using I = InventoryInner;
using Q = InventoryQuantities;

template <Q I::*Block, std::int32_t Q::*Quantity>
Status read_quantity(I& record, const Json& value) {
  Result<std::int32_t> read = read_i32(value);
  if (!read.ok()) return std::move(read).error();
  (record.*Block).*Quantity = read.value();
  return ok_status();
}

template <Q I::*Block, std::int32_t Q::*Quantity>
constexpr Field<I> quantity(std::string_view key) {
  return Field<I>{key, Presence::Required, &read_quantity<Block, Quantity>};
}

// Field order is the order missing keys are named in.
constexpr Field<I> kInventoryInner[] = {
    field<&I::date, read_text>("date"),
    field<&I::ptid, read_text>("ptid"),
    field<&I::comp, json_number_to_f64_string>("comp"),
    field<&I::symb, read_text>("symb"),
    field<&I::fsno, parse_order_type>("fsno"),
    quantity<&I::round_lot, &Q::lastday_qty>("fsda"),
    quantity<&I::round_lot, &Q::buy_qty>("fsdo"),
    quantity<&I::round_lot, &Q::buy_filled_qty>("fsdr"),
    quantity<&I::round_lot, &Q::buy_value>("fsdm"),
    quantity<&I::round_lot, &Q::today_qty>("fsdz"),
    quantity<&I::round_lot, &Q::tradable_qty>("fsca"),
    quantity<&I::round_lot, &Q::sell_qty>("fsco"),
    quantity<&I::round_lot, &Q::sell_filled_qty>("fscr"),
    quantity<&I::round_lot, &Q::sell_value>("fscm"),
    quantity<&I::odd_lot, &Q::lastday_qty>("fsde"),
    quantity<&I::odd_lot, &Q::buy_qty>("fsdb"),
    quantity<&I::odd_lot, &Q::buy_filled_qty>("fsdv"),
    quantity<&I::odd_lot, &Q::buy_value>("fsdn"),
    quantity<&I::odd_lot, &Q::today_qty>("fsdw"),
    quantity<&I::odd_lot, &Q::tradable_qty>("fsce"),
    quantity<&I::odd_lot, &Q::sell_qty>("fscb"),
    quantity<&I::odd_lot, &Q::sell_filled_qty>("fscv"),
    quantity<&I::odd_lot, &Q::sell_value>("fscn"),
};

// The reply itself: only "XBFTXACC" is read.
struct InventoryResponse {
  static constexpr std::string_view name = "InventoryResponse";
  static constexpr std::string_view key = "XBFTXACC";
};

}  // namespace

const RecordSpec<InventoryInner> WireRecord<InventoryInner>::spec{"InventoryInner",
                                                                  kInventoryInner};

}  // namespace wire

Result<InventoryInner> read_inventory_inner(const Json& element) {
  if (!element.is_object()) return wire::invalid_type(element, "struct InventoryInner");
  return wire::read_wire<InventoryInner>(element);
}

StockInventory to_stock_inventory(InventoryInner inner) {
  const InventoryQuantities& lots = inner.round_lot;
  StockInventory out{std::move(inner.date),
                     std::move(inner.ptid),
                     std::move(inner.comp),
                     std::move(inner.symb),
                     inner.fsno,
                     lots.lastday_qty,
                     lots.buy_qty,
                     lots.buy_filled_qty,
                     lots.buy_value,
                     lots.today_qty,
                     lots.tradable_qty,
                     lots.sell_qty,
                     lots.sell_filled_qty,
                     lots.sell_value,
                     InventoryQuantities{}};
  if (inner.fsno == OrderType::Stock) out.odd = inner.odd_lot;
  return out;
}

Result<StockInventory> stock_inventory_from_value(const Json& element) {
  Result<InventoryInner> inner = read_inventory_inner(element);
  if (!inner.ok()) return std::move(inner).error();
  return to_stock_inventory(std::move(inner).value());
}

Result<std::vector<StockInventory>> stock_inventories_from_reply(const Json& reply) {
  auto part = wire::read_reply_member<wire::InventoryResponse>(reply);
  if (!part.ok()) return wire::reading_failure(part.error());
  if (!part.value()) return std::vector<StockInventory>{};
  const Json* list = json_at(*part.value(), "/XBBACCFSS/XBBACCFSS");
  if (list == nullptr) return std::vector<StockInventory>{};
  return wire::collect_records<&stock_inventory_from_value>(*list);
}

}  // namespace zelan
