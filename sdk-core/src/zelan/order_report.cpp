#include "zelan/order_report.h"

namespace zelan {
namespace {

// The text under the first of `keys` whose value is a JSON string.
const std::string* first_text(const Json& body, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = body.find(key);
    if (it != body.end() && it->is_string()) return it->get_ptr<const std::string*>();
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> report_message(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  std::optional<std::string> message;
  if (const std::string* text = first_text(body, {"txen", "tten"})) {
    const std::string* code = first_text(body, {"txec", "ttec"});
    message = "[" + *text + "]" + (code ? *code : std::string());
  }
  if (const std::string* check = first_text(body, {"ttck"}); check && *check == "9090")
    message = std::string(kStabilityMechanismText);
  return message;
}

Result<CallbackMessage> report_callback(CallbackMessage::Kind kind, const Json& body) {
  CallbackMessage message;
  message.kind = kind;
  message.message = report_message(body);
  return message;
}

}  // namespace zelan
