// Futures and options wire records read key by key: the close-record
// element `InventoryInner` with its journal entries `InventoryCell` (the
// fill record is in fill_records.h; what the close-record query makes of
// them is its own); and the estimate-margin request built from a decoded
// order.
//
// Thread rules: plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zelan/models/enums.h"
#include "zelan/models/request_order.h"
#include "zelan/models/request_query.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// One element of "/OBBINVOIS/OBBINVOIS" (wire name "InventoryInner").
struct FutOptInventoryInner {
  std::string date;
  std::string comp;  // a number on the wire
  std::string sett;  // a number on the wire
  std::int32_t coli = 0;
  std::string comm;
  FutOptOrderType ortr = FutOptOrderType::UnDefined;
  std::string mark;
  std::string symb;
  std::string exdt;  // a number on the wire
  std::optional<double> stpr;  // tenths
  std::optional<CallPut> capu;  // lenient form
  BSAction losh = BSAction::UnDefined;
  double pric = 0;
  std::int32_t lots = 0;
  std::optional<Json> cafjourns;  // {"CAFJOURNS": [InventoryCell...]}
  bool operator==(const FutOptInventoryInner&) const = default;
};

// One journal entry of a close record (wire name "InventoryCell").
struct FutOptInventoryCell {
  std::int64_t jono = 0;  // 10 fee entry, 20 tax entry
  std::string curr;
  std::string acco;
  double joco = 0;
  double jocr = 0;
  double jocv = 0;
  double joci = 0;
  double jodo = 0;
  double jodr = 0;
  double jodv = 0;
  double jodi = 0;
  bool operator==(const FutOptInventoryCell&) const = default;
};

namespace wire {
template <>
struct WireRecord<FutOptInventoryInner> {
  static const RecordSpec<FutOptInventoryInner> spec;
};
template <>
struct WireRecord<FutOptInventoryCell> {
  static const RecordSpec<FutOptInventoryCell> spec;
};
}  // namespace wire

// The estimate-margin request of a decoded order (symbols taken apart and
// strike texts set): operation EstimateMargin whatever the order holds, every
// other field the order's value of the same meaning; the date, price and
// user-defined text are dropped.
EstimateMarginRequest estimate_margin_request_from_order(FutOptWireOrder order);

}  // namespace zelan
