// The certificate, DMA and API-key logins, and logout.
#include <chrono>
#include <cstdint>

#include <fmt/format.h>

#include "base/dates.h"
#include "base/file_read.h"
#include "base/logger.h"
#include "cert/cert_file.h"
#include "cert/signing_certificate.h"
#include "transport/utf8_text.h"
#include "zelan/models/request_login.h"
#include "zelan/zelan_sdk/auth.h"
#include "zelan/zelan_sdk/auth_common.h"

namespace zelan {

using namespace auth_detail;

namespace {

// Event and log targets. The API-key target serves both API-key logins, and logout posts under the
// certificate target.
constexpr const char* kCertTarget = "sdk_core::zelan::zelan_sdk::auth::cert_auth";
constexpr const char* kDmaTarget = "sdk_core::zelan::zelan_sdk::auth::dma_auth";
constexpr const char* kApiKeyTarget = "sdk_core::zelan::zelan_sdk::auth::apikey_auth::apikey_auth";
constexpr const char* kDmaSettingPath = "./dma_setting.json";

// Builds the first-phase request. Both the certificate and the API-key logins use the certificate
// clerk; only auca and the credential differ.
AuthenticatePhase1 first_phase(const std::string& personal_id, const std::string& credential,
                               std::int32_t auca, const std::string& client_text) {
  AuthenticatePhase1 request;
  request.auca = auca;
  request.personal_id = personal_id;
  request.password = credential;
  request.version = client_identification(client_text);
  request.clerk = kCertClerk;
  return request;
}

// The DMA settings file must exist, be UTF-8, hold exactly one JSON value
// and be no larger than a certificate file may be.
Status check_dma_settings_file() {
  // Opened without waiting: a FIFO or a device there is a read error at
  // once, never a login held up for ever; a file over the cap is a read
  // error before any of it is read.
  files::FileRead read = files::read_regular_file(kDmaSettingPath, kMaxCertFileSize);
  // Only a failed open gives FileOpenFail with the path. Any other read failure, or bytes that are
  // not UTF-8, give DmaFileReadError with no path.
  if (read.failure && read.failure->kind == files::ReadFailure::Kind::OpenFailed)
    return SdkError::wrap(DmaError{DmaError::Kind::FileOpenFail, kDmaSettingPath});
  const std::string text(read.bytes.begin(), read.bytes.end());
  if (read.failure || !transport::is_valid_utf8(text))
    return SdkError::wrap(DmaError{DmaError::Kind::DmaFileReadError, {}});
  auto parsed = parse_json(text);  // one value, only whitespace after it
  // A parse error is returned as it is. The parsed value is discarded, because only the file's
  // form is checked.
  if (!parsed.ok()) return std::move(parsed).error();
  return ok_status();
}

std::string utc8_text(const UtcDateTime& t) {
  // 28800 seconds is the eight-hour shift behind the " +08:00" suffix. For example, seconds 0
  // gives "1970-01-01 08:00:00 +08:00".
  const std::int64_t local = t.seconds + 28800;
  // floor keeps a time before the epoch on the correct day, where plain division would round
  // toward zero.
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(local)));
  const std::chrono::year_month_day ymd{days};
  const std::int64_t secs = local - std::chrono::sys_seconds(days).time_since_epoch().count();
  std::string text = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<int>(ymd.year()),
                                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                                 secs / 3600, (secs / 60) % 60, secs % 60);
  // The fraction uses the shortest exact form of 3, 6 or 9 digits: nanos 500000000 gives ".500",
  // 2000 gives ".000002" and 123 gives ".000000123".
  if (t.nanos != 0) {
    if (t.nanos % 1000000 == 0) text += fmt::format(".{:03}", t.nanos / 1000000);
    else if (t.nanos % 1000 == 0) text += fmt::format(".{:06}", t.nanos / 1000);
    else text += fmt::format(".{:09}", t.nanos);
  }
  return text + " +08:00";
}

}  // namespace

std::string client_identification(const std::string& client_text) {
  // For example, client_text "x" gives "Tovik_Js_API,x".
  return fmt::format("Tovik_{}_API,{}", "Js", client_text);
}

Status check_certificate(const SigningCertificate& certificate, const std::string& personal_id) {
  // The date module's clock: one "now" for every service (test hooks pin it).
  const auto now = dates::now().time_since_epoch();
  // Split into whole seconds and the remaining nanoseconds to match UtcDateTime; flooring keeps
  // the nanosecond part non-negative.
  const auto now_s = std::chrono::floor<std::chrono::seconds>(now);
  const UtcDateTime current{now_s.count(), static_cast<std::uint32_t>(
                                               std::chrono::nanoseconds(now - now_s).count())};
  // An expiry equal to now already fails. The error text is the expiry written in UTC+8.
  if (certificate.not_after_utc() <= current)
    return CertError{CertError::Kind::CertExpiredError, utc8_text(certificate.not_after_utc())};
  // A substring search, so the CN text may sit anywhere in the subject.
  if (certificate.subject_text().find("CN=" + personal_id) == std::string::npos)
    return CertError{CertError::Kind::SubjectNotMatchError, {}};
  return ok_status();
}

namespace {

// What tells the certificate login and the API-key login apart.
struct CertificateLoginKind {
  const char* tag;              // "[login]" / "[apikey_login]"
  std::int32_t auca;            // "auca" of the first phase
  const char* check_line;       // the INFO line before the certificate check
  bool needs_held_certificate;  // TwoFactorLoginError when none is held
  // The login kind recorded with the committed accounts.
  LoginKind kind;
  // True only for the API-key login, which takes its permission set from the second reply.
  bool sets_permissions;
  // Event and log target of this login.
  const char* target;
};

// The certificate login: auca 0, a held certificate required, and the permission set left as it
// is.
constexpr CertificateLoginKind kCertificateLogin{"[login]", 0, "this account require 2fa", true,
                                                 LoginKind::Certificate, false, kCertTarget};
// The API-key login: auca 300, no held-certificate check, and the permission set replaced.
constexpr CertificateLoginKind kApiKeyLogin{"[apikey_login]", 300,
                                            "API Key account requires certificate validation", false,
                                            LoginKind::ApiKey, true, kApiKeyTarget};

// Runs both certificate logins in one order: load the certificate, connect, send the first
// exchange with the credential, show the password notice, check the certificate, send the signed
// second exchange, read the accounts, commit. Any failure returns at once, and nothing but the
// certificate has been replaced by then.
Result<std::vector<Account>> certificate_login(SdkClient& client, const CertificateLoginKind& how,
                                               const std::string& personal_id,
                                               const std::string& credential,
                                               const std::string& cert_path,
                                               const std::optional<std::string>& cert_password) {
  ZELAN_INFO("client", "{} personal_id={}", how.tag, personal_id);
  // Loaded before connecting, so a bad file or password fails without any gateway exchange.
  ZELAN_RETURN_IF_ERROR(take_certificate(client, cert_path, cert_password, personal_id));
  ZELAN_RETURN_IF_ERROR(ensure_connected(client));
  ZELAN_ASSIGN_OR_RETURN(
      Json first, login_exchange(client, methods::kMfaAuth,
                                 method_request(first_phase(personal_id, credential, how.auca,
                                                            client.client_text))));
  ZELAN_ASSIGN_OR_RETURN(AccountResponse first_reply, read_login_reply(first));
  // Announced from the first reply, so the notice is shown even if the certificate step then
  // fails.
  announce_password_change(client, first_reply.personal, how.target);
  if (how.needs_held_certificate && !client.certificate)
    return SdkError::of(SdkError::Kind::TwoFactorLoginError);
  ZELAN_INFO("client", "{}", how.check_line);
  // Checked only after the first exchange, so an expired or mismatched certificate is found only
  // once the credential has been accepted.
  ZELAN_RETURN_IF_ERROR(check_certificate(*client.certificate, personal_id));
  ZELAN_ASSIGN_OR_RETURN(Json second, certificate_exchange(client, personal_id, how.target));
  ZELAN_ASSIGN_OR_RETURN(AccountResponse second_reply, read_login_reply(second));
  ZELAN_ASSIGN_OR_RETURN(std::vector<Account> accounts, certificate_login_accounts(second_reply));
  NewSession session;
  // Personal info comes from the first reply; accounts and permissions come from the second.
  session.personal = std::move(first_reply.personal);
  session.accounts = std::move(accounts);
  session.kind = how.kind;
  session.clerk = kCertClerk;
  session.sets_permissions = how.sets_permissions;
  if (how.sets_permissions) session.permitted = permitted_scopes(second_reply.permissions);
  session.log_tag = how.tag;
  return commit_session(client, std::move(session), how.target);
}

// The one-request logins of DMA accounts, given their request.
template <class Request>
Result<std::vector<Account>> dma_account_login(SdkClient& client, const GatewayMethod& method,
                                               const Request& request, LoginKind kind,
                                               const char* tag, const char* target) {
  // Dropped first, so a certificate from an earlier login neither stays held nor signs the DMA
  // request.
  release_certificate(client);
  ZELAN_RETURN_IF_ERROR(ensure_connected(client));
  auto reply = client.connector->call_method(method, method_request(request));
  // Unlike the first phase of the certificate logins, a failed call here posts LoginFailed.
  if (!reply.ok()) {
    post_event(client, SdkEvent::of(SdkEvent::Kind::LoginFailed), target, "send login failed error");
    return login_error2_from(reply.error());
  }
  ZELAN_ASSIGN_OR_RETURN(AccountResponse login_reply, read_login_reply(reply.value()));
  announce_password_change(client, login_reply.personal, target);
  ZELAN_ASSIGN_OR_RETURN(std::vector<Account> accounts, dma_login_accounts(login_reply));
  NewSession session;
  session.personal = std::move(login_reply.personal);
  session.accounts = std::move(accounts);
  session.kind = kind;
  session.clerk = kDmaClerk;
  // Only the API-key DMA login replaces the permissions; a plain DMA login leaves the set as it
  // was.
  session.sets_permissions = kind == LoginKind::ApiKeyDma;
  if (session.sets_permissions) session.permitted = permitted_scopes(login_reply.permissions);
  session.log_tag = tag;
  return commit_session(client, std::move(session), target);
}

}  // namespace

Result<std::vector<Account>> login(SdkClient& client, const std::string& personal_id,
                                   const std::string& password, const std::string& cert_path,
                                   const std::optional<std::string>& cert_password) {
  return certificate_login(client, kCertificateLogin, personal_id, password, cert_path, cert_password);
}

Result<std::vector<Account>> apikey_login(SdkClient& client, const std::string& personal_id,
                                          const std::string& api_key, const std::string& cert_path,
                                          const std::optional<std::string>& cert_password) {
  return certificate_login(client, kApiKeyLogin, personal_id, api_key, cert_path, cert_password);
}

Result<std::vector<Account>> dma_login(SdkClient& client, const std::string& personal_id,
                                       const std::string& password) {
  ZELAN_INFO("client", "[dma_login] personal_id={}", personal_id);
  // Checked before the certificate is released or any connection is made, so a bad settings file
  // changes nothing.
  ZELAN_RETURN_IF_ERROR(check_dma_settings_file());
  DmaLoginRequest request;
  request.personal_id = personal_id;
  request.password = password;
  request.clerk = kDmaClerk;
  request.version = client_identification(client.client_text);
  return dma_account_login(client, methods::kPasswordAuth, request, LoginKind::Dma, "[dma_login]", kDmaTarget);
}

Result<std::vector<Account>> apikey_dma_login(SdkClient& client, const std::string& personal_id,
                                              const std::string& api_key) {
  ZELAN_INFO("client", "[apikey_dma_login] personal_id={}", personal_id);
  // No settings-file check here, unlike dma_login.
  ApiKeyDmaLoginRequest request;
  request.personal_id = personal_id;
  request.api_key = api_key;
  request.clerk = kDmaClerk;
  request.version = client_identification(client.client_text);
  // Posts under the API-key target that apikey_login also uses.
  return dma_account_login(client, methods::kApiKeyAuth, request, LoginKind::ApiKeyDma, "[apikey_dma_login]",
                           kApiKeyTarget);
}

void logout(SdkClient& client) {
  ZELAN_INFO("client", "[logout] user manually logout");
  // Posted first, while the session state is still in place.
  post_event(client, SdkEvent::of(SdkEvent::Kind::LogoutAttempt), kCertTarget, "send logout info error");
  client.logged_in->store(false);
  client.personal_info.reset();
  clear_accounts(client);
  {
    std::lock_guard lock(client.session_aupt->mutex);
    // Each shared value is reset under its own mutex, one lock at a time.
    client.session_aupt->value.reset();
  }
  {
    std::lock_guard lock(client.permissions->mutex);
    client.permissions->scopes.reset();
  }
  release_certificate(client);
  // Closed before logout returns: the session's sockets and threads are gone
  // then (the Disconnected it posts is reported as ManualDisconnect); a later
  // login connects again.
  client.connector->close();
}

}  // namespace zelan
