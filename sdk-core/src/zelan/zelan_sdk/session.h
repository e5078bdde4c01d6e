// The session operations as the CoreSdk methods run them: the four logins
// (each followed by the loading of the futures and options symbol maps),
// logout, the market-data token exchange, event recovery and the streaming
// URLs.
//
// Thread rules: each operation takes the SdkClient mutex itself; the caller
// holds no lock of the system. The functions of auth.h are the bodies they
// run with the mutex held.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "zelan/models/request_account.h"
#include "zelan/models/session_records.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::session {

// The logins. After a successful one, the options then the futures symbol
// maps are loaded, each under the mutex on its own; a failure to load is
// logged (WARN), never reported.
Result<std::vector<Account>> login(SdkClient& client, const std::string& personal_id,
                                   const std::string& password, const std::string& cert_path,
                                   const std::optional<std::string>& cert_password);
Result<std::vector<Account>> apikey_login(SdkClient& client, const std::string& personal_id,
                                          const std::string& api_key, const std::string& cert_path,
                                          const std::optional<std::string>& cert_password);
Result<std::vector<Account>> dma_login(SdkClient& client, const std::string& personal_id,
                                       const std::string& password);
Result<std::vector<Account>> apikey_dma_login(SdkClient& client, const std::string& personal_id,
                                              const std::string& api_key);

// Ends the session (nothing without a client); always true.
bool logout(SdkClient* client);

Result<std::string> exchange_realtime_token(SdkClient& client);
Result<std::vector<RecoverRecord>> recover_event_data(SdkClient& client);

// The streaming URL of `mode` ("speed" or "normal"): the one the last token
// exchange stored, else the default. Any other mode fails with
// "invalid mode: {mode}, expected 'speed' or 'normal'", the mode quoted as
// every refused value is (bounded_quoted_value, base/error.h).
Result<std::string> realtime_ws_url(SdkClient* client, const std::string& mode);

}  // namespace zelan::session
