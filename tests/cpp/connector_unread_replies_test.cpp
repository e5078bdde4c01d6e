// Replies handed to their callers unread (the routing thread reads only the
// header; the caller reads the body) against the same replies read through
// the tree: what the caller gets and what the program log says, whether the
// caller waits, was never registered, or has gone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/router_channels.h"
#include "support/test_log.h"
#include "transport/waiting_call_registry.h"
#include "zelan/message_router.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;

// A reply header the flat reading takes, and the same header with a key
// written with an escape, which only the tree reads; of the same length, so
// that the positions in errors agree.
constexpr std::string_view kFlatHeader = R"({"_requestID":"5",     "Z":0,"_code":0,"_mesg":"OK"})";
constexpr std::string_view kTreeHeader = R"({"_request\u0049D":"5","Z":0,"_code":0,"_mesg":"OK"})";

// The bodies: values of every kind, and texts that are no body.
const char* const kBodies[] = {
    R"({"ok":1})",
    R"({"TAStatus":{"code":0,"erro":"0"},"XBFTXORD":{"symb":"2330","txpr":580.5,"clor":null}})",
    R"( [1,2,{"a":[]}] )",
    "5",
    "-0.25e3",
    R"("中文")",
    "true",
    R"({"a":1}{"b":2})",       // a value after the body is not looked at
    R"({"a":1} trailing)",     // nor are characters after it
    R"({"a":"\u4e2d\ud83d\ude00"})",
    "",                        // no body
    "   ",                     // no body either
    R"({"broken":)",
    R"({"a":1,})",
    "nul",
    "5x",
    R"({"a":"\ud800"})",
    "\x7f",
};

// What one caller got.
struct Outcome {
  bool answered = false;
  bool ok = false;
  std::string value;  // the body written out, or the error's kind and text
};

Outcome outcome_of(const std::optional<CallReply>& reply) {
  Outcome out;
  if (!reply) return out;
  out.answered = true;
  out.ok = reply->ok();
  out.value = reply->ok() ? write_json(reply->value())
                          : reply->error().debug();
  return out;
}

// The ERROR and WARN records the program log gained since `seen`, each from
// its level on, with the tree's header written as the flat one.
std::vector<std::string> problems_since(std::size_t& seen) {
  const std::vector<std::string> records = testing::program_records(testing::test_log().dir);
  std::vector<std::string> out;
  for (std::size_t i = seen; i < records.size(); ++i) {
    std::string line = records[i];
    std::size_t level = line.find(" ERROR ");
    if (level == std::string::npos) level = line.find(" WARN ");
    if (level == std::string::npos) continue;
    line = line.substr(level);
    for (std::size_t at; (at = line.find(kTreeHeader)) != std::string::npos;)
      line.replace(at, kTreeHeader.size(), kFlatHeader);
    out.push_back(std::move(line));
  }
  seen = records.size();
  return out;
}

enum class Caller { Waits, NeverRegistered, Gone };

class UnreadReplies : public ::testing::Test {
 protected:
  // Routes header + body to a call "5" in the state `caller`: what the
  // caller got and what was logged.
  std::pair<Outcome, std::vector<std::string>> route(std::string_view header, std::string_view body,
                                                     Caller caller) {
    std::size_t seen = testing::program_records(testing::test_log().dir).size();
    std::optional<PendingReply> pending;
    if (caller != Caller::NeverRegistered) pending.emplace(ch_.registry->register_call("5", 1));
    if (caller == Caller::Gone) pending.reset();
    route_text(sinks_, std::string(header) + std::string(body));
    Outcome got = pending ? outcome_of(pending->wait_for(1s)) : Outcome{};
    return {got, problems_since(seen)};
  }

  testing::RouterChannels ch_;
  RouterSinks sinks_ = ch_.sinks();
};

TEST_F(UnreadReplies, CallersGetWhatTheTreeReadingGives) {
  ASSERT_TRUE(testing::test_log().installed);
  for (const Caller caller : {Caller::Waits, Caller::NeverRegistered, Caller::Gone}) {
    for (const char* body : kBodies) {
      SCOPED_TRACE(::testing::Message() << "caller " << static_cast<int>(caller) << ", body " << body);
      const auto flat = route(kFlatHeader, body, caller);
      const auto tree = route(kTreeHeader, body, caller);
      EXPECT_EQ(flat.first.answered, caller == Caller::Waits);
      EXPECT_EQ(flat.first.answered, tree.first.answered);
      EXPECT_EQ(flat.first.ok, tree.first.ok);
      EXPECT_EQ(flat.first.value, tree.first.value);
      EXPECT_EQ(flat.second, tree.second);
      // Every reply that is no body is logged, whoever waits for it.
      if (!tree.first.ok && caller == Caller::Waits) {
        EXPECT_FALSE(flat.second.empty());
      }
    }
  }
}

// The header decides which way a reply goes: one the flat reading does not
// take as a plain reply (an HTML error page, a nested "value", a request
// identifier that is no text) still answers its call as before.
TEST_F(UnreadReplies, RepliesTheFlatReadingLeavesAreAnsweredAsBefore) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"_requestID":"5","Z":0,"_code":0,"Content-Type":"text/html"}{"valid":true})", false},
      {R"({"_requestID":"5","Z":0,"_code":0,"value":{"a":1}}{"ok":1})", true},
      {R"({"_requestID":"5","_requestID":"5","Z":0,"_code":0}{"ok":1})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PendingReply pending = ch_.registry->register_call("5", 1);
    route_text(sinks_, c.text);
    const Outcome got = outcome_of(pending.wait_for(1s));
    EXPECT_TRUE(got.answered);
    EXPECT_EQ(got.ok, c.ok) << got.value;
  }
}

}  // namespace
}  // namespace zelan
