/*
 * Installs the process-wide logger once, into a fresh temporary directory. Readers flush the
 * logger before reading. Client logs are read by today's local date, and program logs are decoded
 * from base64 lines and matched by their tail.
 */
#include "support/test_log.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/base64.h"
#include "base/local_time.h"
#include "base/logger.h"

namespace zelan::testing {

namespace fs = std::filesystem;

namespace {

struct OwnedTestLog {
  TestLog log;
  OwnedTestLog() {
    // The steady clock's tick count names the directory, and remove_all clears anything already
    // there before the install.
    log.dir = fs::temp_directory_path() /
              ("zelan_test_log_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code ignored;
    fs::remove_all(log.dir, ignored);
    log.installed = log::install(log.dir.string());
  }
  // Runs at static destruction, after the tests, removing the whole directory.
  ~OwnedTestLog() {
    std::error_code ignored;
    fs::remove_all(log.dir, ignored);
  }
};

}  // namespace

const TestLog& test_log() {
  // A function-local static, so the first call installs the logger and every later call reuses it.
  static const OwnedTestLog owned;
  return owned.log;
}

std::string read_log_file(const fs::path& file) {
  // The flush makes records still buffered by the logger appear in the file.
  log::flush();
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path todays_log_file(const fs::path& dir, std::string_view kind) {
  return dir / (std::string(kind) + ".log." +
                date_digits(to_local_time(std::chrono::system_clock::now())));
}

std::vector<std::string> program_records(const fs::path& dir) {
  log::flush();
  std::vector<fs::path> files;
  std::error_code error;
  // The error_code overload leaves a missing directory as no files instead of throwing; rfind at 0
  // is a prefix test.
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().filename().string().rfind("program.log.", 0) == 0) files.push_back(entry.path());
  }
  // Files are sorted by name, so records come file by file in name order.
  std::sort(files.begin(), files.end());
  std::vector<std::string> records;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      // Lines that do not decode as base64 are skipped.
      if (auto decoded = base64::decode(line); decoded.ok()) records.push_back(*decoded);
    }
  }
  return records;
}

bool has_record(const std::vector<std::string>& records, std::string_view level,
                std::string_view target, std::string_view message) {
  // The match is on the record's end. For example, level INFO, target net and message up give the
  // tail " INFO net] up", whatever comes before it.
  std::string tail(" ");
  tail.append(level).append(" ").append(target).append("] ").append(message);
  return std::any_of(records.begin(), records.end(), [&](const std::string& r) {
    return r.size() >= tail.size() && r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
  });
}

}  // namespace zelan::testing
