// The memory a JSON text costs its readers: the value of a key no reader
// knows is stepped over, not built. This executable counts every heap
// allocation (operator new is replaced below) to measure the peak.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "base/json.h"
#include "zelan/zelan_sdk/token_reply.h"

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void note_alloc(std::size_t n) {
  const std::size_t now = g_live.fetch_add(n) + n;
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

// The size is kept in front of each block so that delete can count it.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_new(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  note_alloc(n);
  return static_cast<char*>(p) + kHeader;
}

void counted_delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }

namespace zelan {
namespace {

// Peak heap use above what was live when `f` started.
template <class F>
std::size_t peak_of(F&& f) {
  const std::size_t before = g_live.load();
  g_peak.store(before);
  f();
  return g_peak.load() - before;
}

// A 4 MB token reply whose bulk is an array of small numbers, an array of
// small objects or one long text, under a key no reader knows.
std::string reply_with(const std::string& unknown_value) {
  return R"({"token":"tok","extra":)" + unknown_value + R"(,"plan":"basic"})";
}

std::string repeated(const std::string& unit, std::size_t size, char open, char close) {
  std::string out(1, open);
  while (out.size() < size) out += unit + ",";
  out.back() = close;
  return out;
}

TEST(TextMemory, AnUnknownKeysValueIsNotBuilt) {
  constexpr std::size_t kSize = 4'000'000;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"array of numbers", reply_with(repeated("1", kSize, '[', ']'))},
      {"array of objects", reply_with(repeated(R"({"a":[1]})", kSize, '[', ']'))},
      {"nested arrays", reply_with(repeated("[[[]]]", kSize, '[', ']'))},
      {"one long text", reply_with("\"" + std::string(kSize, 'x') + "\"")},
  };
  for (const auto& c : cases) {
    std::size_t peak = peak_of([&] {
      auto reply = read_sdk_token_response(c.text);
      ASSERT_TRUE(reply.ok()) << c.what << ": " << reply.error().display();
      EXPECT_EQ(reply.value().token, "tok") << c.what;
      EXPECT_EQ(reply.value().plan, std::optional<std::string>("basic")) << c.what;
    });
    EXPECT_LT(peak, 2 * c.text.size()) << c.what << ": peak " << peak << " bytes";
    // The syntax check alone keeps nothing.
    peak = peak_of([&] { EXPECT_TRUE(check_json(c.text).ok()); });
    EXPECT_LT(peak, c.text.size() + 4096) << c.what << ": peak " << peak << " bytes";
  }
}

TEST(TextMemory, SyntaxErrorsInsideUnknownValuesAreStillFound) {
  const std::string broken = reply_with("[1,2,{\"a\":}]");
  auto reply = read_sdk_token_response(broken);
  ASSERT_FALSE(reply.ok());
  EXPECT_NE(reply.error().display().find("line 1 column"), std::string::npos) << reply.error().display();
  EXPECT_EQ(check_json(broken).error().display(), parse_json(broken).error().display());
}

}  // namespace
}  // namespace zelan
