// Test registrations of the trailing-profit orders and the time-slice split
// as JavaScript passes them (read by the record rules, written back for
// inspection).
#include "lib/testing_registry.h"
#include "zelan/models/contract_request.h"
#include "zelan/models/trail_records.h"

namespace zelan::js {
namespace {

const bool registered =
    register_test_record("TrailOrder", round_trip_of<TrailOrder>) &&
    register_test_record("FutOptTrailOrder", round_trip_of<FutOptTrailOrder>) &&
    register_test_record("SplitDescription", round_trip_of<SplitDescription>);

}  // namespace
}  // namespace zelan::js
