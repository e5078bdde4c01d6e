/*
 * Wraps each auth operation so it runs with the SdkClient mutex held, taking the lock itself
 * through locked. Each login runs its body under one lock and then releases it. after_login then
 * loads the option and future symbol maps, each under a fresh lock, and logs failures without
 * changing the login result. realtime_ws_url checks the mode before locking, reads the stored URL
 * under the lock, and otherwise falls back to the fixed endpoints.
 */
#include "zelan/zelan_sdk/session.h"

#include <fmt/format.h>

#include <mutex>

#include "base/error.h"
#include "base/logger.h"
#include "zelan/endpoints.h"
#include "zelan/zelan_sdk/auth.h"

namespace zelan::session {
namespace {

constexpr const char* kSessionTarget = "zelan_js::core_sdk";

// The accounts of a login, after loading the symbol maps when it succeeded.
Result<std::vector<Account>> after_login(SdkClient& client, Result<std::vector<Account>> accounts) {
  // A failed login returns its error unchanged and skips the symbol maps.
  if (!accounts.ok()) return accounts;
  const struct {
    const char* name;
    Status (*load)(SdkClient&);
  } loaders[] = {{"load_option_symbol_map", load_option_symbol_map},
                 {"load_future_symbol_map", load_future_symbol_map}};
  // The lock is taken again for each loader rather than held across both, so other operations may
  // run between the login and each load.
  for (const auto& loader : loaders) {
    std::lock_guard lock(client.mutex);
    Status loaded = loader.load(client);
    if (!loaded.ok()) {
      // A map failure is only logged; the accounts are still returned as the login's result.
      ZELAN_WARN(kSessionTarget, "[{}] failed: {}", loader.name, loaded.error().display());
    }
  }
  return accounts;
}

template <class Call>
auto locked(SdkClient& client, Call&& call) {
  std::lock_guard lock(client.mutex);
  return call();
}

}  // namespace

Result<std::vector<Account>> login(SdkClient& client, const std::string& personal_id,
                                   const std::string& password, const std::string& cert_path,
                                   const std::optional<std::string>& cert_password) {
  // The lambda runs inside locked, and after_login receives the result only after the lock is
  // released. The loaders can therefore take the non-recursive std::mutex again.
  return after_login(client, locked(client, [&] {
                       return ::zelan::login(client, personal_id, password, cert_path, cert_password);
                     }));
}

Result<std::vector<Account>> apikey_login(SdkClient& client, const std::string& personal_id,
                                          const std::string& api_key, const std::string& cert_path,
                                          const std::optional<std::string>& cert_password) {
  return after_login(client, locked(client, [&] {
                       return ::zelan::apikey_login(client, personal_id, api_key, cert_path,
                                                    cert_password);
                     }));
}

Result<std::vector<Account>> dma_login(SdkClient& client, const std::string& personal_id,
                                       const std::string& password) {
  return after_login(client, locked(client, [&] {
                       return ::zelan::dma_login(client, personal_id, password);
                     }));
}

Result<std::vector<Account>> apikey_dma_login(SdkClient& client, const std::string& personal_id,
                                              const std::string& api_key) {
  return after_login(client, locked(client, [&] {
                       return ::zelan::apikey_dma_login(client, personal_id, api_key);
                     }));
}

bool logout(SdkClient* client) {
  // A null client is accepted and still reports true.
  if (client != nullptr) locked(*client, [&] { ::zelan::logout(*client); });
  return true;
}

Result<std::string> exchange_realtime_token(SdkClient& client) {
  return locked(client, [&] { return ::zelan::exchange_realtime_token(client); });
}

Result<std::vector<RecoverRecord>> recover_event_data(SdkClient& client) {
  return locked(client, [&] { return ::zelan::recover_event_data(client); });
}

Result<std::string> realtime_ws_url(SdkClient* client, const std::string& mode) {
  const bool speed = mode == "speed";
  // The match is exact and case-sensitive, so "Speed" is refused.
  if (!speed && mode != "normal") {
    return SdkError::with_text(SdkError::Kind::OtherError,
                               fmt::format("invalid mode: {}, expected 'speed' or 'normal'",
                                           bounded_quoted_value(mode)));
  }
  std::optional<std::string> stored;
  if (client != nullptr) {
    stored = locked(*client, [&] {
      // The stored optional is copied while locked, so the returned string does not rely on the
      // client afterwards.
      return speed ? client->streaming_speed_url : client->streaming_normal_url;
    });
  }
  // An empty slot, whether never exchanged or filtered out, falls back to that mode's fixed URL.
  if (stored) return *stored;
  return speed ? endpoints::realtime_ws_speed_url() : endpoints::realtime_ws_normal_url();
}

}  // namespace zelan::session
