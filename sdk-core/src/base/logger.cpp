// The process-wide logger: three date-named files, installed once.
//
// Thread rules: `write` may run on any thread; one mutex serialises the
// writes and the daily switch of files. The installed logger is never
// removed: threads that outlive everything else may still log at exit.
#include "base/logger.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace zelan::log {
namespace {

enum class Format : std::uint8_t { Readable, Program };

struct Output {
  std::string prefix;  // directory and file name up to the date
  bool (*takes)(std::string_view target);
  Format format;
  std::string date;    // date of the open file
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
};

bool takes_program(std::string_view target) { return target != "notify"; }
bool takes_client(std::string_view target) { return target == "client"; }
bool takes_notify(std::string_view target) { return target == "notify"; }

class Logger {
 public:
  explicit Logger(const std::string& dir) {
    outputs_[0] = Output{dir + "/program.log.", &takes_program, Format::Program, {}};
    outputs_[1] = Output{dir + "/client.log.", &takes_client, Format::Readable, {}};
    outputs_[2] = Output{dir + "/notify.log.", &takes_notify, Format::Readable, {}};
  }

  void write(Level level, std::string_view target, std::string_view message, const LocalTime& now) {
    const std::string date = date_digits(now);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Output& out : outputs_) {
      if (!out.takes(target)) continue;
      if (!out.file || out.date != date) {
        // A file that cannot be opened loses its records; the next record
        // tries again.
        out.file.reset(std::fopen((out.prefix + date).c_str(), "ab"));
        out.date = date;
        if (!out.file) continue;
      }
      std::string line = out.format == Format::Program ? program_line(level, target, message, now)
                                                       : readable_line(level, message, now);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out.file.get());
      std::fflush(out.file.get());
    }
  }

 private:
  std::mutex mutex_;
  std::array<Output, 3> outputs_;
};

std::atomic<Logger*> g_logger{nullptr};
std::atomic<int> g_max_level{0};  // 0: nothing passes

}  // namespace

bool install(const std::string& dir) {
  if (g_logger.load(std::memory_order_acquire) != nullptr) return true;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) return false;
  auto fresh = std::make_unique<Logger>(dir);
  Logger* expected = nullptr;
  if (g_logger.compare_exchange_strong(expected, fresh.get(), std::memory_order_acq_rel)) {
    fresh.release();  // lives for the rest of the process
    g_max_level.store(static_cast<int>(Level::Debug), std::memory_order_release);
  }
  return true;
}

bool enabled(Level level) {
  return static_cast<int>(level) <= g_max_level.load(std::memory_order_relaxed);
}

void write_at(Level level, std::string_view target, std::string_view message, const LocalTime& t) {
  if (!enabled(level)) return;
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger == nullptr) return;
  logger->write(level, target, mask_secrets(message), t);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;  // before the clock is read
  write_at(level, target, message, to_local_time(std::chrono::system_clock::now()));
}

}  // namespace zelan::log
