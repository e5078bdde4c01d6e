/*
 * Builds the result object's property names once, on first call, and returns that same list.
 */
#include "lib/js_result.h"

#include "base/no_destructor.h"

namespace zelan::js {

const std::vector<std::string>& js_result_names() {
  static const NoDestructor<std::vector<std::string>> names(
      std::vector<std::string>{"isSuccess", "data", "message"});
  return names.get();
}

}  // namespace zelan::js
