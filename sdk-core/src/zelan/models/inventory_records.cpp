/*
 * Reads the stock inventory reply into public records. Each list element is read in three passes
 * over the same InventoryInner: its own keys, then the round-lot quantities, then the odd-lot
 * ones. The first pass that fails returns its error. Each quantity has a generated reader, since
 * its value sits two members deep. The conversion flattens the round-lot block and keeps the
 * odd-lot block only for Stock. The reply reader finds "XBFTXACC", then the list inside it, and
 * treats either one being absent as no positions.
 */
#include "zelan/models/inventory_records.h"

#include <array>
#include <utility>

#include "zelan/models/lenient.h"
#include "zelan/models/reply_member.h"

namespace zelan {
namespace wire {
namespace {

using I = InventoryInner;
using Q = InventoryQuantities;

// Block and Quantity pick both members at compile time, so each quantity gets its own plain reader
// function for Field. A failed read returns its error and leaves the member untouched.
template <Q I::*Block, std::int32_t Q::*Quantity>
Status read_quantity(I& record, const Json& value) {
  Result<std::int32_t> read = read_i32(value);
  if (!read.ok()) return std::move(read).error();
  (record.*Block).*Quantity = read.value();
  return ok_status();
}

template <Q I::*Block, std::int32_t Q::*Quantity>
constexpr Field<I> quantity(std::string_view key) {
  // Required: a missing quantity key fails the pass for its block.
  return Field<I>{key, Presence::Required, &read_quantity<Block, Quantity>};
}

// The own keys, read first; in the order missing keys are named in. The
// other members are passed over here.
constexpr Field<I> kOwnKeys[] = {
    field<&I::date, read_text>("date"),
    field<&I::ptid, read_text>("ptid"),
    field<&I::comp, json_number_to_f64_string>("comp"),
    field<&I::symb, read_text>("symb"),
    field<&I::fsno, parse_order_type>("fsno"),
};

// One quantity block, read once the own keys are in; its keys in the order
// missing keys are named in.
template <Q I::*Block>
constexpr std::array<Field<I>, 9> quantity_block(const std::array<std::string_view, 9>& keys) {
  // keys[i] must follow the member order of this call. For example, the fourth round-lot key
  // "fsdm" fills buy_value.
  return {quantity<Block, &Q::lastday_qty>(keys[0]),  quantity<Block, &Q::buy_qty>(keys[1]),
          quantity<Block, &Q::buy_filled_qty>(keys[2]), quantity<Block, &Q::buy_value>(keys[3]),
          quantity<Block, &Q::today_qty>(keys[4]),    quantity<Block, &Q::tradable_qty>(keys[5]),
          quantity<Block, &Q::sell_qty>(keys[6]),     quantity<Block, &Q::sell_filled_qty>(keys[7]),
          quantity<Block, &Q::sell_value>(keys[8])};
}

constexpr auto kRoundLot = quantity_block<&I::round_lot>(
    {"fsda", "fsdo", "fsdr", "fsdm", "fsdz", "fsca", "fsco", "fscr", "fscm"});
constexpr auto kOddLot = quantity_block<&I::odd_lot>(
    {"fsde", "fsdb", "fsdv", "fsdn", "fsdw", "fsce", "fscb", "fscv", "fscn"});

// Three specs over one record type, each covering only its own keys, so each pass passes over the
// other members.
constexpr RecordSpec<I> kOwnSpec{"InventoryInner", kOwnKeys};
constexpr RecordSpec<I> kRoundLotSpec{"InventoryInner", kRoundLot};
constexpr RecordSpec<I> kOddLotSpec{"InventoryInner", kOddLot};

// The reply itself: only "XBFTXACC" is read.
struct InventoryResponse {
  static constexpr std::string_view name = "InventoryResponse";
  static constexpr std::string_view key = "XBFTXACC";
};

}  // namespace

}  // namespace wire

Result<InventoryInner> read_inventory_inner(const Json& element) {
  // Non-objects, arrays included, are rejected before any pass runs.
  if (!element.is_object()) return wire::invalid_type(element, "struct InventoryInner");
  InventoryInner record{};
  // Pass order sets error order: a missing own key is reported before any quantity is looked at.
  for (const wire::RecordSpec<InventoryInner>* part :
       {&wire::kOwnSpec, &wire::kRoundLotSpec, &wire::kOddLotSpec}) {
    ZELAN_RETURN_IF_ERROR(wire::read_record_in_place(element, *part, record));
  }
  return record;
}

StockInventory to_stock_inventory(InventoryInner inner) {
  // A reference into inner; it stays valid because round_lot is never moved from.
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
  // For every other order type, odd keeps the zeroed block set above.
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
  // A member that does not read becomes the reading-failure error.
  if (!part.ok()) return wire::reading_failure(part.error());
  // An absent or null "XBFTXACC" means no positions, not an error.
  if (!part.value()) return std::vector<StockInventory>{};
  const Json* list = json_at(*part.value(), "/XBBACCFSS/XBBACCFSS");
  // A missing list inside the member is also an empty result.
  if (list == nullptr) return std::vector<StockInventory>{};
  return wire::collect_records<&stock_inventory_from_value>(*list);
}

}  // namespace zelan
