// The login reply records and what the logins take from them.
//
// Every login reply is read as `AccountResponse`: the personal block
// ("XPSAUTHN"), the API-key permission entries ("XPSAZBIZS") and the holder
// of the account entries ("XPPPARTYS", read entry by entry afterwards).
//
// Thread rules: plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "base/result.h"
#include "zelan/models/wire_reader.h"

namespace zelan {

// The personal block of a login reply ("XPSAUTHN"); the session record.
struct PersonalInfo {
  std::string ptid;                 // "ptid": the user's personal identifier
  std::optional<std::string> aupt;  // "aupt": the session's API-key identifier
  std::optional<std::string> auec;  // "auec": password-change notice, first part
  std::optional<std::string> auea;  // "auea": password-change notice, second part
  std::optional<std::string> lmor;  // "lmor": the login's address as the gateway sees it
  std::int32_t ausq = 0;            // "ausq" (default 0)
  bool operator==(const PersonalInfo&) const = default;
};

// One permission entry of an API-key login.
struct XpsazbizsEntry {
  std::int32_t bzdm = 0;              // service domain
  std::int32_t bzsd = 0;
  std::int32_t bzkd = 0;
  std::int32_t bzsk = 0;
  std::optional<std::int32_t> bzno;  // read, not used (default absent)
  std::int32_t bzaz = 0;              // read, not used
  bool operator==(const XpsazbizsEntry&) const = default;
};

// "XPSAZBIZS": the object whose own "XPSAZBIZS" member lists the entries.
struct XpsazbizsWrapper {
  std::vector<XpsazbizsEntry> entries;
  bool operator==(const XpsazbizsWrapper&) const = default;
};

// A login reply.
struct AccountResponse {
  std::optional<Json> accounts;                   // "XPPPARTYS", read afterwards
  PersonalInfo personal;                          // "XPSAUTHN"
  std::optional<XpsazbizsWrapper> permissions;    // "XPSAZBIZS"
  bool operator==(const AccountResponse&) const = default;
};

// One account entry of "/XPPPARTYS/XPPPARTYS".
struct AccountInner {
  std::string comp;                     // branch number (a number on the wire)
  std::string ptid;                     // account number
  std::int32_t domn = 0;                // 1 stock, 2 futures and options
  std::int32_t mode = 0;                // 10000: not an account of the session
  std::optional<std::string> chmm_21;   // first DMA address
  std::optional<std::string> chmm_30;   // second DMA address
  std::optional<std::int32_t> chst_25;  // only present and 0 is an account
  std::string name;                     // the holder's name
  bool operator==(const AccountInner&) const = default;
};

namespace wire {
template <>
struct WireRecord<PersonalInfo> {
  static const RecordSpec<PersonalInfo> spec;
};
template <>
struct WireRecord<XpsazbizsEntry> {
  static const RecordSpec<XpsazbizsEntry> spec;
};
template <>
struct WireRecord<XpsazbizsWrapper> {
  static const RecordSpec<XpsazbizsWrapper> spec;
};
template <>
struct WireRecord<AccountResponse> {
  static const RecordSpec<AccountResponse> spec;
};
template <>
struct WireRecord<AccountInner> {
  static const RecordSpec<AccountInner> spec;
};
}  // namespace wire

// Reads a login reply; a reply that does not read fails with `LoginError`
// ("Login Error"), the reader's text is not passed on.
Result<AccountResponse> read_login_reply(const Json& reply);

// The password-change notice of a first login reply: "auec", "，" and
// "auea" (nothing after the comma when "auea" is absent), kept as every
// message text is (bounded_message_text, base/error.h); nullopt when "auec"
// is absent.
std::optional<std::string> password_change_notice(const PersonalInfo& personal);

// The service one permission entry grants, if any.
std::optional<Scope> scope_of(const XpsazbizsEntry& entry);

// The permitted services of an API-key login, each once, in `Scope` order.
// Empty when "XPSAZBIZS" is absent or grants nothing: the session then
// clears its set, which allows every service.
std::vector<Scope> permitted_scopes(const std::optional<XpsazbizsWrapper>& permissions);

// The account entries of a login reply, read in order from the member
// "XPPPARTYS" of the "XPPPARTYS" value. Absent holder or member:
// EmptyTargetResponseError; a member that is not an array or an entry that
// does not read: ResponseParseError with the reader's text.
Result<std::vector<AccountInner>> read_account_entries(const AccountResponse& reply);

// The entries that are accounts of the session, in order: mode not 10000,
// domn 1 or 2, chst_25 present and 0.
std::vector<AccountInner> session_account_entries(std::vector<AccountInner> entries);

// "stock" for domain 1, "futopt" for domain 2 (the other domains never pass
// `session_account_entries`; they give "").
std::string_view account_type_of(const AccountInner& entry);

// The DMA address: the text after the last "//" of "lmor"; LoginError2
// "您的登入IP不符，請聯絡營業員" when "lmor" is absent or has no "//".
Result<std::string> dma_address(const PersonalInfo& personal);

// The DMA logins' account filter over the session's entries:
// NoTradeAccountError when there are none, NoDmaIpError when none has
// "chmm_21" or "chmm_30" equal to `address`; otherwise those that have.
Result<std::vector<AccountInner>> dma_account_entries(std::vector<AccountInner> entries,
                                                      std::string_view address);

}  // namespace zelan
