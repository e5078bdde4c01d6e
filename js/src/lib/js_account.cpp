#include "lib/js_account.h"

#include <vector>

#include "lib/testing_registry.h"

namespace zelan::js {

namespace {
const bool registered = register_test_record("JsAccount", round_trip_of<Account>);
}  // namespace

}  // namespace zelan::js
