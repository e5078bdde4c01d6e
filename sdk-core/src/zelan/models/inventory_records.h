// Stock inventory records: the wire element of the inventory reply
// (`InventoryInner`, round-lot and odd-lot quantities side by side in one
// object) and the record JavaScript sees (`StockInventory`, the round-lot
// quantities as its own properties and the odd-lot ones under `odd`).
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// One block of quantities of a stock position (round lots or odd lots).
struct InventoryQuantities {
  std::int32_t lastday_qty = 0;
  std::int32_t buy_qty = 0;
  std::int32_t buy_filled_qty = 0;
  std::int32_t buy_value = 0;
  std::int32_t today_qty = 0;
  std::int32_t tradable_qty = 0;
  std::int32_t sell_qty = 0;
  std::int32_t sell_filled_qty = 0;
  std::int32_t sell_value = 0;
  bool operator==(const InventoryQuantities&) const = default;
};

constexpr auto describe(std::type_identity<InventoryQuantities>) {
  using R = InventoryQuantities;
  using namespace req;
  return record<R>("InventoryQuantities", shown("lastday_qty", &R::lastday_qty),
                   shown("buy_qty", &R::buy_qty), shown("buy_filled_qty", &R::buy_filled_qty),
                   shown("buy_value", &R::buy_value), shown("today_qty", &R::today_qty),
                   shown("tradable_qty", &R::tradable_qty), shown("sell_qty", &R::sell_qty),
                   shown("sell_filled_qty", &R::sell_filled_qty),
                   shown("sell_value", &R::sell_value));
}

// One stock position of an account as JavaScript sees it.
struct StockInventory {
  std::string date;
  std::string account;
  std::string branch_no;
  std::string stock_no;
  OrderType order_type = OrderType::UnDefined;
  std::int32_t lastday_qty = 0;
  std::int32_t buy_qty = 0;
  std::int32_t buy_filled_qty = 0;
  std::int32_t buy_value = 0;
  std::int32_t today_qty = 0;
  std::int32_t tradable_qty = 0;
  std::int32_t sell_qty = 0;
  std::int32_t sell_filled_qty = 0;
  std::int32_t sell_value = 0;
  InventoryQuantities odd;  // zeros unless the position is a cash (`Stock`) one
  bool operator==(const StockInventory&) const = default;
};

constexpr auto describe(std::type_identity<StockInventory>) {
  using R = StockInventory;
  using namespace req;
  return record<R>("StockInventory", shown("date", &R::date), shown("account", &R::account),
                   shown("branch_no", &R::branch_no), shown("stock_no", &R::stock_no),
                   shown("order_type", &R::order_type), shown("lastday_qty", &R::lastday_qty),
                   shown("buy_qty", &R::buy_qty), shown("buy_filled_qty", &R::buy_filled_qty),
                   shown("buy_value", &R::buy_value), shown("today_qty", &R::today_qty),
                   shown("tradable_qty", &R::tradable_qty), shown("sell_qty", &R::sell_qty),
                   shown("sell_filled_qty", &R::sell_filled_qty),
                   shown("sell_value", &R::sell_value), shown("odd", &R::odd));
}

// One element of the inventory reply's list, as the gateway writes it: the
// own keys ("date", "ptid", "comp" a number, "symb", "fsno" an order type
// code) and the two quantity blocks, every quantity a required 32-bit
// integer. It is read in three passes over its members, each ending with
// its missing keys named in this order: the own keys, then the round-lot
// block ("fsda" ... "fscm"), then the odd-lot block ("fsde" ... "fscn"); so
// a missing own key is named before any quantity is looked at.
struct InventoryInner {
  std::string date;
  std::string ptid;
  std::string comp;
  std::string symb;
  OrderType fsno = OrderType::UnDefined;
  InventoryQuantities round_lot;
  InventoryQuantities odd_lot;
  bool operator==(const InventoryInner&) const = default;
};

// Reads one list element: a JSON object only ("invalid type: {found},
// expected struct InventoryInner" otherwise, an array included).
Result<InventoryInner> read_inventory_inner(const Json& element);

// The public record: fields one to one, the odd-lot block zeroed for every
// order type but `Stock`.
StockInventory to_stock_inventory(InventoryInner inner);

// Reads one list element into the public record (a reader error on failure).
Result<StockInventory> stock_inventory_from_value(const Json& element);

// The positions of a status-checked inventory reply: none ("XBFTXACC"
// absent or null, or nothing at "/XBBACCFSS/XBBACCFSS" inside it) is an
// empty list; a reply that is not an object (or one-element array), a list
// that is not an array or an element that does not read is
// ResponseParseError with the reader's text.
Result<std::vector<StockInventory>> stock_inventories_from_reply(const Json& reply);

}  // namespace zelan
