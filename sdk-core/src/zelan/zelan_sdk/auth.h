// The four logins, logout, the market-data token exchange, event recovery
// and the futures and options symbol maps: the session operations of
// SdkClient.
//
// A login commits nothing until it has wholly succeeded: the logged-in flag,
// the session record, the clerk, the permission set and the account map are
// replaced together at its end, and `LoggedIn` is posted only then. The
// certificate that a certificate or API-key login loads replaces the held one
// as soon as it is read (later requests are signed with it).
//
// Thread rules: JavaScript thread, `client.mutex` held by the caller. Each
// call takes the connector's lock only for its gateway exchanges, which the
// reply-delivering threads never need.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/models/session_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan {

// Certificate login (password + PKCS#12 file). Without a certificate
// password the personal identifier opens the file.
Result<std::vector<Account>> login(SdkClient& client, const std::string& personal_id,
                                   const std::string& password, const std::string& cert_path,
                                   const std::optional<std::string>& cert_password);

// Password login of DMA accounts; requires "./dma_setting.json".
Result<std::vector<Account>> dma_login(SdkClient& client, const std::string& personal_id,
                                       const std::string& password);

// API-key login with a certificate.
Result<std::vector<Account>> apikey_login(SdkClient& client, const std::string& personal_id,
                                          const std::string& api_key, const std::string& cert_path,
                                          const std::optional<std::string>& cert_password);

// API-key login of DMA accounts.
Result<std::vector<Account>> apikey_dma_login(SdkClient& client, const std::string& personal_id,
                                              const std::string& api_key);

// Ends the session: posts LogoutAttempt, clears the logged-in flag, the
// session record, the API-key identifier, the account map and the permission
// set, releases the certificate (client and connector) and disconnects. Sends
// nothing to the gateway.
void logout(SdkClient& client);

// Exchanges the session for a market-data token; stores the accepted
// streaming endpoints.
Result<std::string> exchange_realtime_token(SdkClient& client);

// The events the gateway holds for recovery.
Result<std::vector<RecoverRecord>> recover_event_data(SdkClient& client);

// The futures and options series of one market type.
Result<std::vector<FutOptSymbolMeta>> future_option_mapping(SdkClient& client,
                                                            FutOptMarketType market_type);
// Fill the futures / options maps (day then night lists); the maps are
// touched only when both fetches succeed.
Status load_future_symbol_map(SdkClient& client);
Status load_option_symbol_map(SdkClient& client);

// The client identification of the login requests: "Tovik_Js_API," + text.
std::string client_identification(const std::string& client_text);

// The certificate check of the logins: not expired, and "CN=" + identifier
// in the subject text.
Status check_certificate(const SigningCertificate& certificate, const std::string& personal_id);

}  // namespace zelan
