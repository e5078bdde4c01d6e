// The record readers: the token reply read from text, and gateway replies
// read from parsed JSON (login reply, today's orders, recovered events).
#include <cstdint>
#include <string_view>

#include "base/json.h"
#include "zelan/models/auth_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/session_records.h"
#include "zelan/zelan_sdk/token_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zelan::read_sdk_token_response(text);
  auto json = zelan::parse_json(text);
  if (!json.ok()) return 0;
  if (auto login = zelan::read_login_reply(json.value()); login.ok()) (void)zelan::read_account_entries(login.value());
  (void)zelan::read_stock_order_results(json.value());
  (void)zelan::read_recover_entries(json.value());
  return 0;
}
