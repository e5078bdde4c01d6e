/*
 * Helpers that record a gtest failure and still return a value, so a test that meets bad input
 * goes on to its later checks instead of stopping.
 */
#include "support/order_entry.h"

#include <gtest/gtest.h>

#include "support/test_log.h"

namespace zelan::testing {

Json parse(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  // A null Json on failure keeps callers indexing into the result.
  return parsed.ok() ? std::move(parsed).value() : Json();
}

std::pair<Json, Json> split_frame(const std::string& frame) {
  JsonStream stream(frame);
  auto header = stream.next();
  auto body = stream.next();
  // Same two-value framing as the fake gateway's links write.
  if (!header.ok() || !*header || !body.ok() || !*body) {
    ADD_FAILURE() << "not a request frame: " << frame;
    return {};
  }
  return {**header, **body};
}

std::string client_log() {
  return read_log_file(todays_log_file(test_log().dir, "client"));
}

SdkEvent text_event(SdkEvent::Kind kind, std::string text) {
  SdkEvent event = SdkEvent::of(kind);
  event.text = std::move(text);
  return event;
}

}  // namespace zelan::testing
