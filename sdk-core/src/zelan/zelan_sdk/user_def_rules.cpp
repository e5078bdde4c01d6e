/*
 * Applies the user-defined-text rules to an order's text in place and reports each change. The
 * invalid-character rule runs first and may clear the text; the length rule then may cut it. Each
 * change posts a session event carrying the removed characters or the uncut text.
 */
#include "zelan/zelan_sdk/user_def_rules.h"

#include "base/logger.h"
#include "zelan/zelan_sdk/user_def_text.h"

namespace zelan {
namespace {

constexpr const char* kEventTarget = "sdk_core::zelan::zelan_sdk";

// Only the kind and text of the event are set here; post_event is also given the message used when
// posting fails.
void post_text_event(SdkClient& client, SdkEvent::Kind kind, std::string text) {
  SdkEvent event = SdkEvent::of(kind);
  event.text = std::move(text);
  post_event(client, std::move(event), kEventTarget, "send event error");
}

}  // namespace

void apply_user_def_text_rules(SdkClient& client, std::optional<std::string>& user_def,
                               std::string_view tag) {
  // The order matters: a text cleared here is absent, so the length rule below returns nothing and
  // no second event is posted.
  apply_invalid_user_def_rule(client, user_def, tag);
  apply_user_def_length_rule(client, user_def);
}

void apply_invalid_user_def_rule(SdkClient& client, std::optional<std::string>& user_def,
                                 std::string_view tag) {
  if (auto invalid = clear_invalid_user_def(user_def)) {
    ZELAN_WARN("client", "[{}] user_def contains invalid characters: '{}'", tag, *invalid);
    post_text_event(client, SdkEvent::Kind::UserDefInvalid, std::move(*invalid));
  }
}

void apply_user_def_length_rule(SdkClient& client, std::optional<std::string>& user_def) {
  if (auto original = truncate_user_def(user_def)) {
    post_text_event(client, SdkEvent::Kind::UserDefTooLong, std::move(*original));
  }
}

}  // namespace zelan
