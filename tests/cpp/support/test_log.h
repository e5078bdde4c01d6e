// The logger of a test process and readers of the files it writes.
//
// The logger is installed once per process; tests that read log lines share
// one directory for it (`test_log`).
//
// Thread rules: any thread; `test_log` is set up once (a function-local
// static).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelan::testing {

struct TestLog {
  std::filesystem::path dir;
  bool installed = false;  // false when the logger could not be installed there
};

// Installs the process's logger on first use in a fresh temporary directory,
// removed when the process ends.
const TestLog& test_log();

// The whole text of one log file after a flush of the logger ("" when the
// file is absent).
std::string read_log_file(const std::filesystem::path& file);

// The file of today's local date for one kind of log ("client", "notify",
// "program") in `dir`.
std::filesystem::path todays_log_file(const std::filesystem::path& dir, std::string_view kind);

// Every record of the program log files ("program.log.<date>") in `dir`,
// after a flush, decoded from Base64 ("[{time} {LEVEL} {target}] {message}"),
// the files in name order. Lines that do not decode are skipped.
std::vector<std::string> program_records(const std::filesystem::path& dir);

// True when one of `records` ends with " {level} {target}] {message}".
bool has_record(const std::vector<std::string>& records, std::string_view level,
                std::string_view target, std::string_view message);

}  // namespace zelan::testing
