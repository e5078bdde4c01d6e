// The process-wide logger: three date-named files, installed once.
//
// A record costs its caller only the formatting of its message and a copy
// of it onto a queue (no allocation once the queue has its working size): one
// writer thread masks secrets, formats the lines into one buffer per file,
// writes each buffer with one call and flushes the files once per batch, so
// request and reply traces stay off the order road. `flush()` waits until everything queued so far is written;
// it also runs at process exit.
//
// Thread rules: `write` may run on any thread; the queue has its own mutex;
// only the writer thread touches the files. The installed logger is never
// removed: threads that outlive everything else may still log at exit.
#include "base/logger.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <system_error>
#include <vector>

#include "base/log_format.h"
#include "base/thread.h"

namespace zelan::log {
namespace {

enum class Format : std::uint8_t { Readable, Program };

// Lines waiting in `pending` are written with one call per batch, or before
// the file changes for a new date.
struct Output {
  std::string prefix;  // directory and file name up to the date
  bool (*takes)(std::string_view target) = nullptr;
  Format format = Format::Readable;
  std::string date;    // date of the open file
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{nullptr, &std::fclose};
  std::string pending;  // lines for `file`, not yet handed to it
};

bool takes_program(std::string_view target) { return target != "notify"; }
bool takes_client(std::string_view target) { return target == "client"; }
bool takes_notify(std::string_view target) { return target == "notify"; }

// One record waiting for the writer: its message is `length` bytes at
// `offset` of the queue's text, so a record costs the thread that logs it no
// allocation of its own; or, when `later` is set, the text `later` makes.
// The local time is taken from `when` unless a caller gave it (tests).
// `target` is the logger's own copy.
struct Pending {
  Level level;
  std::string_view target;
  std::size_t offset;
  std::size_t length;
  std::chrono::system_clock::time_point when;
  std::optional<LocalTime> local;
  std::unique_ptr<LaterMessage> later;
};

// The records waiting for the writer and the text of their messages.
struct Queue {
  std::vector<Pending> records;
  std::string text;

  bool empty() const { return records.empty(); }
  std::size_t size() const { return records.size(); }
  std::string_view message(const Pending& record) const {
    return std::string_view(text).substr(record.offset, record.length);
  }
  void clear() {
    records.clear();
    text.clear();
  }
};

// The longest message one record keeps; the rest is left out, with a
// marker saying how much (a hostile 10 MB reply makes a 1 MiB record).
constexpr std::size_t kRecordLimit = std::size_t{1} << 20;

// The message `head` + `tail` cut to kRecordLimit bytes (at a character
// boundary) with its marker, or nothing when it fits. Secrets are masked
// before the cut, so a cut cannot split one and leave part of it bare.
std::optional<std::string> cut_record(std::string_view head, std::string_view tail) {
  if (head.size() + tail.size() <= kRecordLimit) return std::nullopt;
  std::string whole(head);
  whole += tail;
  std::string text = mask_secrets(whole);
  const std::size_t total = text.size();
  if (total <= kRecordLimit) return text;
  std::size_t cut = kRecordLimit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
  text.resize(cut);
  text += fmt::format(" [... {} bytes left out]", total - cut);
  return text;
}

constexpr std::size_t kWakeBacklog = 4096;
constexpr std::chrono::milliseconds kWriterPeriod{20};
// A file's pending lines are handed over once they reach this size.
constexpr std::size_t kOutputChunk = std::size_t{1} << 20;
// Buffers that grew beyond these during a burst are let go once written, so
// a past burst does not keep its memory.
constexpr std::size_t kKeptBatchRecords = 65536;
constexpr std::size_t kKeptBatchText = std::size_t{16} << 20;
constexpr std::size_t kKeptLaterText = std::size_t{64} << 10;

class Logger {
 public:
  explicit Logger(const std::string& dir) {
    const struct {
      const char* name;
      bool (*takes)(std::string_view target);
      Format format;
    } kinds[] = {{"/program.log.", &takes_program, Format::Program},
                 {"/client.log.", &takes_client, Format::Readable},
                 {"/notify.log.", &takes_notify, Format::Readable}};
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
      outputs_[i].prefix = dir + kinds[i].name;
      outputs_[i].takes = kinds[i].takes;
      outputs_[i].format = kinds[i].format;
    }
  }

  // Starts the writer thread; without it every record is written at once.
  void start_writer() {
    Status started = start_detached_thread("zelan_log_writer", [this] { run_writer(); });
    std::lock_guard<std::mutex> lock(queue_mutex_);
    threaded_ = started.ok();
  }

  // Queues the record whose message is `head` followed by `tail`.
  void enqueue(Level level, std::string_view target, std::string_view head, std::string_view tail,
               std::chrono::system_clock::time_point when, std::optional<LocalTime> local) {
    // An oversized message is replaced by its cut form (which may exceed the
    // limit by its marker) and goes on from here.
    const std::optional<std::string> cut = cut_record(head, tail);
    if (cut) {
      head = *cut;
      tail = {};
    }
    queue_record(Pending{level, target, 0, 0, when, local, nullptr}, head, tail);
  }

  // Queues the record whose message `later` makes.
  void enqueue_later(Level level, std::string_view target, std::unique_ptr<LaterMessage> later,
                     std::chrono::system_clock::time_point when) {
    queue_record(Pending{level, target, 0, 0, when, std::nullopt, std::move(later)}, {}, {});
  }

  // Waits until every record queued before the call is written.
  void flush() {
    std::unique_lock<std::mutex> lock(queue_mutex_);
    const std::uint64_t target = enqueued_;
    flush_asked_ = true;
    queue_ready_.notify_one();
    written_cv_.wait(lock, [&] { return written_ >= target || !threaded_; });
  }

 private:
  // Queues `record` (its target still the caller's, its message `head`
  // followed by `tail`, empty for a later message); without the writer
  // thread, writes it at once.
  void queue_record(Pending record, std::string_view head, std::string_view tail) {
    std::unique_lock<std::mutex> lock(queue_mutex_);
    record.target = intern(record.target);
    if (!threaded_) {
      lock.unlock();
      std::lock_guard<std::mutex> files(file_mutex_);
      std::string message(head);
      message += tail;
      record.length = message.size();
      write_record(record, message);
      flush_files();
      return;
    }
    record.offset = queue_.text.size();
    record.length = head.size() + tail.size();
    queue_.records.push_back(std::move(record));
    queue_.text += head;
    queue_.text += tail;
    ++enqueued_;
    // While records keep coming the writer picks them up every period by
    // itself; a caller wakes it only from its idle sleep or when a burst has
    // piled up, so a busy order road pays no thread switch per record.
    const bool wake = idle_ || queue_.size() == kWakeBacklog;
    lock.unlock();
    if (wake) queue_ready_.notify_one();
  }

  // The logger's lasting copy of a target (targets are few: module names).
  // Under queue_mutex_.
  std::string_view intern(std::string_view target) {
    // A burst logs under one target: the last one is compared first.
    if (target.size() == last_kept_.size() &&
        std::equal(target.begin(), target.end(), last_kept_.begin()))
      return last_kept_;
    auto it = targets_.find(target);
    if (it == targets_.end()) it = targets_.emplace(target).first;
    last_kept_ = *it;
    return last_kept_;
  }

  void run_writer() {
    Queue batch;
    while (true) {
      {
        std::unique_lock<std::mutex> lock(queue_mutex_);
        // Records are picked up every period, or at once when a backlog has
        // piled up or flush() asks. During a burst the writer thus takes the
        // queue's lock once per backlog, not once per few records, and stays
        // out of the callers' way. After a quiet period the writer sleeps
        // until the next record, and writes that one at once.
        while (queue_.size() < kWakeBacklog && !flush_asked_) {
          if (queue_ready_.wait_for(lock, kWriterPeriod) != std::cv_status::timeout) continue;
          if (!queue_.empty()) break;
          idle_ = true;
          queue_ready_.wait(lock, [&] { return !queue_.empty(); });
          idle_ = false;
          break;
        }
        flush_asked_ = false;
        std::swap(batch, queue_);
      }
      {
        std::lock_guard<std::mutex> files(file_mutex_);
        for (const Pending& record : batch.records) write_record(record, batch.message(record));
        flush_files();
      }
      const std::size_t written = batch.size();
      if (batch.records.capacity() > kKeptBatchRecords || batch.text.capacity() > kKeptBatchText) {
        batch = Queue();
      } else {
        batch.clear();
      }
      {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        written_ += written;
      }
      written_cv_.notify_all();
    }
  }

  // Formats one record into the pending lines of its files; a later
  // message is made here, and cut as `enqueue` cuts a message. Under
  // file_mutex_.
  void write_record(const Pending& record, std::string_view text) {
    if (record.later) {
      later_.clear();
      record.later->append_to(later_);
      const std::optional<std::string> cut = cut_record(later_, {});
      write_text(record, cut ? std::string_view(*cut) : std::string_view(later_));
      if (later_.capacity() > kKeptLaterText) std::string().swap(later_);
      return;
    }
    write_text(record, text);
  }

  void write_text(const Pending& record, std::string_view text) {
    std::string_view date;
    std::string date_given;
    if (record.local) {
      stamp_.clear();
      append_stamp_head(stamp_, *record.local);
      append_stamp_fraction(stamp_, record.local->nanos);
      append_stamp_offset(stamp_, record.local->offset_seconds);
      date_given = date_digits(*record.local);
      date = date_given;
    } else {
      stamps_.stamp(record.when, stamp_, date);
    }
    masked_.clear();
    const std::string_view message =
        mask_secrets_into(text, masked_) ? std::string_view(masked_) : text;
    for (Output& out : outputs_) {
      if (!out.takes(record.target)) continue;
      if (!out.file || out.date != date) {
        // A file that cannot be opened loses its records; the next record
        // tries again.
        write_pending(out);
        out.file.reset(std::fopen((out.prefix + std::string(date)).c_str(), "ab"));
        out.date = date;
        if (!out.file) continue;
      }
      if (out.format == Format::Program) {
        append_program_line(out.pending, scratch_, record.level, record.target, message, stamp_);
      } else {
        append_readable_line(out.pending, record.level, stamp_, message);
      }
      out.pending += '\n';
      if (out.pending.size() >= kOutputChunk) write_pending(out);
    }
  }

  // Hands an output's pending lines to its file (lost when it has none).
  static void write_pending(Output& out) {
    if (out.file && !out.pending.empty())
      std::fwrite(out.pending.data(), 1, out.pending.size(), out.file.get());
    out.pending.clear();
    if (out.pending.capacity() > 2 * kOutputChunk) out.pending.shrink_to_fit();
  }

  void flush_files() {
    for (Output& out : outputs_) {
      write_pending(out);
      if (out.file) std::fflush(out.file.get());
    }
  }

  std::mutex file_mutex_;  // the files and buffers below (writer thread, or callers without one)
  std::array<Output, 3> outputs_;
  StampCache stamps_;
  std::string stamp_;    // the stamp of the record being written
  std::string masked_;   // its masked message, when it had secrets
  std::string scratch_;  // a program line before its Base64
  std::string later_;    // the message of a later record

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::condition_variable written_cv_;
  Queue queue_;
  std::set<std::string, std::less<>> targets_;
  std::string_view last_kept_;  // the copy `intern` gave last (a node of targets_)
  std::uint64_t enqueued_ = 0;
  std::uint64_t written_ = 0;
  bool threaded_ = false;
  bool idle_ = false;  // the writer sleeps until notified
  bool flush_asked_ = false;  // flush() waits: the writer takes what is queued at once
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
  logger->enqueue(level, target, message, {}, {}, t);
}

void write_later(Level level, std::string_view target, std::unique_ptr<LaterMessage> message) {
  if (!enabled(level) || !message) return;
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger == nullptr) return;
  logger->enqueue_later(level, target, std::move(message), std::chrono::system_clock::now());
}

void write(Level level, std::string_view target, std::string_view message) {
  write_joined(level, target, message, {});
}

void write_joined(Level level, std::string_view target, std::string_view head, std::string_view tail) {
  if (!enabled(level)) return;  // before the clock is read
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger == nullptr) return;
  logger->enqueue(level, target, head, tail, std::chrono::system_clock::now(), std::nullopt);
}

void flush() {
  Logger* logger = g_logger.load(std::memory_order_acquire);
  if (logger != nullptr) logger->flush();
}

}  // namespace zelan::log
