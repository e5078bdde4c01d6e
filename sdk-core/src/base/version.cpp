#include "base/version.h"

namespace zelan {
const char* sdk_version() { return "0.1.0"; }
}  // namespace zelan
