// A TCP listener on 127.0.0.1 that accepts every connection and then says
// nothing (holding it open until the peer object goes), for the tests of
// connect and handshake deadlines. Optionally it completes the WebSocket
// handshake of the first connection only, so a session can open and a later
// reconnect meets the silence.
//
// Thread rules: one accepting thread of its own; the object is driven by
// one test thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelan::testing {

class SilentPeer {
 public:
  enum class First { Silent, UpgradeWebSocket };
  explicit SilentPeer(First first = First::Silent);
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  ~SilentPeer();

  int port() const { return port_; }
  int accepted() const { return accepted_.load(); }

 private:
  void run(First first);
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace zelan::testing
