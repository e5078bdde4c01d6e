// Removing a test's directory when the process ends rather than when the
// test ends: the process-wide logger, installed once, keeps writing into the
// directory it was installed in, also in a repeated run (--gtest_repeat).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace zelan::testing {

inline void remove_at_exit(const std::filesystem::path& dir) {
  static std::mutex mutex;
  static std::vector<std::filesystem::path>* dirs = nullptr;
  std::lock_guard lock(mutex);
  if (dirs == nullptr) {
    dirs = new std::vector<std::filesystem::path>();  // lives until the exit handler
    std::atexit([] {
      for (const auto& d : *dirs) {
        std::error_code ignored;
        std::filesystem::remove_all(d, ignored);
      }
    });
  }
  dirs->push_back(dir);
}

}  // namespace zelan::testing
