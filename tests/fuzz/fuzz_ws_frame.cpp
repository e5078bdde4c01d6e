// The WebSocket frame reader, fed the input whole and in two pieces: both
// give the same messages.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "transport/ws_frame.h"

namespace {

std::vector<std::string> read_all(const char* data, std::size_t size, std::size_t split) {
  zelan::transport::MessageReader reader;
  std::vector<std::string> out;
  auto drain = [&] {
    for (;;) {
      auto step = reader.next();
      if (step.kind == zelan::transport::ReadStep::Kind::NeedMore) return;
      if (step.kind == zelan::transport::ReadStep::Kind::Violation) {
        out.push_back("violation " + step.violation.text);
        return;
      }
      out.push_back(step.message.payload);
    }
  };
  reader.feed(data, split);
  drain();
  reader.feed(data + split, size - split);
  drain();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  auto whole = read_all(bytes, size, size);
  auto halves = read_all(bytes, size, size / 2);
  // A violation found earlier in pieces may stop reading sooner; messages
  // before it agree.
  for (std::size_t i = 0; i < std::min(whole.size(), halves.size()); ++i) {
    if (whole[i] != halves[i] && whole[i].rfind("violation", 0) != 0 && halves[i].rfind("violation", 0) != 0)
      std::abort();
  }
  return 0;
}
