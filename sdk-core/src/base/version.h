#pragma once

namespace zelan {
// The SDK's version text, as the module reports it.
const char* sdk_version();
}  // namespace zelan
