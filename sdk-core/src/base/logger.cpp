// The process-wide logger: three date-named files, installed once.
//
// A record costs its caller only the formatting of its message and a push on
// a queue: one writer thread masks secrets, formats the lines, writes them
// and flushes the files once per batch, so request and reply traces stay off
// the order road. `flush()` waits until everything queued so far is written;
// it also runs at process exit.
//
// Thread rules: `write` may run on any thread; the queue has its own mutex;
// only the writer thread touches the files. The installed logger is never
// removed: threads that outlive everything else may still log at exit.
#include "base/logger.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/thread.h"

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

// One record waiting for the writer. The local time is taken from `when`
// unless a caller gave it (tests).
struct Pending {
  Level level;
  std::string target;
  std::string message;
  std::chrono::system_clock::time_point when;
  std::optional<LocalTime> local;
};

constexpr std::size_t kWakeBacklog = 256;
constexpr std::chrono::milliseconds kWriterPeriod{20};

class Logger {
 public:
  explicit Logger(const std::string& dir) {
    outputs_[0] = Output{dir + "/program.log.", &takes_program, Format::Program, {}};
    outputs_[1] = Output{dir + "/client.log.", &takes_client, Format::Readable, {}};
    outputs_[2] = Output{dir + "/notify.log.", &takes_notify, Format::Readable, {}};
  }

  // Starts the writer thread; without it every record is written at once.
  void start_writer() {
    Status started = start_detached_thread("zelan_log_writer", [this] { run_writer(); });
    std::lock_guard<std::mutex> lock(queue_mutex_);
    threaded_ = started.ok();
  }

  void enqueue(Pending record) {
    std::unique_lock<std::mutex> lock(queue_mutex_);
    if (!threaded_) {
      lock.unlock();
      std::lock_guard<std::mutex> files(file_mutex_);
      write_record(record);
      flush_files();
      return;
    }
    queue_.push_back(std::move(record));
    ++enqueued_;
    // While records keep coming the writer picks them up every period by
    // itself; a caller wakes it only from its idle sleep or when a burst has
    // piled up, so a busy order road pays no thread switch per record.
    const bool wake = idle_ || queue_.size() >= kWakeBacklog;
    lock.unlock();
    if (wake) queue_ready_.notify_one();
  }

  // Waits until every record queued before the call is written.
  void flush() {
    std::unique_lock<std::mutex> lock(queue_mutex_);
    const std::uint64_t target = enqueued_;
    queue_ready_.notify_one();
    written_cv_.wait(lock, [&] { return written_ >= target || !threaded_; });
  }

 private:
  void run_writer() {
    std::deque<Pending> batch;
    while (true) {
      {
        std::unique_lock<std::mutex> lock(queue_mutex_);
        // Records are picked up every period, or at once when a caller asks
        // (a backlog, or flush()).
        // After a quiet period the writer sleeps until the next record.
        while (queue_.empty()) {
          if (queue_ready_.wait_for(lock, kWriterPeriod) == std::cv_status::timeout && queue_.empty()) {
            idle_ = true;
            queue_ready_.wait(lock, [&] { return !queue_.empty(); });
            idle_ = false;
          }
        }
        batch.swap(queue_);
      }
      {
        std::lock_guard<std::mutex> files(file_mutex_);
        for (const Pending& record : batch) write_record(record);
        flush_files();
      }
      {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        written_ += batch.size();
      }
      batch.clear();
      written_cv_.notify_all();
    }
  }

  void write_record(const Pending& record) {
    const LocalTime now = record.local ? *record.local : to_local_time(record.when);
    const std::string message = mask_secrets(record.message);
    const std::string date = date_digits(now);
    for (Output& out : outputs_) {
      if (!out.takes(record.target)) continue;
      if (!out.file || out.date != date) {
        // A file that cannot be opened loses its records; the next record
        // tries again.
        out.file.reset(std::fopen((out.prefix + date).c_str(), "ab"));
        out.date = date;
        if (!out.file) continue;
      }
      std::string line = out.format == Format::Program
                             ? program_line(record.level, record.target, message, now)
                             : readable_line(record.level, message, now);
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out.file.get());
    }
  }

  void flush_files() {
    for (Output& out : outputs_)
      if (out.file) std::fflush(out.file.get());
  }

  std::mutex file_mutex_;  // the files (writer thread, or callers without one)
  std::array<Output, 3> outputs_;

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::condition_variable written_cv_;
  std::deque<Pending> queue_;
  std::uint64_t enqueued_ = 0;
  std::uint64_t written_ = 0;
  bool threaded_ = false;
  bool idle_ = false;  // the writer sleeps until notified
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
    fresh.release()->start_writer();  // lives for the rest of the process
    std::atexit([] { flush(); });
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
  logger->enqueue(Pending{level, std::string(target), std::string(message), {}, t});
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;  // before the clock is read
  write_owned(level, target, std::string(message));
}

void write_owned(Level level, std::string_view target, std::string&& message) {
  if (!enabled(level)) return;  // before the clock is read
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger == nullptr) return;
  logger->enqueue(Pending{level, std::string(target), std::move(message),
                          std::chrono::system_clock::now(), std::nullopt});
}

void flush() {
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger != nullptr) logger->flush();
}

}  // namespace zelan::log
