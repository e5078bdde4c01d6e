// The one reading rule of every operation's answer: where the answer sits,
// what an absent (or null) answer becomes, and how a reader's failure
// reaches the caller.
#include <gtest/gtest.h>

#include <string>

#include "zelan/models/reply_reading.h"
#include "zelan/models/wire_reader.h"

namespace zelan {
namespace {

// The answer's text, or the failure the reader was given.
Result<std::string> read_text(const Json& answer) {
  // A string answer is returned as its text; any other kind goes to wire::invalid_type, whose
  // message, as the null case in the table shows, reads "invalid type: null, expected a string".
  if (answer.is_string()) return answer.get<std::string>();
  return wire::invalid_type(answer, "a string");
}
// A reader that makes its own operation error.
Result<std::string> read_own_error(const Json&) {
  // Ignores its input and always fails with EmptyDataError, so kOwnErrors can show that a reader's
  // own error reaches the caller unchanged.
  return SdkError::of(SdkError::Kind::EmptyDataError);
}
// What an absent answer becomes here: the whole reply's other member.
Result<std::string> fallback_member(const Json& reply) {
  // The rule receives the whole reply rather than the absent answer, so it looks "/B" up from the
  // root; for {"A":{},"B":[1]} it returns "fallback [1]".
  const Json* other = json_at(reply, "/B");
  if (other == nullptr) return std::string("none");
  return "fallback " + other->dump();
}

// With no absent rule, a missing answer or an array standing where the object should be both give
// the no-data error, while a null answer is still handed to read_text.
constexpr ReplyReading<std::string> kPlain{"/A/A", &read_text};
constexpr ReplyReading<std::string> kWithAbsent{"/A/A", &read_text, &fallback_member};
// With OtherError, the display is only the reader's own message, without the wrapping text that
// the same failure gets under kPlain.
constexpr ReplyReading<std::string> kOther{"/A/A", &read_text, nullptr, SdkError::Kind::OtherError};
constexpr ReplyReading<std::string> kOwnErrors{"/A/A", &read_own_error, nullptr, kReaderErrors};
// The empty pointer selects the whole reply; with empty_target as the absent rule, a null whole
// reply fails with the no-data error instead of reaching read_text.
constexpr ReplyReading<std::string> kWhole{"", &read_text, &empty_target<std::string>};

// Turns success and failure into one comparable string, "ok " plus the value or the error's
// display text, so a single table can hold both.
std::string outcome(const Result<std::string>& r) {
  return r.ok() ? "ok " + r.value() : r.error().display();
}

TEST(ReplyReading, AbsentNullAndFailedAnswers) {
  struct Case {
    const char* name;
    const ReplyReading<std::string>& reading;
    const char* reply;
    std::string expected;
  };
  // Order matters in the last kOwnErrors row: reply {} gives the no-data error, not the reader's
  // own error, which shows that absence is judged before the reader runs.
  const Case cases[] = {
      {"present", kPlain, R"({"A":{"A":"x"}})", "ok x"},
      {"nothing at the pointer", kPlain, R"({"A":{}})", "查無資料"},
      {"an array where the member's object is", kPlain, R"({"A":["x"]})", "查無資料"},
      {"null read like any value when no rule is set", kPlain, R"({"A":{"A":null}})",
       "回傳格式解析失敗: 原因 invalid type: null, expected a string 請洽所屬營業員"},
      {"the rule sees the whole reply", kWithAbsent, R"({"A":{},"B":[1]})", "ok fallback [1]"},
      {"null is absent when a rule is set", kWithAbsent, R"({"A":{"A":null}})", "ok none"},
      {"the rule is not asked when present", kWithAbsent, R"({"A":{"A":"x"},"B":1})", "ok x"},
      {"a failure wrapped as OtherError", kOther, R"({"A":{"A":1}})",
       "invalid type: integer `1`, expected a string"},
      {"the reader's own error unchanged", kOwnErrors, R"({"A":{"A":1}})", "無資料"},
      {"absent before the reader is asked", kOwnErrors, R"({})", "查無資料"},
      {"the whole reply", kWhole, R"("x")", "ok x"},
      {"a null whole reply", kWhole, "null", "查無資料"},
  };
  for (const Case& c : cases) {
    // Each row's name is streamed into the failure message so that a failing row names itself.
    EXPECT_EQ(outcome(read_answer(Json::parse(c.reply), c.reading)), c.expected) << c.name;
  }
}

TEST(ReplyReading, NoRecordsIsAnEmptyList) {
  // no_records makes an absent or null list read as an empty vector, and each present element is
  // read by read_text through wire::read_list.
  constexpr ReplyReading<std::vector<std::string>> kList{
      "/L", &wire::read_list<std::string, &read_text>, &no_records<std::string>};
  // The third reply is a bare array with no "L" member, so "/L" finds nothing there and it reads
  // as empty too.
  for (const char* reply : {R"({})", R"({"L":null})", R"([])"}) {
    auto read = read_answer(Json::parse(reply), kList);
    ASSERT_TRUE(read.ok()) << reply;
    EXPECT_TRUE(read->empty()) << reply;
  }
  auto two = read_answer(Json::parse(R"({"L":["a","b"]})"), kList);
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(*two, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace zelan
