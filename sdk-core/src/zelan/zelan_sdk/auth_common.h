// Pieces shared by the four logins.
//
// Thread rules: JavaScript thread, SdkClient mutex held by the caller.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "zelan/methods.h"
#include "zelan/models/auth_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::auth_detail {

inline constexpr const char* kCertClerk = "32800";
inline constexpr const char* kDmaClerk = "32801";

// Connects the connector when it is not connected.
Status ensure_connected(SdkClient& client);

// One login exchange: the checked reply, or LoginError2 carrying the
// failure's display text.
Result<Json> login_exchange(SdkClient& client, const GatewayMethod& method, MethodRequest request);

// Posts ChangePass and prints the notice when the personal block has one.
void announce_password_change(SdkClient& client, const PersonalInfo& personal, const char* target);

// The usable accounts of a certificate or API-key login reply;
// NoTradeAccountError when there are none.
Result<std::vector<Account>> certificate_login_accounts(const AccountResponse& reply);
// The accounts of a DMA login reply, checked against its login address.
Result<std::vector<Account>> dma_login_accounts(const AccountResponse& reply);

// The second, certificate-signed exchange of the certificate and API-key
// logins. A failure posts LoginFailed and gives LoginError2.
Result<Json> certificate_exchange(SdkClient& client, const std::string& personal_id,
                                  const char* target);

// Loads the certificate and makes it the held and the signing one.
Status take_certificate(SdkClient& client, const std::string& cert_path,
                        const std::optional<std::string>& cert_password,
                        const std::string& personal_id);

// Releases the held and the signing certificate.
void release_certificate(SdkClient& client);

// What a successful login installs, all at once at its end.
struct NewSession {
  PersonalInfo personal;
  std::vector<Account> accounts;
  LoginKind kind = LoginKind::Certificate;
  const char* clerk = kCertClerk;
  bool sets_permissions = false;
  std::vector<Scope> permitted;  // empty: every service allowed
  const char* log_tag = "";      // "[apikey_login]" / "[apikey_dma_login]"
};
// Commits the session and posts LoggedIn; returns its accounts.
std::vector<Account> commit_session(SdkClient& client, NewSession session, const char* target);

}  // namespace zelan::auth_detail
