/*
 * Holds the login steps shared by the certificate, API-key and DMA logins: connecting, the single
 * gateway exchanges, turning reply account entries into Account values, and loading or releasing
 * the signing certificate. The exchange helpers turn transport failures into LoginError2 through
 * login_error2_from, and only certificate_exchange also posts LoginFailed. commit_session is the
 * last step of a login: it writes the session info, the clerks, the permissions and the accounts
 * into SdkClient, then posts LoggedIn. take_certificate and release_certificate touch only the
 * held certificate and the connector's signer.
 */
#include "zelan/zelan_sdk/auth_common.h"

#include <cstdio>

#include "base/logger.h"
#include "cert/load_certificate.h"
#include "cert/signer.h"
#include "cert/sign_request.h"
#include "cert/signing_certificate.h"
#include "zelan/models/request_login.h"
#include "zelan/zelan_sdk/auth.h"

namespace zelan::auth_detail {
namespace {

// Copies comp into branch_no and ptid into account; the account type comes from account_type_of on
// the same entry.
Account account_from_login_entry(const AccountInner& entry) {
  Account account;
  account.branch_no = entry.comp;
  account.account = entry.ptid;
  account.name = entry.name;
  account.account_type = std::string(account_type_of(entry));
  return account;
}

std::vector<Account> to_accounts(const std::vector<AccountInner>& entries) {
  std::vector<Account> out;
  out.reserve(entries.size());
  for (const AccountInner& e : entries) out.push_back(account_from_login_entry(e));
  return out;
}

// Builds log text such as "{StockTrading, MarketData}". Each name is looked up by the scope's
// integer value, in the order the scopes are given.
std::string scope_set_text(const std::vector<Scope>& scopes) {
  static constexpr const char* kNames[] = {"StockTrading", "StockAccounting", "FutoptTrading",
                                           "FutoptAccounting", "MarketData"};
  std::string text = "{";
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    if (i) text += ", ";
    text += kNames[static_cast<int>(scopes[i])];
  }
  return text + "}";
}

}  // namespace

Status ensure_connected(SdkClient& client) {
  if (client.connector->is_connected()) return ok_status();
  return client.connector->connect();
}

Result<Json> login_exchange(SdkClient& client, const GatewayMethod& method, MethodRequest request) {
  auto reply = client.connector->call_method(method, std::move(request));
  // Unlike certificate_exchange, a failure here posts no LoginFailed event.
  if (!reply.ok()) return login_error2_from(reply.error());
  return std::move(reply).value();
}

void announce_password_change(SdkClient& client, const PersonalInfo& personal, const char* target) {
  auto notice = password_change_notice(personal);
  if (!notice) return;
  SdkEvent event = SdkEvent::of(SdkEvent::Kind::ChangePass);
  event.text = *notice;
  post_event(client, std::move(event), target, "ChangePass event send error");
  // The notice also goes to stdout with a newline and is flushed at once, after the event has been
  // posted.
  std::fwrite(notice->data(), 1, notice->size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

Result<std::vector<Account>> certificate_login_accounts(const AccountResponse& reply) {
  auto entries = read_account_entries(reply);
  if (!entries.ok()) return std::move(entries).error();
  auto accounts = to_accounts(session_account_entries(std::move(entries).value()));
  // The list can be empty only after session_account_entries has filtered the entries; if the
  // entries cannot be read, that reading error is returned instead.
  if (accounts.empty()) return SdkError::of(SdkError::Kind::NoTradeAccountError);
  return accounts;
}

Result<std::vector<Account>> dma_login_accounts(const AccountResponse& reply) {
  // The login address is read before the entries, so a missing address fails first. An empty kept
  // list is returned as it is, not as NoTradeAccountError.
  auto address = dma_address(reply.personal);
  if (!address.ok()) return std::move(address).error();
  auto entries = read_account_entries(reply);
  if (!entries.ok()) return std::move(entries).error();
  auto kept = dma_account_entries(session_account_entries(std::move(entries).value()), address.value());
  if (!kept.ok()) return std::move(kept).error();
  return to_accounts(kept.value());
}

Result<Json> certificate_exchange(SdkClient& client, const std::string& personal_id,
                                  const char* target) {
  const SigningCertificate& cert = *client.certificate;
  // The signed text is the personal identifier, which is also sent as the plaintext beside its
  // signature.
  auto signature = sign_sha1_rsa_base64(cert, personal_id);
  if (!signature.ok()) return login_error2_from(signature.error());
  const Result<std::string>& serial = cert.serial_text();
  if (!serial.ok()) return login_error2_from(serial.error());
  AuthenticatePhase2 request;
  request.auca = 100;
  request.personal_id = personal_id;
  request.plaintext = personal_id;
  request.signature = std::move(signature).value();
  request.clerk = kCertClerk;
  request.serial = serial.value();
  auto reply = client.connector->call_method(methods::kMfaAuth, method_request(request));
  // Only a failed call posts LoginFailed. A signing or serial failure above returns LoginError2
  // without posting any event.
  if (!reply.ok()) {
    post_event(client, SdkEvent::of(SdkEvent::Kind::LoginFailed), target, "send login failed error");
    return login_error2_from(reply.error());
  }
  return std::move(reply).value();
}

Status take_certificate(SdkClient& client, const std::string& cert_path,
                        const std::optional<std::string>& cert_password,
                        const std::string& personal_id) {
  auto loaded = load_certificate(cert_path, cert_password.value_or(personal_id), personal_id);
  if (!loaded.ok()) return std::move(loaded).error();
  SharedCertificate cert = std::move(loaded).value();
  // Set before any exchange, so the certificate stays held and signing even if the login fails
  // later. The signer lambda captures its own copy of the handle.
  client.certificate = cert;
  client.connector->set_request_signer([cert](Json& body) { return sign_request(*cert, body); });
  return ok_status();
}

void release_certificate(SdkClient& client) {
  client.certificate.reset();
  client.connector->set_request_signer({});
}

std::vector<Account> commit_session(SdkClient& client, NewSession session, const char* target) {
  store_session_info(client, session.personal);
  client.stock_common.clerk = session.clerk;
  client.futopt_common.clerk = session.clerk;
  if (session.sets_permissions) {
    std::lock_guard lock(client.permissions->mutex);
    // An empty list resets the scope set, which the log reports as full access. When
    // sets_permissions is false, the set is left as it was.
    if (session.permitted.empty()) {
      ZELAN_INFO("client", "{} No permissions in XPSAZBIZS, using full access", session.log_tag);
      client.permissions->scopes.reset();
    } else {
      ZELAN_INFO("client", "{} Loaded permissions from XPSAZBIZS: {}", session.log_tag,
                 scope_set_text(session.permitted));
      client.permissions->scopes = std::set<Scope>(session.permitted.begin(), session.permitted.end());
    }
  }
  // Old accounts are cleared before the new ones are inserted, so no account from an earlier
  // session remains.
  clear_accounts(client);
  insert_accounts(client, session.accounts, session.kind);
  // LoggedIn is posted only after every field above has been written.
  post_event(client, SdkEvent::of(SdkEvent::Kind::LoggedIn), target, "send ws connected info error");
  return std::move(session.accounts);
}

}  // namespace zelan::auth_detail
