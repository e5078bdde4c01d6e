/*
 * Reads the header and the status block of gateway messages through record tables that map JSON
 * keys to struct members, with required readers (read_text, read_i64) and optional ones
 * (read_opt_*). read_message_headers tries the header kinds in a fixed order and takes the first
 * that reads. flat_notify_topic and flat_reply_to answer the same questions for already flattened
 * headers without building the tree. check_response_status and flat_status_passes apply one shared
 * pass rule, status_passes, to the tree and flat forms of a reply body.
 */
#include "zelan/types.h"

#include <fmt/format.h>

#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {

using wire::field;
using wire::read_i64;
using wire::read_opt_i64;
using wire::read_opt_raw;
using wire::read_opt_text;
using wire::read_text;

// Each entry ties a member to its key and its reader; a required reader makes the record fail when
// its key is missing or of the wrong type.
constexpr wire::Field<ResponseHeader> kResponseFields[] = {
    field<&ResponseHeader::oprn, read_opt_text>("_oprn"),
    field<&ResponseHeader::request_id, read_text>("_requestID"),
    field<&ResponseHeader::z, read_i64>("Z"),
    field<&ResponseHeader::code, read_i64>("_code"),
    field<&ResponseHeader::mesg, read_opt_text>("_mesg"),
    field<&ResponseHeader::time, read_opt_text>("_time"),
    field<&ResponseHeader::content_type, read_opt_text>("Content-Type"),
    field<&ResponseHeader::value, read_opt_raw>("value"),
};
constexpr wire::RecordSpec<ResponseHeader> kResponseHeader{"ResponseHeader", kResponseFields};

constexpr wire::Field<NotifyHeader> kNotifyFields[] = {
    field<&NotifyHeader::c, read_text>("_c"),
    field<&NotifyHeader::t, read_text>("_t"),
    field<&NotifyHeader::u, read_text>("U"),
};
constexpr wire::RecordSpec<NotifyHeader> kNotifyHeader{"NotifyHeader", kNotifyFields};

constexpr wire::Field<SystemHeader> kSystemFields[] = {
    field<&SystemHeader::c, read_text>("_c"),
    field<&SystemHeader::t, read_text>("_t"),
    field<&SystemHeader::z, read_i64>("Z"),
    field<&SystemHeader::code, read_i64>("_code"),
    field<&SystemHeader::mesg, read_opt_text>("_mesg"),
    field<&SystemHeader::time, read_text>("_time"),
};
constexpr wire::RecordSpec<SystemHeader> kSystemHeader{"SystemHeader", kSystemFields};

constexpr wire::Field<Header> kHeaderFields[] = {
    field<&Header::intf, read_opt_text>("_intf"),
    field<&Header::oprn, read_opt_text>("_oprn"),
    field<&Header::atom, read_opt_text>("_atom"),
    field<&Header::c, read_opt_text>("_c"),
    field<&Header::t, read_opt_text>("_t"),
    field<&Header::z, read_opt_i64>("Z"),
    field<&Header::code, read_opt_i64>("_code"),
    field<&Header::mesg, read_opt_text>("_mesg"),
    field<&Header::time, read_opt_text>("_time"),
};
constexpr wire::RecordSpec<Header> kHeader{"Header", kHeaderFields};

// The order of this table is also the order of the six positions in a status block's array form.
constexpr wire::Field<TAStatus> kStatusFields[] = {
    field<&TAStatus::date, read_text>("date"),
    field<&TAStatus::time, read_text>("time"),
    field<&TAStatus::code, read_i64>("code"),
    field<&TAStatus::count, read_i64>("count"),
    field<&TAStatus::cause, read_opt_text>("cause"),
    field<&TAStatus::erro, read_opt_text>("erro"),
};
constexpr wire::RecordSpec<TAStatus> kTAStatus{"TAStatus", kStatusFields};

}  // namespace

namespace {

// An object without a variant's required key cannot be read as that variant:
// it is passed over without building the reader's error.
bool lacks(const Json& header, const char* key) { return header.is_object() && !header.contains(key); }

}  // namespace

// Tries each kind in order and keeps the first that reads. A non-object value, such as an array,
// skips no attempt because lacks is false for it.
Result<Headers> read_message_headers(const Json& header) {
  // An object without "_requestID" cannot be a reply, so it is not tried as one. For example
  // {"_c":…,"_t":…,"U":…} goes straight on to the notify attempt.
  if (!lacks(header, "_requestID")) {
    if (auto response = wire::read_record(header, kResponseHeader); response.ok())
      return Headers(std::move(response).value());
  }
  if (!lacks(header, "U")) {
    if (auto notify = wire::read_record(header, kNotifyHeader); notify.ok())
      return Headers(PushHeaders(std::move(notify).value()));
  }
  // SystemHeader and Header have no skip test: every value that reaches here is tried as both.
  if (auto system = wire::read_record(header, kSystemHeader); system.ok())
    return Headers(PushHeaders(std::move(system).value()));
  if (auto other = wire::read_record(header, kHeader); other.ok())
    return Headers(std::move(other).value());
  return Error::message("data did not match any variant of untagged enum Headers");
}

std::optional<std::string_view> flat_notify_topic(const FlatObject& header) {
  // A header with "_requestID" is treated as a reply attempt first, so it is never reported as a
  // notification here, even when it carries "U".
  if (header.contains("_requestID") || !header.contains("U")) return std::nullopt;
  // The fields of the notify header are required texts: the header reads as
  // one exactly when each of them is a string.
  for (const auto& f : kNotifyFields) {
    // The loop checks every notify field as read_text would: present, required and a string.
    // Otherwise the header would not read as a NotifyHeader.
    const FlatObject::Member* member = header.find(f.key);
    if (f.presence != wire::Presence::Required || f.read_string == nullptr || member == nullptr ||
        !member->is_string)
      return std::nullopt;
  }
  // Cannot be null: "_t" is one of the table's keys, and the loop has just found it as a string.
  return header.find("_t")->string;
}

std::optional<std::string> flat_reply_to(const FlatObject& header) {
  if (!header.contains("_requestID")) return std::nullopt;
  auto response = wire::read_record(header, kResponseHeader);
  // A reply that fails to read, or whose Content-Type is exactly "text/html", gives no identifier.
  if (!response.ok() || (response->content_type && *response->content_type == "text/html"))
    return std::nullopt;
  return std::move(response->request_id);
}

Result<TAStatus> read_ta_status(const Json& value) { return wire::read_record(value, kTAStatus); }

namespace {

// A status block that reports success: code 0, and "erro" absent or exactly "0".
bool status_passes(const TAStatus& status) {
  // Both conditions are needed: code 3 fails, and so does code 0 with erro "00", because only the
  // exact text "0" passes.
  return status.code == 0 && (!status.erro.has_value() || *status.erro == "0");
}

}  // namespace

Result<Json> check_response_status(Json reply) {
  // Batch detail replies carry their per-order outcomes inside the batch.
  if (const Json* system = json_at(reply, "/TASystem"); system && system->is_object()) {
    auto oprn = system->find("oprn");
    if (oprn != system->end() && oprn->is_string() && *oprn == "BatXBFTXOrd" &&
        json_at(reply, "/XBFTXORDS") != nullptr)
      return reply;
  }
  const Json* block = json_at(reply, "/TAStatus");
  // A reply with no "/TAStatus" block passes unchanged.
  if (block == nullptr) return reply;
  auto status = read_ta_status(*block);
  if (!status.ok()) return SdkError::response_parse(wire::error_text(status.error()));
  if (!status_passes(*status))
    return SdkError::with_text(SdkError::Kind::ResponseError, status->cause.value_or(""));
  return reply;
}

bool flat_status_passes(const FlatObjects& body) {
  if (const FlatObject* system = body.find("TASystem")) {
    const FlatObject::Member* oprn = system->find("oprn");
    // A batch detail reply gives false, not true: the caller then takes the tree path, where
    // check_response_status hands it back unchecked.
    if (oprn != nullptr && oprn->is_string && oprn->string == "BatXBFTXOrd" &&
        body.find("XBFTXORDS") != nullptr)
      return false;
  }
  const FlatObject* block = body.find("TAStatus");
  if (block == nullptr) return true;
  auto status = wire::read_record(*block, kTAStatus);
  // An unreadable block also gives false, so the tree path can produce the parse error.
  return status.ok() && status_passes(*status);
}

Json clone_json_value(const Json& value) { return value; }

SdkError topic_format_error(std::string_view topic) {
  return SdkError::with_text(SdkError::Kind::ResponseFormatError,
                             fmt::format("無效的主題格式: {}", topic));
}

SdkError calendar_data_error(std::string_view reader_text) {
  return SdkError::response_parse(fmt::format("Failed to deserialize calendar data: {}", reader_text));
}

}  // namespace zelan
