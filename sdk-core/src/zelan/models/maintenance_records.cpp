/*
 * Builds the margin maintenance result of one account from a gateway reply. maintenance_from_reply
 * first finds the XPXFIAST member. It fills date, account and branch from that member, or from the
 * caller's fallbacks when they are absent. It then reads the detail list through
 * read_maintenance_detail, and reads the summary from the member itself only when one of the
 * summary keys is present. Header members that are present but of the wrong kind give
 * MaintenanceDataFormatError, while detail and summary read errors go through reading_failure.
 */
#include "zelan/models/maintenance_records.h"

#include <array>
#include <string_view>
#include <utility>

#include "zelan/models/reply_member.h"

namespace zelan {
namespace {

// The summary's six wire keys; when the part holds none of them, the summary keeps its zero
// default.
constexpr std::array<std::string_view, 6> kSummaryKeys = {"dbor", "cror", "dbpr",
                                                          "dbba", "crpr", "scrn"};

struct MaintenanceNewResponse {
  static constexpr std::string_view name = "MaintenanceNewResponse";
  static constexpr std::string_view key = "XPXFIAST";
};

Error format_error() { return SdkError::of(SdkError::Kind::MaintenanceDataFormatError); }

// A text member of the part: absent gives `fallback`.
Result<std::string> text_or(const Json& part, std::string_view pointer,
                            const std::string& fallback) {
  const Json* value = json_at(part, pointer);
  // Only a member json_at does not find falls back; a found member that is not a string fails with
  // the format error.
  if (value == nullptr) return fallback;
  if (!value->is_string()) return format_error();
  return value->get<std::string>();
}

bool has_summary_key(const Json& part) {
  if (!part.is_object()) return false;
  for (std::string_view key : kSummaryKeys) {
    if (part.contains(std::string(key))) return true;
  }
  return false;
}

}  // namespace

Result<MaintenanceDetail> read_maintenance_detail(const Json& value) {
  Result<MaintenanceDetail> detail = wire::read_described<MaintenanceDetail>(value);
  // The check runs only after a successful read, so a reader error comes first; it requires the
  // key even though its value may be null.
  if (detail.ok() && value.is_object() && !value.contains("txtr")) {
    return wire::missing_field("txtr");
  }
  return detail;
}

Result<MaintenanceResult> maintenance_from_reply(const Json& reply, const std::string& account,
                                                 const std::string& branch,
                                                 const std::string& today) {
  auto member = wire::read_reply_member<MaintenanceNewResponse>(reply);
  // Any failure to read the member becomes the plain message "Empty response", and the reader's
  // own error is dropped.
  if (!member.ok()) return Error::message("Empty response");
  if (!member.value()) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  const Json& part = *member.value();

  MaintenanceResult out;
  ZELAN_ASSIGN_OR_RETURN(out.date, text_or(part, "/scvd", today));
  ZELAN_ASSIGN_OR_RETURN(out.account, text_or(part, "/ptid", account));
  if (const Json* comp = json_at(part, "/comp")) {
    Result<std::int64_t> number = wire::read_i64(*comp);
    // comp must read as an integer; for example 6460 becomes the branch text "6460", while a
    // string gives the format error.
    if (!number.ok()) return format_error();
    out.branch_no = std::to_string(number.value());
  } else {
    out.branch_no = branch;
  }
  if (const Json* details = json_at(part, "/XPXFSINSS/XPXFSINSS")) {
    Result<std::vector<MaintenanceDetail>> read =
        wire::read_list<MaintenanceDetail, &read_maintenance_detail>(*details);
    if (!read.ok()) return wire::reading_failure(read.error());
    out.maintenance_detail = std::move(read).value();
  }
  // A non-object part does not take this return and is handed to read_described.
  if (part.is_object() && !has_summary_key(part)) return out;
  Result<MaintenanceSummary> summary = wire::read_described<MaintenanceSummary>(part);
  if (!summary.ok()) return wire::reading_failure(summary.error());
  out.maintenance_summary = std::move(summary).value();
  return out;
}

}  // namespace zelan
