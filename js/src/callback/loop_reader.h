// The JavaScript thread's own reading of the gateway connection while its
// event loop sleeps (transport::LoopReading): a pushed event then wakes the
// JavaScript thread alone, which reads it, routes it and delivers it at once
// (read_and_deliver), one wake-up where the connection's dispatch thread and
// then the callback pump would take two. While the loop runs JavaScript (or a call blocks it), the
// dispatch thread reads, as it does for every session without a reader.
//
// The reader watches the connection's readiness handle with a libuv poll
// handle, says the loop sleeps from a prepare handle (run just before the
// loop's poll) and wakes from a check handle (run just after it). None of
// the three keeps the loop alive. Built where the Node.js headers include
// libuv's (ZELAN_HAVE_UV); elsewhere `start` gives nothing and the dispatch
// thread reads alone.
//
// Thread rules: JavaScript thread only.
#pragma once

#include <node_api.h>

#include <memory>

#include "transport/websocket_connection.h"

namespace zelan::js {

struct CallbackRuntime;
struct LoopReaderHandles;  // the libuv handles and the reading (loop_reader.cpp)

class LoopReader {
 public:
  // Reads `reading` on the event loop of `env` from now on, delivering what
  // it reads to `runtime`'s callbacks; nullptr (and `reading` released)
  // where that loop cannot watch it.
  static std::unique_ptr<LoopReader> start(napi_env env, std::unique_ptr<transport::LoopReading> reading,
                                           std::weak_ptr<CallbackRuntime> runtime);
  LoopReader(const LoopReader&) = delete;
  LoopReader& operator=(const LoopReader&) = delete;
  // Stops at once (the dispatch thread reads again); the handles close on
  // the loop's next turn, and the reading goes with them.
  ~LoopReader();

 private:
  explicit LoopReader(LoopReaderHandles* handles) : handles_(handles) {}
  LoopReaderHandles* handles_;
};

}  // namespace zelan::js
