/*
 * Keeps the account and session bookkeeping of an SdkClient. Accounts are keyed by branch and
 * account number, and each login records its kind and the account type for every account it
 * admits. check_account later compares a caller's account with that record, with the certificate
 * state and with the logged-in flag. Each map and the session identifier sit behind their own
 * small mutex, held only for the access itself.
 */
#include "zelan/zelan_sdk/sdk_client.h"

#include "base/logger.h"

namespace zelan {

std::string account_key(const Account& account) {
  std::string key;
  // Example: branch "6460" and account "12345" give "6460-12345"; the reserve is the exact final
  // length.
  key.reserve(account.branch_no.size() + 1 + account.account.size());
  key += account.branch_no;
  key += '-';
  key += account.account;
  return key;
}

void store_session_info(SdkClient& client, const PersonalInfo& personal) {
  client.logged_in->store(true);
  {
    // The identifier gets its own lock because the event listener reads it without taking the
    // client mutex.
    std::lock_guard lock(client.session_aupt->mutex);
    client.session_aupt->value = personal.aupt;
  }
  client.personal_info = personal;
}

void clear_accounts(SdkClient& client) {
  std::lock_guard lock(client.accounts->mutex);
  client.accounts->map.clear();
}

void insert_accounts(SdkClient& client, const std::vector<Account>& list, LoginKind kind) {
  std::lock_guard lock(client.accounts->mutex);
  for (const Account& account : list) {
    // insert_or_assign lets a later login that admits the same key replace its kind and type.
    client.accounts->map.insert_or_assign(account_key(account),
                                          AdmittedAccount{kind, account.account_type});
  }
}

Status check_account(const SdkClient& client, const Account& account, AccountKind required) {
  // The entry is copied out so the remaining checks run after the accounts lock is released.
  AdmittedAccount admitted;
  {
    std::lock_guard lock(client.accounts->mutex);
    const auto it = client.accounts->map.find(account_key(account));
    if (it == client.accounts->map.end()) return SdkError::of(SdkError::Kind::AccountTypeError);
    admitted = it->second;
  }
  // One account type: the caller's text must be the one stored at login;
  // everything after this check may read either.
  if (account.account_type != admitted.account_type)
    return SdkError::of(SdkError::Kind::AccountTypeError);
  const bool needs_certificate =
      admitted.kind == LoginKind::Certificate || admitted.kind == LoginKind::ApiKey;
  // Certificate and ApiKey logins need a loaded certificate, while Dma and ApiKeyDma logins need
  // none. A mismatch in either direction is refused.
  if (needs_certificate != (client.certificate != nullptr))
    return SdkError::of(SdkError::Kind::AccountTypeError);
  const char* type = required == AccountKind::Stock ? "stock" : "futopt";
  if (admitted.account_type != type) return SdkError::of(SdkError::Kind::AccountTypeError);
  // The logged-in test runs last, so an unknown or mistyped account reports AccountTypeError even
  // after logout.
  if (!client.logged_in->load()) return SdkError::of(SdkError::Kind::NotLoginError);
  return ok_status();
}

Status check_permission(const SdkClient& client, Scope required) {
  std::lock_guard lock(client.permissions->mutex);
  // No scope set means every service is allowed. With a set, only the listed scopes pass, so an
  // empty set denies everything.
  if (!client.permissions->scopes || client.permissions->scopes->count(required) != 0)
    return ok_status();
  return SdkError::permission_denied(required);
}

void post_event(SdkClient& client, SdkEvent event, const char* target,
                const char* failure_text) {
  // A failed send is only logged; the event is dropped, not retried.
  if (!client.event_sender.send(std::move(event))) ZELAN_ERROR(target, "{}", failure_text);
}

}  // namespace zelan
