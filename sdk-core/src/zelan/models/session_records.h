// Records of the session's own queries: event recovery entries and the
// futures and options symbol metadata rows fetched after each login.
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/models/request_fields.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// One entry of an event-recovery reply ("RECs").
struct RecoverInner {
  std::string ptid;   // account
  std::string comp;   // branch number (a number on the wire)
  std::int32_t domn = 0;
  std::int32_t mode = 0;  // 10000: not reported
  std::string subj;   // "XBFTXORD" orders, "XBFTXFIL" fills
  std::int64_t count = 0;
  bool operator==(const RecoverInner&) const = default;
};

// An event-recovery reply: "RECs", an object whose own "RECs" is the list.
struct RecoverResponse {
  std::optional<Json> recs;
  bool operator==(const RecoverResponse&) const = default;
};

// One recovery summary as JavaScript sees it.
struct RecoverRecord {
  std::string branch_no;
  std::string account;
  std::string account_type;  // "stock", "futopt" or ""
  std::string recover_type;  // "order", "filled" or ""
  std::int64_t recover_count = 0;
  bool operator==(const RecoverRecord&) const = default;
};

constexpr auto describe(std::type_identity<RecoverRecord>) {
  using R = RecoverRecord;
  using namespace req;
  return record<R>("RecoverRecord", shown("branch_no", &R::branch_no),
                   shown("account", &R::account), shown("account_type", &R::account_type),
                   shown("recover_type", &R::recover_type),
                   shown("recover_count", &R::recover_count));
}

// One futures or options series of the symbol mapping.
struct FutOptSymbolMeta {
  std::string txsy;
  std::string symb;
  std::optional<std::int32_t> sptp;
  std::optional<std::string> orsy;
  std::string type;  // a number written as text; null gives ""
  bool operator==(const FutOptSymbolMeta&) const = default;
};

namespace wire {
template <>
struct WireRecord<RecoverInner> {
  static const RecordSpec<RecoverInner> spec;
};
template <>
struct WireRecord<RecoverResponse> {
  static const RecordSpec<RecoverResponse> spec;
};
template <>
struct WireRecord<FutOptSymbolMeta> {
  static const RecordSpec<FutOptSymbolMeta> spec;
};
}  // namespace wire

// Reads every element of the "RECs" list; the first that fails gives
// ResponseParseError with the reader's text.
Result<std::vector<RecoverInner>> read_recover_entries(const Json& list);

// Drops the entries whose mode is 10000 and names the codes.
std::vector<RecoverRecord> recover_records(std::vector<RecoverInner> entries);

// Reads the rows of "/NFOMACOMS/NFOMACOMS"; the first that fails gives
// OtherError with the reader's text.
Result<std::vector<FutOptSymbolMeta>> read_symbol_meta_rows(const Json& list);

}  // namespace zelan
