#include "lib/js_result.h"

namespace zelan::js {

const std::vector<std::string>& js_result_names() {
  static const std::vector<std::string> names{"isSuccess", "data", "message"};
  return names;
}

}  // namespace zelan::js
