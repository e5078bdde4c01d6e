// The shared account record and its place in request bodies.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "zelan/models/request_fields.h"

namespace zelan {

// A logged-in account. The session keys it by branch_no + "-" + account.
struct Account {
  std::string name;
  std::string branch_no;
  std::string account;
  std::string account_type;  // "stock" or "futopt"

  bool operator==(const Account&) const = default;
};

// Requests carry the branch number as "comp" and the account number as
// "sett"; the account type and the name are never sent. Printed in the
// order branch_no, account, account_type, name; JavaScript's account object
// is {name, branchNo, account, accountType}, in that order.
inline constexpr std::uint8_t kAccountJsOrder[] = {3, 0, 1, 2};
constexpr auto describe(std::type_identity<Account>) {
  using R = Account;
  return req::record<R>("Account",                                 //
                        req::field("branch_no", "comp", &R::branch_no),  //
                        req::field("account", "sett", &R::account),      //
                        req::unsent("account_type", &R::account_type),   //
                        req::unsent("name", &R::name))
      .js_record("JsAccount")
      .in_js_order(kAccountJsOrder);
}

}  // namespace zelan
