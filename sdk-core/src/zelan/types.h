// Shared reply types: the header records of an incoming gateway message, the
// status block of a reply and the reply status check, and the errors the
// incoming-message router builds.
//
// Every text frame the gateway sends holds two JSON values back to back: a
// header, then a body. The header decides what the frame is: a reply to a
// method call (`ResponseHeader`), a pushed notification (`NotifyHeader`), a
// system message (`SystemHeader`) or anything else (`Header`).
//
// Thread rules: pure functions over values; no state, no locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "base/flat_json.h"
#include "base/json.h"
#include "base/result.h"

namespace zelan {

// The header of a reply to a method call.
struct ResponseHeader {
  std::optional<std::string> oprn;          // "_oprn"
  std::string request_id;                   // "_requestID" (required)
  std::int64_t z = 0;                       // "Z" (required)
  std::int64_t code = 0;                    // "_code" (required)
  std::optional<std::string> mesg;          // "_mesg"
  std::optional<std::string> time;          // "_time"
  std::optional<std::string> content_type;  // "Content-Type"
  std::optional<Json> value;                // "value"
  bool operator==(const ResponseHeader&) const = default;
};

// The header of a pushed notification; `t` is its topic.
struct NotifyHeader {
  std::string c;  // "_c"
  std::string t;  // "_t"
  std::string u;  // "U"
  bool operator==(const NotifyHeader&) const = default;
};

// The header of a system message.
struct SystemHeader {
  std::string c;                    // "_c"
  std::string t;                    // "_t"
  std::int64_t z = 0;               // "Z"
  std::int64_t code = 0;            // "_code"
  std::optional<std::string> mesg;  // "_mesg"
  std::string time;                 // "_time"
  bool operator==(const SystemHeader&) const = default;
};

// The header of any other message; every field optional.
struct Header {
  std::optional<std::string> intf;   // "_intf"
  std::optional<std::string> oprn;   // "_oprn"
  std::optional<std::string> atom;   // "_atom"
  std::optional<std::string> c;      // "_c"
  std::optional<std::string> t;      // "_t"
  std::optional<std::int64_t> z;     // "Z"
  std::optional<std::int64_t> code;  // "_code"
  std::optional<std::string> mesg;   // "_mesg"
  std::optional<std::string> time;   // "_time"
  bool operator==(const Header&) const = default;
};

// A push header: a notification or a system message.
using PushHeaders = std::variant<NotifyHeader, SystemHeader>;
// The header of one incoming message, by kind.
using Headers = std::variant<ResponseHeader, PushHeaders, Header>;

// Reads a header value as the first kind it fits, tried in the order
// ResponseHeader, NotifyHeader, SystemHeader, Header (object or array form).
// A header that fits none fails with the plain message
// "data did not match any variant of untagged enum Headers".
Result<Headers> read_message_headers(const Json& header);
// The topic ("_t") of a flat header (base/flat_json.h) when
// read_message_headers would read it as a NotifyHeader without trying a
// ResponseHeader first (it has "U" and no "_requestID"); nullopt otherwise.
// The view is into the header's text.
std::optional<std::string_view> flat_notify_topic(const FlatObject& header);
// The request identifier of a flat header that read_message_headers reads as
// a ResponseHeader, unless its "Content-Type" is "text/html" (such a reply
// answers its call with an error); nullopt otherwise.
std::optional<std::string> flat_reply_to(const FlatObject& header);

// The status block "TAStatus" of a reply.
struct TAStatus {
  std::string date;
  std::string time;
  std::int64_t code = 0;
  std::int64_t count = 0;
  std::optional<std::string> cause;
  std::optional<std::string> erro;
  bool operator==(const TAStatus&) const = default;
};

// Reads a status block (object form, or an array of its six fields in order);
// fails with the record reader's text.
Result<TAStatus> read_ta_status(const Json& value);

// The reply status check, applied to every method reply before its records
// are read. Hands the reply back unchanged unless its "/TAStatus" block
// reports a failure (code not 0, or "erro" present and not exactly "0"):
// then `ResponseError` with the block's "cause" (empty when absent; a long
// one cut as every message text is, bounded_message_text in base/error.h). An
// unreadable block is `ResponseParseError` with the reader's text. A batch
// detail reply ("/TASystem/oprn" is "BatXBFTXOrd" and "/XBFTXORDS" exists)
// is handed back unchecked.
Result<Json> check_response_status(Json reply);

// Whether check_response_status would hand back, unchanged, a reply whose
// body reads as the flat objects `body` (base/flat_json.h) and check it on
// the way: true only when the body carries no failing or unreadable status
// block and is no batch detail reply. False also when the check would refuse
// the reply: the caller then reads the body's tree, which gives the error.
bool flat_status_passes(const FlatObjects& body);

// A deep, independent copy of a JSON value.
Json clone_json_value(const Json& value);

// Errors the incoming-message router builds for notifications; neither
// carries a request identifier.
// ResponseFormatError "無效的主題格式: {topic}".
SdkError topic_format_error(std::string_view topic);
// ResponseParseError "Failed to deserialize calendar data: {reader text}".
SdkError calendar_data_error(std::string_view reader_text);

}  // namespace zelan
