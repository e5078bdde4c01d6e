/*
 * Registers load-time test hooks: an account record round trip, and success results for an account
 * list and for a string.
 */
#include "lib/js_account.h"

#include <vector>

#include "lib/testing_registry.h"

namespace zelan::js {

namespace {
const bool registered =
    register_test_record("JsAccount", round_trip_of<Account>) &&
    register_test_result("Account[]", success_result_of<std::vector<Account>>) &&
    register_test_result("string", success_result_of<std::string>);
}  // namespace

}  // namespace zelan::js
