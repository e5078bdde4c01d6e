// The account object of JavaScript: the first argument of the service
// methods and the elements of a login result.
//
//   {name, branchNo, account, accountType}: four required strings, read and
//   written in this order; texts are taken as they are.
//
// Thread rules: plain values.
#pragma once

#include <string>
#include <tuple>

#include "lib/record_codec.h"

namespace zelan::js {

struct JsAccount {
  std::string name;
  std::string branch_no;
  std::string account;
  std::string account_type;
};

template <>
struct RecordTable<JsAccount> {
  static constexpr std::string_view name = "JsAccount";
  static constexpr Absent absent = Absent::Omit;
  static constexpr auto fields =
      std::make_tuple(field("name", &JsAccount::name), field("branchNo", &JsAccount::branch_no),
                      field("account", &JsAccount::account),
                      field("accountType", &JsAccount::account_type));
};

// Reads an account argument; failures as the record rules give them
// ("Missing field `name`", "... on JsAccount.branchNo").
inline Conv<JsAccount> account_from_js(napi_env env, napi_value value) {
  return read_record<JsAccount>(env, value);
}

}  // namespace zelan::js
