// Reading a small file whole without ever blocking on what is not a file.
//
// The path is opened without waiting (O_NONBLOCK on POSIX: a FIFO with no
// writer, a device or a socket cannot hold the caller up), the opened file is
// checked to be a regular file, and only then is it read. Platform file
// calls live here only.
//
// Thread rules: any thread; keeps nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelan::files {

struct ReadFailure {
  enum class Kind : unsigned char {
    OpenFailed,   // `text`: the system's "{description} (os error {n})"
    NotRegular,   // a directory, FIFO, socket or device
    TooLarge,     // more than the limit (reading stopped there)
    ReadFailed,   // the read itself failed
  };
  Kind kind = Kind::ReadFailed;
  std::string text;
};

struct FileRead {
  std::vector<unsigned char> bytes;  // the content when `failure` is empty
  std::optional<ReadFailure> failure;
};

// The octets of the file at `path` (UTF-8; relative to the working
// directory), at most `limit` of them: a file whose size is over `limit` is
// TooLarge at once, before any of it is read.
FileRead read_regular_file(const std::string& path, std::size_t limit);

}  // namespace zelan::files
