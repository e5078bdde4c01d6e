// Calendar pushes: the Calendar reader's cases, and what the router does
// with a push that does not read (two ERROR lines, and routing goes on).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/json.h"
#include "transport/waiting_call_registry.h"
#include "zelan/message_router.h"
#include "support/test_log.h"
#include "zelan/models/calendar_records.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;

// A text that does not parse marks the test failed and yields a null Json, so the remaining checks
// still run.
Json parse(std::string_view text) {
  auto parsed = parse_json(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : Json();
}

// The common members every calendar case shares, with mark "X1".
constexpr const char* kBase = R"("domn":1,"sbdm":0,"lino":0,"mark":"X1","sess":0)";

TEST(CalendarReader, Cases) {
  struct Case {
    std::string body;
    const char* error;  // "" when it reads
    bool has_unit;
  };
  // A calendar reads from an object or from a six-element array. c15 absent or null means no unit.
  // A unit reads from an object or from a seven-element array. A missing or mistyped member is
  // refused with the reader's text.
  const Case cases[] = {
      {std::string("{") + kBase + "}", "", false},
      {std::string("{") + kBase + R"(,"c15":null})", "", false},
      {std::string("{") + kBase + R"(,"c15":{"tmno":1,"stts":2,"sust":3,"next":"n","prev":"p","start":"s","finish":"f"}})",
       "", true},
      {std::string("{") + kBase + R"(,"c15":[1,2,3,"n","p","s","f"]})", "", true},
      {R"([1,0,0,"X1",0,null])", "", false},
      {std::string("{") + kBase + R"(,"c15":{"tmno":1}})", "missing field `stts`", false},
      {std::string("{") + kBase + R"(,"c15":"x"})",
       "invalid type: string \"x\", expected struct CalendarUnit", false},
      {std::string("{") + kBase + R"(,"c15":{"tmno":1,"stts":2,"sust":3,"next":"n","prev":"p","start":"s","finis":"f"}})",
       "missing field `finish`", false},
      {R"({"domn":1,"sbdm":0,"lino":0,"sess":0})", "missing field `mark`", false},
      {R"({"domn":"1","sbdm":0,"lino":0,"mark":"X1","sess":0})",
       "invalid type: string \"1\", expected i32", false},
      {R"([1,0,0,"X1"])", "invalid length 4, expected struct Calendar with 6 elements", false},
      {"17", "invalid type: integer `17`, expected struct Calendar", false},
  };
  for (const Case& c : cases) {
    auto calendar = read_calendar(parse(c.body));
    // An empty expected error means the body must read.
    if (*c.error == '\0') {
      ASSERT_TRUE(calendar.ok()) << c.body << ": " << calendar.error().display();
      EXPECT_EQ(calendar->unit.has_value(), c.has_unit) << c.body;
      EXPECT_EQ(calendar->mark, "X1");
    } else {
      ASSERT_FALSE(calendar.ok()) << c.body;
      EXPECT_EQ(calendar.error().display(), c.error) << c.body;
    }
  }
  // In the array form, positions map in order to tmno, stts, sust, next, prev, start and finish.
  auto unit = read_calendar(parse(std::string("{") + kBase + R"(,"c15":[1,2,3,"n","p","s","f"]})"));
  ASSERT_TRUE(unit.ok());
  EXPECT_EQ(*unit->unit, (CalendarUnit{1, 2, 3, "n", "p", "s", "f"}));
}

TEST(CalendarPush, UnreadablePushIsLoggedTwiceAndRoutingGoesOn) {
  const auto& log = testing::test_log();
  ASSERT_TRUE(log.installed);
  WaitingCallRegistry registry{&read_reply_body};
  auto [event_sender, event_receiver] = make_channel<SdkEvent>();
  auto [callback_sender, callback_receiver] = make_channel<CallbackMessage>();
  RouterSinks sinks{registry, event_sender, callback_sender};

  // Each push is a header object followed directly by its body. Both use the calendar topic, and
  // `bad` lacks stts inside c15.
  const std::string bad = std::string(R"({"_c":"c","_t":"TW.A1.NGCCALND","U":"u"})") + "{" + kBase +
                          R"(,"c15":{"tmno":1}})";
  const std::string good = std::string(R"({"_c":"c","_t":"TW.A1.NGCCALND","U":"u"})") + "{" + kBase + "}";
  // Call "7" is answered only after the unreadable push, so its reply arriving shows that routing
  // went on.
  PendingReply pending = registry.register_call("7", 1);
  route_text(sinks, good);
  route_text(sinks, bad);
  route_text(sinks, R"({"_requestID":"7","Z":0,"_code":0}{"ok":1})");

  auto reply = pending.wait_for(1s);
  ASSERT_TRUE(reply && reply->ok());
  // After all three texts, neither the callback channel nor the event channel holds a message.
  EXPECT_FALSE(callback_receiver.try_receive().value.has_value());
  EXPECT_FALSE(event_receiver.try_receive().value.has_value());

  // Only ERROR lines from the connector's target are counted. There must be exactly two, both
  // about `bad`.
  std::vector<std::string> errors;
  for (const std::string& line : testing::program_records(log.dir))
    if (line.find(" ERROR sdk_core::zelan::ws_connector] ") != std::string::npos) errors.push_back(line);
  ASSERT_EQ(errors.size(), 2U);
  // First comes the parse error: the reader's missing-field text, wrapped, followed by the whole
  // message. Second, the same message is reported as having no extractable call_id.
  EXPECT_NE(errors[0].find("] Response parse error: 回傳格式解析失敗: 原因 Failed to deserialize "
                           "calendar data: missing field `stts` 請洽所屬營業員 for message: " + bad),
            std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("] Could not extract call_id from message string: " + bad),
            std::string::npos)
      << errors[1];
}

}  // namespace
}  // namespace zelan
