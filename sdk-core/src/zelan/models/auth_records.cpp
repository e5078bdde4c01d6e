/*
 * Reads the login reply records and derives what the logins need from them. Each record type has a
 * constant field table that binds a wire key to a member and its reader, and the WireRecord specs
 * register those tables for the generic wire reader. read_login_reply reads the whole reply first.
 * The account holder is kept as a raw value, and read_account_entries turns it into entries only
 * afterwards. session_account_entries then narrows those entries, and dma_account_entries narrows
 * them further by the address that dma_address takes from the personal block.
 */
#include "zelan/models/auth_records.h"

#include "base/error.h"
#include "zelan/models/lenient.h"

namespace zelan {
namespace wire {
namespace {

// Defaulted lets "ausq" be absent and keep 0; every other required key makes the record fail to
// read.
constexpr Field<PersonalInfo> kPersonalInfo[] = {
    field<&PersonalInfo::ptid, read_text>("ptid"),
    field<&PersonalInfo::aupt, read_opt_text>("aupt"),
    field<&PersonalInfo::auec, read_opt_text>("auec"),
    field<&PersonalInfo::auea, read_opt_text>("auea"),
    field<&PersonalInfo::lmor, read_opt_text>("lmor"),
    field<&PersonalInfo::ausq, read_i32>("ausq", Presence::Defaulted),
};

constexpr Field<XpsazbizsEntry> kXpsazbizsEntry[] = {
    field<&XpsazbizsEntry::bzdm, read_i32>("bzdm"),
    field<&XpsazbizsEntry::bzsd, read_i32>("bzsd"),
    field<&XpsazbizsEntry::bzkd, read_i32>("bzkd"),
    field<&XpsazbizsEntry::bzsk, read_i32>("bzsk"),
    field<&XpsazbizsEntry::bzno, read_opt_i32>("bzno", Presence::Defaulted),
    field<&XpsazbizsEntry::bzaz, read_i32>("bzaz"),
};

constexpr Field<XpsazbizsWrapper> kXpsazbizsWrapper[] = {
    field<&XpsazbizsWrapper::entries, read_list<XpsazbizsEntry>>("XPSAZBIZS"),
};

// "XPPPARTYS" is kept unread as a raw value, so a malformed account list does not fail the login
// reply itself.
constexpr Field<AccountResponse> kAccountResponse[] = {
    field<&AccountResponse::accounts, read_opt_raw>("XPPPARTYS"),
    field<&AccountResponse::personal, read_wire<PersonalInfo>>("XPSAUTHN"),
    field<&AccountResponse::permissions, read_opt_record<XpsazbizsWrapper>>("XPSAZBIZS"),
};

constexpr Field<AccountInner> kAccountInner[] = {
    field<&AccountInner::comp, json_number_to_f64_string>("comp"),
    field<&AccountInner::ptid, read_text>("ptid"),
    field<&AccountInner::domn, read_i32>("domn"),
    field<&AccountInner::mode, read_i32>("mode"),
    field<&AccountInner::chmm_21, read_opt_text>("chmm_21"),
    field<&AccountInner::chmm_30, read_opt_text>("chmm_30"),
    field<&AccountInner::chst_25, read_opt_i32>("chst_25"),
    field<&AccountInner::name, read_text>("name"),
};

}  // namespace

const RecordSpec<PersonalInfo> WireRecord<PersonalInfo>::spec{"PersonalInfo", kPersonalInfo};
const RecordSpec<XpsazbizsEntry> WireRecord<XpsazbizsEntry>::spec{"XpsazbizsEntry",
                                                                  kXpsazbizsEntry};
const RecordSpec<XpsazbizsWrapper> WireRecord<XpsazbizsWrapper>::spec{"XpsazbizsWrapper",
                                                                      kXpsazbizsWrapper};
const RecordSpec<AccountResponse> WireRecord<AccountResponse>::spec{"AccountResponse",
                                                                    kAccountResponse};
const RecordSpec<AccountInner> WireRecord<AccountInner>::spec{"AccountInner", kAccountInner};

}  // namespace wire

Result<AccountResponse> read_login_reply(const Json& reply) {
  auto read = wire::read_wire<AccountResponse>(reply);
  // Any read failure becomes a plain LoginError, and the reader's text is dropped.
  if (!read.ok()) return SdkError::of(SdkError::Kind::LoginError);
  return read;
}

std::optional<std::string> password_change_notice(const PersonalInfo& personal) {
  if (!personal.auec) return std::nullopt;
  // With auec "A" and auea absent, this gives "A，".
  return bounded_message_text(*personal.auec + "，" + personal.auea.value_or(""));
}

std::optional<Scope> scope_of(const XpsazbizsEntry& e) {
  // Each scope needs an exact match on all four codes; bzno and bzaz are not consulted.
  if (e.bzdm == 1 && e.bzsd == 1 && e.bzkd == 2 && e.bzsk == 0) return Scope::StockTrading;
  if (e.bzdm == 1 && e.bzsd == 0 && e.bzkd == 0 && e.bzsk == 0) return Scope::StockAccounting;
  if (e.bzdm == 2 && e.bzsd == 1 && e.bzkd == 2 && e.bzsk == 0) return Scope::FutoptTrading;
  if (e.bzdm == 2 && e.bzsd == 0 && e.bzkd == 0 && e.bzsk == 0) return Scope::FutoptAccounting;
  // MarketData is the only scope that accepts two bzkd values.
  if (e.bzdm == 14 && e.bzsd == 1 && (e.bzkd == 1 || e.bzkd == 2) && e.bzsk == 1) {
    return Scope::MarketData;
  }
  return std::nullopt;
}

std::vector<Scope> permitted_scopes(const std::optional<XpsazbizsWrapper>& permissions) {
  std::vector<Scope> out;
  if (!permissions) return out;
  // Scopes form the outer loop, so the output follows Scope order and not entry order. The break
  // adds each scope at most once, so duplicate entries, e.g. two {1,1,2,0} plus one {2,1,2,0},
  // give [StockTrading, FutoptTrading].
  for (Scope scope : {Scope::StockTrading, Scope::StockAccounting, Scope::FutoptTrading,
                      Scope::FutoptAccounting, Scope::MarketData}) {
    for (const XpsazbizsEntry& entry : permissions->entries) {
      if (scope_of(entry) == scope) {
        out.push_back(scope);
        break;
      }
    }
  }
  return out;
}

Result<std::vector<AccountInner>> read_account_entries(const AccountResponse& reply) {
  // The stored holder is the "XPPPARTYS" value itself, and its own "XPPPARTYS" member holds the
  // list.
  const Json* list = reply.accounts ? json_at(*reply.accounts, "/XPPPARTYS") : nullptr;
  if (list == nullptr) return SdkError::of(SdkError::Kind::EmptyTargetResponseError);
  auto entries = wire::read_list<AccountInner>(*list);
  if (!entries.ok()) return SdkError::response_parse(wire::error_text(entries.error()));
  return entries;
}

std::vector<AccountInner> session_account_entries(std::vector<AccountInner> entries) {
  std::vector<AccountInner> kept;
  for (AccountInner& e : entries) {
    // Comparing the optional chst_25 with 0 is false when it is absent, so entries without it are
    // dropped.
    if (e.mode != 10000 && (e.domn == 1 || e.domn == 2) && e.chst_25 == 0) {
      kept.push_back(std::move(e));
    }
  }
  return kept;
}

std::string_view account_type_of(const AccountInner& entry) {
  if (entry.domn == 1) return "stock";
  if (entry.domn == 2) return "futopt";
  return "";
}

Result<std::string> dma_address(const PersonalInfo& personal) {
  // rfind takes the last "//", so "a//b//c" yields "c".
  const auto at = personal.lmor ? personal.lmor->rfind("//") : std::string::npos;
  if (at == std::string::npos) {
    return SdkError::with_text(SdkError::Kind::LoginError2, "您的登入IP不符，請聯絡營業員");
  }
  return personal.lmor->substr(at + 2);
}

Result<std::vector<AccountInner>> dma_account_entries(std::vector<AccountInner> entries,
                                                      std::string_view address) {
  // An empty input is reported before filtering, so it gets NoTradeAccountError rather than
  // NoDmaIpError.
  if (entries.empty()) return SdkError::of(SdkError::Kind::NoTradeAccountError);
  std::vector<AccountInner> kept;
  for (AccountInner& e : entries) {
    // An absent address member never equals `address`.
    if (e.chmm_21 == address || e.chmm_30 == address) kept.push_back(std::move(e));
  }
  if (kept.empty()) return SdkError::of(SdkError::Kind::NoDmaIpError);
  return kept;
}

}  // namespace zelan
