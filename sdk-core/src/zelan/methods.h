// Request framing: the gateway's request envelope.
//
// A request is one text frame: the header object ("_intf" when the method
// has an interface code, "_oprn", "_requestID") immediately followed by the
// body object, both compact with their keys in byte order.
//
// Thread rules: pure functions and constants.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// How long one request waits for its reply. A gateway that keeps the
// connection alive but never answers one request (or answers with a frame
// that cannot be paired with it) ends the wait with Timeout after this long;
// for an order the state is then unknown and is looked up with the order
// queries. A call that sends several requests in turn (the logins with their
// symbol maps, the realized gains) waits this long for each.
inline constexpr std::chrono::seconds kReplyTimeout{60};

// A gateway method as the call sites name it.
struct GatewayMethod {
  std::string_view oprn;      // "_oprn", e.g. "SetXBFTXOrd"
  std::string_view intf;      // "_intf"; empty = the header carries no "_intf"
  bool is_signed = false;     // the body is signed when a certificate is loaded
};

// Every gateway method the SDK calls.
namespace methods {
inline constexpr GatewayMethod kMfaAuth{"AthMFAAUTHN", "", false};
inline constexpr GatewayMethod kPasswordAuth{"AthPWDAUTHN", "", false};
inline constexpr GatewayMethod kApiKeyAuth{"AthAPIAUTHN", "", false};
inline constexpr GatewayMethod kThirdPartyAuth{"Ath3rdAUTHN", "", false};
inline constexpr GatewayMethod kRecover{"XCPRecover", "", false};
inline constexpr GatewayMethod kSymbolMapping{"GetNFOMacomExt", "TAOBOConMgmt", false};
inline constexpr GatewayMethod kStockOrderEntry{"SetXBFTXOrd", "ICPXBF", true};
inline constexpr GatewayMethod kTransferQuery{"LetXBFTXORD", "ICPXBF", false};
inline constexpr GatewayMethod kOrderResults{"GetXBFTXOrd", "ICPXBF", false};
inline constexpr GatewayMethod kConditionGet{"GetXBFTXOrd", "LTWKAVRED", false};
inline constexpr GatewayMethod kConditionSet{"AtxXBFTXORD", "LTWKAVRED", true};
inline constexpr GatewayMethod kAuthenticatePhase2 = kMfaAuth;
inline constexpr GatewayMethod kEstimateMargin{"WktXBFTXAcc", "ICPXBF", false};
inline constexpr GatewayMethod kMarginLoanQuota{"RepXBIFSINS", "ICPXBI", false};
inline constexpr GatewayMethod kRealizedProfit{"RepXBBOPLDR", "ICPXBB", false};
inline constexpr GatewayMethod kFutOptPlaceOrder{"SetXBFTXOrd", "ICPXBF", true};
// Stock account queries.
inline constexpr GatewayMethod kInventories{"WktXBFTXAcc", "ICPXBF", false};
inline constexpr GatewayMethod kBankBalance{"RepXBBASLDR", "ICPXBB", false};
inline constexpr GatewayMethod kSettlement{"RepXBBOPLDR", "ICPXBB", false};
inline constexpr GatewayMethod kMaintenance{"MTMXPXFIAST", "XCPRAL", false};
// Futures and options accounting: margin equity, closed positions, positions.
inline constexpr GatewayMethod kFutOptEquity{"GetCAFMAFun", "TAOBBInvMgmt", false};
inline constexpr GatewayMethod kFutOptCloseRecords{"GetOBBInvoi", "TAOBBInvMgmt", false};
inline constexpr GatewayMethod kFutOptPositions{"GetOBBPosit", "TAOBBInvMgmt", false};
// Stock batches: entries are signed, the batch list and detail never.
inline constexpr GatewayMethod kStockBatchEntry{"BatXBFTXOrd", "ICPXBF", true};
inline constexpr GatewayMethod kStockBatchQuery{"BatXBFTXOrd", "ICPXBF", false};
inline constexpr GatewayMethod kFillHistory{"GetXBFTXFIL", "ICPXBF", false};
// Stock information, quotes, reservations and transfers: never signed.
inline constexpr GatewayMethod kSymbolQuote{"GetNFSLists", "TASBSComMgmt", false};
inline constexpr GatewayMethod kSymbolSnapshot{"JetXPJDXJOB", "XCPRAL", false};
inline constexpr GatewayMethod kReservationApply{"VetXBFTXORD", "ICPXBF", false};
inline constexpr GatewayMethod kReservationQuery = kTransferQuery;
// Futures and options batches: entries are signed, the batch list and detail
// never.
inline constexpr GatewayMethod kFutOptBatchEntry{"BatXBFTXOrd", "ICPXBF", true};
inline constexpr GatewayMethod kFutOptBatchQuery{"BatXBFTXOrd", "ICPXBF", false};
}  // namespace methods

// A request as the connector takes it: the body object of the request
// record, as a value tree or as its text, and the record's printed form
// (shown in trace lines; made only while TRACE lines are written).
struct MethodRequest {
  Json body;
  std::string printed;
  // The body's text, made without the tree; when set, `body` is not used
  // (a request that is signed is read back into a tree for the signer).
  std::optional<std::string> body_text = std::nullopt;
};

// Whether request records are printed for the trace lines.
bool trace_requests();

// The request of a request record (a Command, or a login phase record), its
// body as text.
template <req::Described R>
MethodRequest method_request(const R& record) {
  return MethodRequest{Json(), trace_requests() ? req::printed_form(record) : std::string(),
                       req::request_body_text(record)};
}

// The same request with its body as a value tree, for a caller that adds to
// the body before it is sent.
template <req::Described R>
MethodRequest method_request_tree(const R& record) {
  return MethodRequest{req::request_body(record),
                       trace_requests() ? req::printed_form(record) : std::string()};
}

// Decimal text of a request counter value: "0", "1", ... "4294967295".
std::string request_id_text(std::uint32_t counter_value);

// The header object {"_intf"?, "_oprn", "_requestID"} as text, keys in
// byte order; "_intf" only when `method.intf` is set.
void append_request_header(std::string& out, const GatewayMethod& method, std::string_view request_id);

// The frame's text: the header immediately followed by the body (its text,
// or the tree's), nothing between or around.
std::string request_frame(const GatewayMethod& method, std::string_view request_id,
                          const MethodRequest& request);

}  // namespace zelan
