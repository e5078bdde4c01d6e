#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/base64.h"
#include "base/log_format.h"
#include "base/logger.h"
#include "support/test_log.h"

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

namespace zelan {
namespace {

namespace fs = std::filesystem;
using log::Level;

LocalTime at(std::uint32_t nanos, int offset_seconds = 8 * 3600) {
  LocalTime t;
  t.year = 2025;
  t.month = 1;
  t.day = 31;
  t.hour = 9;
  t.minute = 30;
  t.second = 15;
  t.nanos = nanos;
  t.offset_seconds = offset_seconds;
  return t;
}

TEST(LogFormat, TimeStampFractionAndOffset) {
  const std::vector<std::pair<LocalTime, std::string>> cases = {
      {at(0), "2025-01-31 09:30:15 +08:00"},
      {at(120000000), "2025-01-31 09:30:15.120 +08:00"},
      {at(123456000), "2025-01-31 09:30:15.123456 +08:00"},
      {at(123456789), "2025-01-31 09:30:15.123456789 +08:00"},
      {at(1), "2025-01-31 09:30:15.000000001 +08:00"},
      {at(0, 0), "2025-01-31 09:30:15 +00:00"},
      {at(0, -(5 * 3600 + 30 * 60)), "2025-01-31 09:30:15 -05:30"},
      {at(0, 3600 + 7), "2025-01-31 09:30:15 +01:00:07"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(log::time_stamp(t), text);
}

// The writer's stamps, made once per second and patched for the fraction,
// are those of each reading on its own: across seconds, days, the digits of
// the fraction and readings before the epoch.
TEST(LogFormat, StampsMadeOncePerSecondAreThoseOfEachReading) {
  using namespace std::chrono;
  const auto now = time_point_cast<seconds>(system_clock::now());
  // The next local midnight, found from the local time of `now`.
  const LocalTime local = to_local_time(now);
  const auto midnight = now + seconds(86400 - (local.hour * 3600 + local.minute * 60 + local.second));
  std::vector<system_clock::time_point> readings;
  for (const auto base : {system_clock::time_point(now), system_clock::time_point(midnight),
                          system_clock::time_point(seconds(-1))}) {
    for (const nanoseconds step : {nanoseconds(0), nanoseconds(1), nanoseconds(120000000),
                                   nanoseconds(123456000), nanoseconds(999999999)}) {
      readings.push_back(base - seconds(1) + step);
      readings.push_back(base + step);
    }
  }
  log::StampCache cache;
  std::string stamp;
  for (const auto when : readings) {
    std::string_view date;
    cache.stamp(when, stamp, date);
    const LocalTime t = to_local_time(when);
    EXPECT_EQ(stamp, log::time_stamp(t)) << when.time_since_epoch().count();
    EXPECT_EQ(date, date_digits(t)) << when.time_since_epoch().count();
  }
}

TEST(LogFormat, ReadableAndProgramLines) {
  EXPECT_EQ(log::readable_line(Level::Info, "登入成功\nsecond", at(0)),
            "[2025-01-31 09:30:15 +08:00 INFO] 登入成功\nsecond");
  const std::string line =
      log::program_line(Level::Warn, "sdk_core::zelan::ws_connector", "a\nb", at(5000000));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  Result<std::string> decoded = base64::decode(line);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, "[2025-01-31 09:30:15.005 +08:00 WARN sdk_core::zelan::ws_connector] a\nb");
}

TEST(LogMask, SecretsBecomeStars) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"auin":"pa\"ss","user":"A1"})", R"({"auin":"***","user":"A1"})"},
      {R"({"_oprn":"Login"}{"auin" : "secret", "x":1})", R"({"_oprn":"Login"}{"auin" : "***", "x":1})"},
      {R"(LoginRequest { auin: "secret", id: "A1" })", R"(LoginRequest { auin: "***", id: "A1" })"},
      {R"(ApiKeyLogin { auin: Some("key"), x: None })", R"(ApiKeyLogin { auin: Some("***"), x: None })"},
      {R"(Req { auin: None })", R"(Req { auin: None })"},
      {R"({"auin":12345,"a":1})", R"({"auin":***,"a":1})"},
      {R"({"request":"{\"auin\":\"in\\\"ner\",\"k\":1}"})", R"({"request":"{\"auin\":\"***\",\"k\":1}"})"},
      {R"({"XPSAUTHN":{"auth":"tok","name":"王"},"auth":"kept"})",
       R"({"XPSAUTHN":{"auth":"***","name":"王"},"auth":"kept"})"},
      {R"({"XPSAUTHN":{"info":{"x":"}"},"auth":"tok"}})", R"({"XPSAUTHN":{"info":{"x":"}"},"auth":"***"}})"},
      {R"(AccountResponse { XPSAUTHN: Some(PersonalInfo { auth: "tok", name: "n" }) })",
       R"(AccountResponse { XPSAUTHN: Some(PersonalInfo { auth: "***", name: "n" }) })"},
      {R"({"auinx":"a","xauin":"b","author":"c","note":"auin"})",
       R"({"auinx":"a","xauin":"b","author":"c","note":"auin"})"},
      {R"({"auin":"unterminated)", R"({"auin":"***)"},
      {"no secrets here", "no secrets here"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(log::mask_secrets(in), out) << in;
    std::string appended = "kept:";
    EXPECT_EQ(log::mask_secrets_into(in, appended), in != out) << in;
    EXPECT_EQ(appended, in != out ? "kept:" + out : "kept:") << in;
  }
}

// Texts built to make a scan go back over what it has seen; each is masked
// in one pass. A scan that went back would take minutes over a megabyte; one
// pass takes milliseconds, tens of them under AddressSanitizer on a busy
// machine: the bound sits between the two.
TEST(LogMask, AdversarialTextsAreMaskedInLinearTime) {
  constexpr std::size_t kSize = 1 << 20;
  auto repeat = [&](std::string_view unit) {
    std::string text;
    while (text.size() < kSize) text += unit;
    return text;
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"unclosed XPSAUTHN objects", repeat(R"({"XPSAUTHN":)")},
      {"unclosed XPSAUTHN objects with auth keys", repeat(R"({"XPSAUTHN":{"auth":"a",)")},
      {"bare auin values without an end", repeat("auin=")},
      {"escaped auin values without an end", repeat(R"("auin":")")},
      {"spaces after keys", repeat("auin          ")},
  };
  for (const auto& c : cases) {
    // The best of three runs: a busy machine may stall any single one.
    std::string masked;
    auto took = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 3; ++run) {
      const auto start = std::chrono::steady_clock::now();
      masked = log::mask_secrets(c.text);
      took = std::min(took, std::chrono::steady_clock::now() - start);
    }
    // ThreadSanitizer slows every memory access many times over; the bound
    // holds for the uninstrumented build.
    if (!kThreadSanitizer) {
      EXPECT_LT(took, std::chrono::seconds(1)) << c.name;
    }
    EXPECT_LE(masked.size(), 2 * c.text.size()) << c.name;
  }
}

struct Counted {
  int* formatted;
};

// Notes the thread that formats it.
struct FormattedOn {
  std::thread::id* thread;
};

}  // namespace
}  // namespace zelan

template <>
struct fmt::formatter<zelan::Counted> : fmt::formatter<std::string_view> {
  auto format(const zelan::Counted& c, fmt::format_context& ctx) const {
    ++*c.formatted;
    return fmt::formatter<std::string_view>::format("counted", ctx);
  }
};

template <>
struct fmt::formatter<zelan::FormattedOn> : fmt::formatter<std::string_view> {
  auto format(const zelan::FormattedOn& f, fmt::format_context& ctx) const {
    *f.thread = std::this_thread::get_id();
    return fmt::formatter<std::string_view>::format("noted", ctx);
  }
};

namespace zelan {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    out.push_back(text.substr(pos, nl - pos));
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

// The directory of this process's logger, removed when the process ends.
const fs::path& log_base() {
  static const fs::path base = [] {
    fs::path p = fs::temp_directory_path() /
                 ("zelan_log_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(log_base(), ignored);
    });
    return p;
  }();
  return base;
}

// The one test that installs the process-wide logger. The logger is
// installed once per process: a repeated run (--gtest_repeat) finds it on,
// in the first run's directory, and starts again from emptied files (the
// logger appends, so it goes on writing at their new end).
TEST(Logger, InstallRoutesRecordsToTheThreeFiles) {
  int formatted = 0;
  const fs::path base = log_base();
  const fs::path dir = base / "nested" / "log";
  if (!log::enabled(Level::Error)) {
    ZELAN_ERROR("client", "{}", Counted{&formatted});  // before install: nowhere
    EXPECT_EQ(formatted, 0);
    fs::create_directories(base);
    const fs::path blocked = base / "file";
    std::ofstream(blocked) << "x";
    EXPECT_FALSE(log::install(blocked.string()));  // a regular file: logging stays off
    EXPECT_FALSE(log::enabled(Level::Error));
  } else {
    log::flush();
    for (const auto& entry : fs::directory_iterator(dir)) std::ofstream(entry.path(), std::ios::trunc);
  }

  ASSERT_TRUE(log::install(dir.string()));
  EXPECT_TRUE(log::install((base / "other").string()));  // already on: unchanged
  EXPECT_FALSE(fs::exists(base / "other"));
  EXPECT_TRUE(log::enabled(Level::Debug));
  EXPECT_FALSE(log::enabled(Level::Trace));

  ZELAN_TRACE("client", "{}", Counted{&formatted});
  EXPECT_EQ(formatted, 0);
  ZELAN_INFO("client", "login {} ok\nnext", "A1");
  ZELAN_INFO("client", "{}", R"(LoginRequest { auin: "pw", id: "A1" })");  // both of its files masked
  ZELAN_INFO("notify", "[notify] body={}", R"({"auin":"pw"})");
  ZELAN_DEBUG("sdk_core::zelan::ws_connector", "send {}", R"({"auin":"pw"})");
  ZELAN_WARN("Notify", "case differs");

  const std::string date = date_digits(to_local_time(std::chrono::system_clock::now()));
  const std::string client = testing::read_log_file(dir / ("client.log." + date));
  const std::string notify = testing::read_log_file(dir / ("notify.log." + date));
  const std::vector<std::string> program = lines_of(testing::read_log_file(dir / ("program.log." + date)));

  EXPECT_NE(client.find(" INFO] login A1 ok\nnext\n"), std::string::npos) << client;
  EXPECT_NE(client.find(R"( INFO] LoginRequest { auin: "***", id: "A1" })" "\n"), std::string::npos) << client;
  EXPECT_EQ(client.find("pw"), std::string::npos) << client;
  EXPECT_EQ(client.find("notify"), std::string::npos);
  EXPECT_NE(notify.find(" INFO] [notify] body={\"auin\":\"***\"}\n"), std::string::npos) << notify;
  EXPECT_EQ(lines_of(notify).size(), 1u);

  std::vector<std::string> decoded;
  for (const std::string& line : program) {
    Result<std::string> d = base64::decode(line);
    ASSERT_TRUE(d.ok()) << line;
    decoded.push_back(*d);
  }
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_NE(decoded[0].find(" INFO client] login A1 ok\nnext"), std::string::npos);
  EXPECT_NE(decoded[1].find(R"( INFO client] LoginRequest { auin: "***", id: "A1" })"), std::string::npos);
  EXPECT_NE(decoded[2].find(" DEBUG sdk_core::zelan::ws_connector] send {\"auin\":\"***\"}"),
            std::string::npos);
  EXPECT_NE(decoded[3].find(" WARN Notify] case differs"), std::string::npos);
  for (const std::string& d : decoded) {
    EXPECT_EQ(d.find("pw"), std::string::npos);
    EXPECT_EQ(d.rfind('[' + date.substr(0, 4) + '-', 0), 0u);
  }

  // Records are filed by the local date of their time: a new day, new files.
  LocalTime next_day = at(0);
  next_day.day = 1;
  next_day.month = 2;
  log::write_at(Level::Info, "client", "after midnight", next_day);
  EXPECT_EQ(testing::read_log_file(dir / "client.log.20250201"), "[2025-02-01 09:30:15 +08:00 INFO] after midnight\n");
  EXPECT_TRUE(fs::exists(dir / "program.log.20250201"));
  EXPECT_FALSE(fs::exists(dir / "notify.log.20250201"));
}

// Nobody flushes here: a few records, and a burst of more than the writer
// waits for, reach the file by themselves within the writer's period.
TEST(Logger, RecordsReachTheFileWithoutAFlush) {
  const fs::path dir = log_base() / "nested" / "log";  // where the test above installs it
  ASSERT_TRUE(log::install(dir.string()));
  const fs::path file = testing::todays_log_file(dir, "notify");
  // The file's count of lines holding `marker`, once it reaches `wanted` or
  // after 5 s.
  auto count_when_seen = [&](const std::string& marker, std::size_t wanted) {
    std::size_t seen = 0;
    for (int round = 0; round < 500 && seen < wanted; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream in(file, std::ios::binary);
      seen = 0;
      for (std::string line; std::getline(in, line);) seen += line.find(marker) != std::string::npos;
    }
    return seen;
  };
  for (const auto& [marker, count] : {std::pair<std::string, std::size_t>{"few-unflushed", 3},
                                      {"burst-unflushed", 20000}}) {
    for (std::size_t k = 0; k < count; ++k) ZELAN_INFO("notify", "{} {}", marker, k);
    EXPECT_EQ(count_when_seen(marker, count), count) << marker;
  }
}

// A hostile 10 MB reply makes one record of 1 MiB, with a marker of what was
// left out; a secret that straddles the cut is masked, not split bare.
TEST(Logger, AnOversizedRecordIsCutAtOneMebibyteWithAMarker) {
  const fs::path dir = log_base() / "nested" / "log";  // where the first test installs it
  ASSERT_TRUE(log::install(dir.string()));
  constexpr std::size_t kLimit = std::size_t{1} << 20;
  const std::string head = "[notify] big=";
  const std::string reply = std::string(10u << 20, 'x');
  log::write_joined(Level::Info, "notify", head, reply);
  // The secret begins just before the cut and ends after it.
  const std::string filler(kLimit - 20, 'y');
  const std::string secret = std::string(40, 's');
  ZELAN_INFO("client", "{}{{\"auin\":\"{}\"}}", filler, secret);
  // Exactly at the limit: kept whole, no marker.
  ZELAN_INFO("notify", "{}", std::string(kLimit, 'z'));
  log::flush();

  const std::vector<std::string> notify = lines_of(testing::read_log_file(testing::todays_log_file(dir, "notify")));
  const auto line_with = [](const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) if (line.find(part) != std::string::npos) return line;
    return std::string();
  };
  const std::string big = line_with(notify, "] [notify] big=");
  const std::string message = big.substr(big.find("] ") + 2);
  const std::size_t left_out = head.size() + reply.size() - kLimit;
  EXPECT_EQ(message, head + std::string(kLimit - head.size(), 'x') + " [... " + std::to_string(left_out) +
                         " bytes left out]");
  const std::string exact = line_with(notify, "zzzz");
  EXPECT_EQ(exact.substr(exact.find("] ") + 2), std::string(kLimit, 'z'));

  const std::string client = testing::read_log_file(testing::todays_log_file(dir, "client"));
  const std::size_t at = client.find(filler);
  ASSERT_NE(at, std::string::npos);
  const std::string cut = client.substr(at, client.find('\n', at) - at);
  EXPECT_EQ(cut.find("sss"), std::string::npos) << "no part of the secret is written";
  EXPECT_EQ(cut, filler + "{\"auin\":\"***\"}");  // masked first, then short enough to keep whole
}

// A record the writer formats keeps its place among the records around it,
// shows its arguments as they were when it was written (its own copies, a
// text behind a view included), and is masked like any other; the thread
// that writes it does not format it.
TEST(Logger, ALaterRecordIsFormattedByTheWriterInItsPlace) {
  const fs::path dir = log_base() / "nested" / "log";  // where the first test installs it
  ASSERT_TRUE(log::install(dir.string()));
  std::string text = "before";
  const std::string_view view = text;
  std::thread::id formatted_on;
  ZELAN_INFO("client", "later-case plain 1");
  ZELAN_INFO_LATER("client", "later-case later {} {} {} {}", text, view, 42, FormattedOn{&formatted_on});
  text.assign("after!");
  ZELAN_INFO("client", "later-case plain 2");
  ZELAN_INFO_LATER("client", "later-case secret {{\"auin\":\"{}\"}}", std::string("pw"));
  ZELAN_LOG_LATER(Level::Trace, "client", "later-case trace {}", FormattedOn{&formatted_on});  // below the level
  log::flush();

  std::vector<std::string> seen;
  for (const std::string& line : lines_of(testing::read_log_file(testing::todays_log_file(dir, "client")))) {
    const std::size_t at = line.find("] later-case ");
    if (at != std::string::npos) seen.push_back(line.substr(at + 2));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"later-case plain 1", "later-case later before before 42 noted",
                                            "later-case plain 2", "later-case secret {\"auin\":\"***\"}"}));
  EXPECT_NE(formatted_on, std::thread::id());
  EXPECT_NE(formatted_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace zelan
