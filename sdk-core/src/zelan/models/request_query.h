// Body records of the queries and of the other gateway requests that are not
// orders or order changes. Each travels as the `data` of a Command; the
// comment above each record names the gateway method and interface.
//
// Field kinds: texts always written; optional texts and enumerations left out
// when absent (never null); 32-bit integers always written as numbers.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "zelan/models/enums.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// ---------------------------------------------------------------- order queries

// "GetXBFTXOrd" on "ICPXBF": stock order results and their details.
struct OrderResultRequest {
  std::string date;
  std::optional<std::string> date1;
  std::optional<std::string> txse;
  std::optional<std::string> symbol;
  std::optional<std::string> verb;
  std::optional<MarketType> market_type;
  std::int32_t _zero = 0;
};
constexpr auto describe(std::type_identity<OrderResultRequest>) {
  using R = OrderResultRequest;
  using namespace req;
  return record<R>("OrderResultRequest", field("date", "date", &R::date),
                   field("date1", "date1", &R::date1), field("txse", "txse", &R::txse),
                   field("symbol", "symb", &R::symbol), field("verb", "_verb", &R::verb),
                   field("market_type", "lino", &R::market_type), field("_zero", "_zero", &R::_zero));
}

// "GetXBFTXOrd" on "ICPXBF": futures and options order results, details and
// history. `market_type2` is written after `market_type` under the same key
// "lino" (as an array of numbers), so when both are set the list is sent.
struct FutOptOrderResultRequest {
  std::optional<std::string> date;
  std::optional<std::string> date1;
  std::optional<std::string> txse;
  std::optional<std::string> symbol;
  std::optional<std::string> verb;
  std::optional<FutOptMarketType> market_type;
  std::optional<std::vector<std::int32_t>> market_type2;
  std::int32_t _zero = 0;
};
constexpr auto describe(std::type_identity<FutOptOrderResultRequest>) {
  using R = FutOptOrderResultRequest;
  using namespace req;
  return record<R>("FutOptOrderResultRequest", field("date", "date", &R::date),
                   field("date1", "date1", &R::date1), field("txse", "txse", &R::txse),
                   field("symbol", "symb", &R::symbol), field("verb", "_verb", &R::verb),
                   field("market_type", "lino", &R::market_type),
                   field("market_type2", "lino", &R::market_type2),
                   field("_zero", "_zero", &R::_zero));
}

// "GetXBFTXOrd" on "ICPXBF": stock order history.
struct OrderHistoryRequest {
  std::string date;
  std::optional<std::string> date1;
  std::int32_t verb = 0;
  std::int32_t _zero = 0;
};
constexpr auto describe(std::type_identity<OrderHistoryRequest>) {
  using R = OrderHistoryRequest;
  using namespace req;
  return record<R>("OrderHistoryRequest", field("date", "date", &R::date),
                   field("date1", "date1", &R::date1), field("verb", "_verb", &R::verb),
                   field("_zero", "_zero", &R::_zero));
}

// "GetXBFTXFIL" on "ICPXBF": stock fill history.
struct DealtHistoryRequest {
  std::string date;
  std::optional<std::string> date1;
  std::int32_t _zero = 0;
};
constexpr auto describe(std::type_identity<DealtHistoryRequest>) {
  using R = DealtHistoryRequest;
  using namespace req;
  return record<R>("DealtHistoryRequest", field("date", "date", &R::date),
                   field("date1", "date1", &R::date1), field("_zero", "_zero", &R::_zero));
}

// "GetXBFTXFIL" on "ICPXBF": futures and options fill history. Prints under
// the same name as the stock record.
struct FutOptDealtHistoryRequest {
  FutOptMarketType market_type = FutOptMarketType::Future;
  std::string date;
  std::optional<std::string> date1;
  std::int32_t _zero = 0;
};
constexpr auto describe(std::type_identity<FutOptDealtHistoryRequest>) {
  using R = FutOptDealtHistoryRequest;
  using namespace req;
  return record<R>("DealtHistoryRequest", field("market_type", "lino", &R::market_type),
                   field("date", "date", &R::date), field("date1", "date1", &R::date1),
                   field("_zero", "_zero", &R::_zero));
}

// "BatXBFTXOrd" on "ICPXBF": the batches of a day (stock and futures/options).
struct BatchOrderListRequest {
  Oxtp oxtp = Oxtp::BatchOrderList;
  std::string date;
};
constexpr auto describe(std::type_identity<BatchOrderListRequest>) {
  using R = BatchOrderListRequest;
  using namespace req;
  return record<R>("BatchOrderListRequest", field("oxtp", "_oxtp", &R::oxtp),
                   field("date", "date", &R::date));
}

// "BatXBFTXOrd" on "ICPXBF": the orders of one batch.
struct BatchOrderDetailRequest {
  Oxtp oxtp = Oxtp::BatchOrderDetail;
  std::string date;
  std::string batch_seq_no;
};
constexpr auto describe(std::type_identity<BatchOrderDetailRequest>) {
  using R = BatchOrderDetailRequest;
  using namespace req;
  return record<R>("BatchOrderDetailRequest", field("oxtp", "_oxtp", &R::oxtp),
                   field("date", "date", &R::date), field("batch_seq_no", "txse", &R::batch_seq_no));
}

// ---------------------------------------------------------------- stock account queries

// "WktXBFTXAcc" on "ICPXBF": inventories.
struct Inventory {
  std::string lino;
  std::string sess;
  std::string txcp;
};
constexpr auto describe(std::type_identity<Inventory>) {
  using R = Inventory;
  using namespace req;
  return record<R>("Inventory", field("lino", "lino", &R::lino), field("sess", "sess", &R::sess),
                   field("txcp", "txcp", &R::txcp));
}

// "RepXBBASLDR" on "ICPXBB": bank balance.
struct BankRemain {
  std::string asac;
  std::string txcp;
};
constexpr auto describe(std::type_identity<BankRemain>) {
  using R = BankRemain;
  using namespace req;
  return record<R>("BankRemain", field("asac", "asac", &R::asac), field("txcp", "txcp", &R::txcp));
}

// "RepXBBASLDR" on "ICPXBB": unrealized gains and losses.
struct UnrealizedProfit {
  std::string _oxtp;
  std::string asac;
  std::string txcp;
};
constexpr auto describe(std::type_identity<UnrealizedProfit>) {
  using R = UnrealizedProfit;
  using namespace req;
  return record<R>("UnrealizedProfit", field("_oxtp", "_oxtp", &R::_oxtp),
                   field("asac", "asac", &R::asac), field("txcp", "txcp", &R::txcp));
}

// "RepXBBOPLDR" on "ICPXBB": realized gains and losses and their summary.
// `date` travels as "agld" and `date1` as "date".
struct RealizedProfit {
  std::string _oxtp;
  std::string asac;
  std::string peri;
  std::string txcp;
  std::string date;
  std::string date1;
};
constexpr auto describe(std::type_identity<RealizedProfit>) {
  using R = RealizedProfit;
  using namespace req;
  return record<R>("RealizedProfit", field("_oxtp", "_oxtp", &R::_oxtp),
                   field("asac", "asac", &R::asac), field("peri", "peri", &R::peri),
                   field("txcp", "txcp", &R::txcp), field("date", "agld", &R::date),
                   field("date1", "date", &R::date1));
}

// "RepXBBOPLDR" on "ICPXBB": settlements.
struct QuerySettlementsRequest {
  std::string _oxtp;
  std::string asac;
  std::string peri;
};
constexpr auto describe(std::type_identity<QuerySettlementsRequest>) {
  using R = QuerySettlementsRequest;
  using namespace req;
  return record<R>("QuerySettlementsRequest", field("_oxtp", "_oxtp", &R::_oxtp),
                   field("asac", "asac", &R::asac), field("peri", "peri", &R::peri));
}

// "MTMXPXFIAST" on "XCPRAL": maintenance ratio.
struct MaintenanceNew {
  std::string mode;
  std::string txcp;
  std::string asac;
  std::string ptid;
};
constexpr auto describe(std::type_identity<MaintenanceNew>) {
  using R = MaintenanceNew;
  using namespace req;
  return record<R>("MaintenanceNew", field("mode", "mode", &R::mode),
                   field("txcp", "txcp", &R::txcp), field("asac", "asac", &R::asac),
                   field("ptid", "ptid", &R::ptid));
}

// "RepXBIFSINS" on "ICPXBI": margin quota, day-trade and stock information.
struct MarginLoanQuota {
  std::string lino;
  std::string symb;
  std::string _mref;
};
constexpr auto describe(std::type_identity<MarginLoanQuota>) {
  using R = MarginLoanQuota;
  using namespace req;
  return record<R>("MarginLoanQuota", field("lino", "lino", &R::lino),
                   field("symb", "symb", &R::symb), field("_mref", "_mref", &R::_mref));
}

// ---------------------------------------------------------------- symbol information

// "GetNFSLists" on "TASBSComMgmt": a stock quote.
struct QuerySymbolQuote {
  std::string lino;
  std::string symb;
  std::string date;
};
constexpr auto describe(std::type_identity<QuerySymbolQuote>) {
  using R = QuerySymbolQuote;
  using namespace req;
  return record<R>("QuerySymbolQuote", field("lino", "lino", &R::lino),
                   field("symb", "symb", &R::symb), field("date", "date", &R::date));
}

// "JetXPJDXJOB" on "XCPRAL": symbol snapshots. Its own "domn" and "comp"
// replace the envelope's domain and branch number.
struct QuerySymbolSnapshot {
  std::string domn;
  std::string peri;
  std::string date;
  std::string lino;
  std::string mode;
  std::string comp;
  std::string ptid;
  std::string file;
  std::string revi;
  std::string jdst;
};
constexpr auto describe(std::type_identity<QuerySymbolSnapshot>) {
  using R = QuerySymbolSnapshot;
  using namespace req;
  return record<R>("QuerySymbolSnapshot", field("domn", "domn", &R::domn),
                   field("peri", "peri", &R::peri), field("date", "date", &R::date),
                   field("lino", "lino", &R::lino), field("mode", "mode", &R::mode),
                   field("comp", "comp", &R::comp), field("ptid", "ptid", &R::ptid),
                   field("file", "file", &R::file), field("revi", "revi", &R::revi),
                   field("jdst", "jdst", &R::jdst));
}

// "GetNFOMacomExt" on "TAOBOConMgmt": the futures and options symbol
// metadata loaded after each login.
struct FutOptItems {
  FutOptMarketType market_type = FutOptMarketType::Future;
  std::string mark;
};
constexpr auto describe(std::type_identity<FutOptItems>) {
  using R = FutOptItems;
  using namespace req;
  return record<R>("FutOptItems", field("market_type", "lino", &R::market_type),
                   field("mark", "mark", &R::mark));
}

// ---------------------------------------------------------------- reservations and transfers

// "VetXBFTXORD" on "ICPXBF": cash reservation.
struct RawReserveCashApply {
  std::string form;
  std::string lino;
  std::string symb;
  std::string txsh;
};
constexpr auto describe(std::type_identity<RawReserveCashApply>) {
  using R = RawReserveCashApply;
  using namespace req;
  return record<R>("RawReserveCashApply", field("form", "_form", &R::form),
                   field("lino", "lino", &R::lino), field("symb", "symb", &R::symb),
                   field("txsh", "txsh", &R::txsh));
}

// "LetXBFTXORD" on "ICPXBF": cash reservations.
struct RawReserveCashQuery {
  std::string form;
  std::string oxtz;
  std::optional<std::string> date;
  std::optional<std::string> rtdt;
};
constexpr auto describe(std::type_identity<RawReserveCashQuery>) {
  using R = RawReserveCashQuery;
  using namespace req;
  return record<R>("RawReserveCashQuery", field("form", "_form", &R::form),
                   field("oxtz", "_oxtz", &R::oxtz), field("date", "date", &R::date),
                   field("rtdt", "rtdt", &R::rtdt));
}

// "VetXBFTXORD" on "ICPXBF": stock reservation.
struct RawReserveStockApply {
  std::string form;
  std::string lino;
  std::string symb;
  std::string txsh;
};
constexpr auto describe(std::type_identity<RawReserveStockApply>) {
  using R = RawReserveStockApply;
  using namespace req;
  return record<R>("RawReserveStockApply", field("form", "_form", &R::form),
                   field("lino", "lino", &R::lino), field("symb", "symb", &R::symb),
                   field("txsh", "txsh", &R::txsh));
}

// "LetXBFTXORD" on "ICPXBF": reserved stocks.
struct RawReserveStockQuery {
  std::string form;
  std::optional<std::string> mark;
  std::optional<std::string> symb;
};
constexpr auto describe(std::type_identity<RawReserveStockQuery>) {
  using R = RawReserveStockQuery;
  using namespace req;
  return record<R>("RawReserveStockQuery", field("form", "_form", &R::form),
                   field("mark", "mark", &R::mark), field("symb", "symb", &R::symb));
}

// "VetXBFTXORD" on "ICPXBF": share transfer.
struct RawTransferStockApply {
  std::string form;
  std::string symb;
  std::string txsh;
  std::string op_b;
  std::string op_a;
};
constexpr auto describe(std::type_identity<RawTransferStockApply>) {
  using R = RawTransferStockApply;
  using namespace req;
  return record<R>("RawTransferStockApply", field("form", "_form", &R::form),
                   field("symb", "symb", &R::symb), field("txsh", "txsh", &R::txsh),
                   field("op_b", "op_b", &R::op_b), field("op_a", "op_a", &R::op_a));
}

// "LetXBFTXORD" on "ICPXBF": transfers and the transferable inventory. Its
// "_oxtp" replaces the operation code of the envelope's common part.
struct RawTransferQuery {
  std::string form;
  std::string oxtz;
  std::optional<std::string> date;
  std::optional<std::string> rtdt;
  std::optional<std::string> mark;
  std::optional<std::string> symb;
};
constexpr auto describe(std::type_identity<RawTransferQuery>) {
  using R = RawTransferQuery;
  using namespace req;
  return record<R>("RawTransferQuery", field("form", "_form", &R::form),
                   field("oxtz", "_oxtp", &R::oxtz), field("date", "date", &R::date),
                   field("rtdt", "rtdt", &R::rtdt), field("mark", "mark", &R::mark),
                   field("symb", "symb", &R::symb));
}

// ---------------------------------------------------------------- futures and options account queries

// "WktXBFTXAcc" on "ICPXBF": estimated margin. "txsh" is null without a lot.
struct EstimateMarginRequest {
  Oxtp oxtp = Oxtp::EstimateMargin;
  FutOptMarketType market_type = FutOptMarketType::Future;
  BSAction buy_sell = BSAction::Buy;
  std::string symbol;
  std::string market;
  std::string expired_date;
  std::optional<std::int64_t> lot;
  std::optional<CallPut> call_put;
  std::optional<std::string> exercise_price;
  std::optional<std::string> second_symbol;
  std::optional<CallPut> second_call_put;
  std::optional<std::string> second_exercise_price;
  std::optional<std::string> second_expired_date;
  std::optional<BSAction> second_buy_sell;
};
constexpr auto describe(std::type_identity<EstimateMarginRequest>) {
  using R = EstimateMarginRequest;
  using namespace req;
  return record<R>("EstimateMarginRequest", field("oxtp", "_oxtp", &R::oxtp),
                   field("market_type", "lino", &R::market_type),
                   field("buy_sell", "losh", &R::buy_sell), field("symbol", "symb", &R::symbol),
                   field("market", "mark", &R::market),
                   field("expired_date", "exdt", &R::expired_date),
                   null_field("lot", "txsh", &R::lot), field("call_put", "capu", &R::call_put),
                   field("exercise_price", "stpr", &R::exercise_price),
                   field("second_symbol", "sesy", &R::second_symbol),
                   field("second_call_put", "secp", &R::second_call_put),
                   field("second_exercise_price", "sesp", &R::second_exercise_price),
                   field("second_expired_date", "seed", &R::second_expired_date),
                   field("second_buy_sell", "sels", &R::second_buy_sell));
}

// "GetCAFMAFun" on "TAOBBInvMgmt": margin equity.
struct EquityRequest {
  std::string qcategory;
  std::string bkma;
  std::string qlookup;
};
constexpr auto describe(std::type_identity<EquityRequest>) {
  using R = EquityRequest;
  using namespace req;
  return record<R>("EquityRequest", field("qcategory", "qcategory", &R::qcategory),
                   field("bkma", "bkma", &R::bkma), field("qlookup", "qlookup", &R::qlookup));
}

// "GetOBBInvoi" on "TAOBBInvMgmt": closed-position records.
struct InventoryRequest {
  std::string date;
  std::optional<std::string> date1;
  std::string qcategory;
  std::int32_t dwel = 0;
  std::string qlookup;
};
constexpr auto describe(std::type_identity<InventoryRequest>) {
  using R = InventoryRequest;
  using namespace req;
  return record<R>("InventoryRequest", field("date", "date", &R::date),
                   field("date1", "date1", &R::date1),
                   field("qcategory", "qcategory", &R::qcategory), field("dwel", "dwel", &R::dwel),
                   field("qlookup", "qlookup", &R::qlookup));
}

// "GetOBBPosit" on "TAOBBInvMgmt": single positions.
struct SinglePositionRequest {
  std::string qcategory;
  std::int32_t lino = 0;
  std::int32_t polt = 0;
  std::int32_t polt1 = 0;
  std::int32_t dwel = 0;
  std::int32_t qlookup = 0;
};
constexpr auto describe(std::type_identity<SinglePositionRequest>) {
  using R = SinglePositionRequest;
  using namespace req;
  return record<R>("SinglePositionRequest", field("qcategory", "qcategory", &R::qcategory),
                   field("lino", "lino", &R::lino), field("polt", "polt", &R::polt),
                   field("polt1", "polt1", &R::polt1), field("dwel", "dwel", &R::dwel),
                   field("qlookup", "qlookup", &R::qlookup));
}

// "GetOBBPosit" on "TAOBBInvMgmt": hybrid positions.
struct HybridPositionRequest {
  std::string qcategory;
};
constexpr auto describe(std::type_identity<HybridPositionRequest>) {
  using R = HybridPositionRequest;
  using namespace req;
  return record<R>("HybridPositionRequest", field("qcategory", "qcategory", &R::qcategory));
}

// ---------------------------------------------------------------- conditional orders and events

// "GetXBFTXOrd" on "LTWKAVRED": the conditional-order queries.
struct ConditionGet {
  std::string webapi;
  std::string request;
  std::optional<std::string> lino;
};
constexpr auto describe(std::type_identity<ConditionGet>) {
  using R = ConditionGet;
  using namespace req;
  return record<R>("ConditionGet", field("webapi", "webapi", &R::webapi),
                   field("request", "request", &R::request), field("lino", "lino", &R::lino));
}

// "XCPRecover" (no interface): event recovery. No fields of its own.
struct RecoverEvent {};
constexpr auto describe(std::type_identity<RecoverEvent>) {
  return req::record<RecoverEvent>("RecoverEvent");
}

}  // namespace zelan
