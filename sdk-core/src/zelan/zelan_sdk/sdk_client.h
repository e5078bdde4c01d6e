// SdkClient: one session with the trading gateway.
//
// Exactly one per CoreSdk; the CoreSdk, Stock, FutOpt, Accounting and
// FutOptAccounting objects of that CoreSdk share it. It holds the connector,
// the loaded certificate, the session record of the last login, the accounts
// that login admitted (with the login kind that admitted each), the services
// an API key may use, the logged-in flag and the request defaults of stock
// and futures/options requests.
//
// Thread rules: every operation here runs on the JavaScript thread with
// `mutex` held by the caller. Lock order: `mutex`, then the connector's,
// then the inner locks (`accounts`, `permissions`, `session_aupt`, the
// symbol maps), each taken alone and briefly. The event-listener thread
// shares `logged_in` (atomic) and `session_aupt` and never takes `mutex`.
// The session's threads are its connection's; `logout` ends them before it
// returns (WsConnector::close).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "base/result.h"
#include "transport/https_post.h"
#include "zelan/events.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_envelope.h"
#include "zelan/ws_connector.h"

namespace zelan {

struct SigningCertificate;
class EventListener;

// Which login admitted an account.
enum class LoginKind : std::uint8_t { Certificate = 0, Dma = 1, ApiKey = 2, ApiKeyDma = 3 };

// The account type a service requires of the account it is given.
enum class AccountKind : std::uint8_t { Stock, FutOpt };

// What the session keeps of an account a login admitted: the login that
// admitted it and the account type the gateway gave it ("stock", "futopt").
struct AdmittedAccount {
  LoginKind kind = LoginKind::Certificate;
  std::string account_type;
};

// The API-key identifier ("aupt") of the session, shared with the event
// listener.
struct SessionAupt {
  mutable std::mutex mutex;
  std::optional<std::string> value;
};

// A text-keyed map behind its own mutex.
template <class V>
struct GuardedMap {
  mutable std::mutex mutex;
  std::unordered_map<std::string, V> map;
};

// What the options maps keep of a series: its code and its price scale.
struct OptionMeta {
  std::string txsy;
  std::int32_t scale = 10;
  bool operator==(const OptionMeta&) const = default;
};

// The four futures and options lookup maps; filled after each login, never
// cleared (a key keeps the first value stored for it).
struct SymbolMaps {
  GuardedMap<std::string> future_txsy_by_symb;
  GuardedMap<std::string> future_symb_by_txsy;
  GuardedMap<OptionMeta> option_meta_by_symb;
  GuardedMap<std::int32_t> option_sptp_by_symb;
};

// Where the market-data token exchange posts and which streaming hosts it
// accepts. The defaults are the system's endpoints; tests point them at a
// local server.
struct MarketDataEndpoints {
  std::string rest_base;  // e.g. "https://host/marketdata"
  std::string domain;     // streaming hosts must be "*." + domain
};

struct SdkClient {
  std::mutex mutex;  // the SdkClient mutex (held by every caller)

  EventSender event_sender;
  // Handles the events posted on `event_sender` (event_listener.h).
  std::shared_ptr<EventListener> event_listener;
  StockCommon stock_common = StockCommon::stock_default();
  StockCommon futopt_common = StockCommon::futopt_default();
  std::string client_text;
  std::optional<PersonalInfo> personal_info;
  std::optional<std::string> streaming_speed_url;
  std::optional<std::string> streaming_normal_url;
  std::shared_ptr<WsConnector> connector;
  std::shared_ptr<SymbolMaps> symbol_maps = std::make_shared<SymbolMaps>();
  std::shared_ptr<std::atomic<bool>> logged_in = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<GuardedMap<AdmittedAccount>> accounts =
      std::make_shared<GuardedMap<AdmittedAccount>>();
  struct Permissions {
    mutable std::mutex mutex;
    std::optional<std::set<Scope>> scopes;  // absent: every service allowed
  };
  std::shared_ptr<Permissions> permissions = std::make_shared<Permissions>();
  std::shared_ptr<SessionAupt> session_aupt = std::make_shared<SessionAupt>();
  std::shared_ptr<const SigningCertificate> certificate;
  MarketDataEndpoints market_data;
  transport::HttpsLimits token_exchange_limits;  // of the token exchange's HTTPS POST
};

// The map key of an account: branch number, "-", account number.
std::string account_key(const Account& account);

// Records a successful login: logged-in flag, API-key identifier, session
// record.
void store_session_info(SdkClient& client, const PersonalInfo& personal);
void clear_accounts(SdkClient& client);
void insert_accounts(SdkClient& client, const std::vector<Account>& list, LoginKind kind);

// The guard of every operation that names an account: AccountTypeError when
// the account is not in the map, when the type the caller's object names is
// not the type stored at login for it (the one account type: past this
// check both are the same text), when its login kind does not match the
// certificate state or when that type is not the required one; then
// NotLoginError when the session is not logged in.
Status check_account(const SdkClient& client, const Account& account, AccountKind required);

// The guard of every service: PermissionDenied when a permission set is held
// and lacks the scope.
Status check_permission(const SdkClient& client, Scope required);

// Posts an event without waiting; a failed post is logged at ERROR under
// `target` with `failure_text`.
void post_event(SdkClient& client, SdkEvent event, const char* target,
                const char* failure_text);

}  // namespace zelan
