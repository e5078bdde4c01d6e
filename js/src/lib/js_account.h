// The account object of JavaScript: the first argument of the service
// methods and the elements of a login result.
//
//   {name, branchNo, account, accountType}: four required strings, read and
//   written in this order; the texts are taken as they are. Reading failures
//   name the object `JsAccount` ("... on JsAccount.branchNo").
//
// Thread rules: JavaScript thread only.
#pragma once

#include <string>
#include <tuple>

#include "lib/record_codec.h"
#include "zelan/models/request_account.h"

namespace zelan::js {

inline Conv<Account> account_from_js(napi_env env, napi_value value) {
  return read_record<Account>(env, value);
}

}  // namespace zelan::js
