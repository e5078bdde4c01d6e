/*
 * Binds the wire field tables of event-recovery entries, recovery replies and futures/options
 * symbol rows to their record specs, and turns read lists into results. read_recover_entries and
 * read_symbol_meta_rows both read a JSON list with wire::read_list and differ only in the error
 * kind they give when an element fails. recover_records then maps the read entries, already typed,
 * to the RecoverRecord shape that JavaScript sees.
 */
#include "zelan/models/session_records.h"

#include "zelan/models/lenient.h"

namespace zelan {
namespace wire {
namespace {

// "type": a number written as text; null gives the empty text.
Result<std::string> read_type_text(const Json& value) {
  // Null is caught before the number reader, so a null "type" becomes "" instead of going to
  // json_number_to_f64_string.
  if (value.is_null()) return std::string();
  return json_number_to_f64_string(value);
}

// Each entry binds a member to a JSON key and its reader; "comp" goes through the number-to-text
// reader, so a numeric branch number on the wire ends up as text.
constexpr Field<RecoverInner> kRecoverInner[] = {
    field<&RecoverInner::ptid, read_text>("ptid"),
    field<&RecoverInner::comp, json_number_to_f64_string>("comp"),
    field<&RecoverInner::domn, read_i32>("domn"),
    field<&RecoverInner::mode, read_i32>("mode"),
    field<&RecoverInner::subj, read_text>("subj"),
    field<&RecoverInner::count, read_i64>("count"),
};

// "RECs" is kept as raw JSON here and is not parsed; reading its inner list is a separate step.
constexpr Field<RecoverResponse> kRecoverResponse[] = {
    field<&RecoverResponse::recs, read_opt_raw>("RECs"),
};

constexpr Field<FutOptSymbolMeta> kFutOptSymbolMeta[] = {
    field<&FutOptSymbolMeta::txsy, read_text>("txsy"),
    field<&FutOptSymbolMeta::symb, read_text>("symb"),
    field<&FutOptSymbolMeta::sptp, read_opt_i32>("sptp"),
    field<&FutOptSymbolMeta::orsy, read_opt_text>("orsy"),
    field<&FutOptSymbolMeta::type, read_type_text>("type"),
};

}  // namespace

// Each spec pairs a record name with its field table.
const RecordSpec<RecoverInner> WireRecord<RecoverInner>::spec{"RecoverInner", kRecoverInner};
const RecordSpec<RecoverResponse> WireRecord<RecoverResponse>::spec{"RecoverResponse",
                                                                    kRecoverResponse};
const RecordSpec<FutOptSymbolMeta> WireRecord<FutOptSymbolMeta>::spec{"FutOptSymbolMeta",
                                                                      kFutOptSymbolMeta};
}  // namespace wire

Result<std::vector<RecoverInner>> read_recover_entries(const Json& list) {
  auto entries = wire::read_list<RecoverInner>(list);
  if (!entries.ok()) return SdkError::response_parse(wire::error_text(entries.error()));
  return std::move(entries).value();
}

std::vector<RecoverRecord> recover_records(std::vector<RecoverInner> entries) {
  std::vector<RecoverRecord> out;
  out.reserve(entries.size());
  for (RecoverInner& e : entries) {
    // Entries with mode 10000 are skipped entirely, so the output can be shorter than the input.
    if (e.mode == 10000) continue;
    RecoverRecord r;
    r.branch_no = std::move(e.comp);
    r.account = std::move(e.ptid);
    // Unknown codes map to empty text, e.g. domn 3 gives account_type "" and subj "XBFTXQRY" gives
    // recover_type "".
    r.account_type = e.domn == 1 ? "stock" : e.domn == 2 ? "futopt" : "";
    r.recover_type = e.subj == "XBFTXORD" ? "order" : e.subj == "XBFTXFIL" ? "filled" : "";
    r.recover_count = e.count;
    out.push_back(std::move(r));
  }
  return out;
}

Result<std::vector<FutOptSymbolMeta>> read_symbol_meta_rows(const Json& list) {
  auto rows = wire::read_list<FutOptSymbolMeta>(list);
  // The error kind is OtherError, not the ResponseParseError that read_recover_entries gives.
  if (!rows.ok()) return SdkError::with_text(SdkError::Kind::OtherError, wire::error_text(rows.error()));
  return std::move(rows).value();
}

}  // namespace zelan
