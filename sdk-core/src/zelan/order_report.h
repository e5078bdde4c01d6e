// Pushed order, order-change and fill reports: the message text that travels
// with each report, and the report record read from the body.
//
// Thread rules: pure functions; they run on the incoming-message thread.
#pragma once

#include <optional>
#include <string>

#include "base/flat_json.h"
#include "base/json.h"
#include "base/result.h"
#include "zelan/events.h"

namespace zelan {

// The message of a report body: "[{txen|tten}]{txec|ttec}" when a bracket
// text is present (the code part empty when neither code key is a text);
// absent without one; kPriceStabilizationText (zelan/models/order_steps.h)
// when "ttck" is exactly "9090". The message is kept as every message text
// is (bounded_message_text, base/error.h): a long one is cut; the record read
// from the same body keeps its texts whole.
// A key counts only when its value is a JSON string. Never fails.
std::optional<std::string> report_message(const Json& body);

// An order or order-change report: its message and its order record.
template <class Record>
struct ParsedReport {
  std::optional<std::string> message;
  Record record;
};

// Reads an order or order-change report body: `Record` is OrderResult for a
// stock report, FutOptOrderResult for a futures and options one. Fails with
// the order-result reader's error when the body does not fit the record.
template <class Record>
Result<ParsedReport<Record>> parse_reply(const Json& body);

// The callback message of kind `kind` (0 to 5) for a pushed report body: its
// message and the record read from the body (order result or fill). Fails
// with the record reader's error when the body does not fit the record.
Result<CallbackMessage> report_callback(CallbackMessage::Kind kind, const Json& body);
// The same from a flat body (base/flat_json.h): the same message or error as
// from the body's tree.
Result<CallbackMessage> report_callback(CallbackMessage::Kind kind, const FlatObject& body);

}  // namespace zelan
