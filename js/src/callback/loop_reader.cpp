#include "callback/loop_reader.h"

#include <utility>

#include "base/logger.h"
#include "callback/callback_pump.h"

#if defined(ZELAN_HAVE_UV)
#include <uv.h>
#endif

namespace zelan::js {

namespace {
constexpr const char* kTarget = "zelan_js::callback";
}  // namespace

#if defined(ZELAN_HAVE_UV)

struct LoopReaderHandles {
  uv_poll_t poll{};
  uv_prepare_t prepare{};
  uv_check_t check{};
  std::unique_ptr<transport::LoopReading> reading;
  napi_env env = nullptr;
  std::weak_ptr<CallbackRuntime> runtime;
  int open = 0;         // handles not closed yet
  bool halted = false;  // stopped: the dispatch thread reads alone
};

namespace {

LoopReaderHandles& handles_of(void* handle) {
  return *static_cast<LoopReaderHandles*>(static_cast<uv_handle_t*>(handle)->data);
}

// Stops the three handles and gives the socket back to the dispatch thread.
void halt(LoopReaderHandles& h) {
  if (std::exchange(h.halted, true)) return;
  uv_poll_stop(&h.poll);
  uv_prepare_stop(&h.prepare);
  uv_check_stop(&h.check);
  h.reading->loop_sleeps(false);
}

void on_prepare(uv_prepare_t* handle) { handles_of(handle).reading->loop_sleeps(true); }

void on_check(uv_check_t* handle) { handles_of(handle).reading->loop_sleeps(false); }

void on_readable(uv_poll_t* handle, int status, int /*events*/) {
  LoopReaderHandles& h = handles_of(handle);
  if (status < 0) {
    ZELAN_DEBUG(kTarget, "the event loop stops reading the connection: {}", uv_strerror(status));
    halt(h);
    return;
  }
  auto runtime = h.runtime.lock();
  if (!runtime) {
    halt(h);
    return;
  }
  read_and_deliver(h.env, *runtime, [&] {
    h.reading->read_ready();
    // The loop is awake now and runs callbacks: the dispatch thread reads
    // what comes meanwhile.
    h.reading->loop_sleeps(false);
  });
}

// The last handle closed frees them all, and the reading (its readiness
// handle closes only now, after the poll handle that watched it).
void on_closed(uv_handle_t* handle) {
  auto* h = static_cast<LoopReaderHandles*>(handle->data);
  if (--h->open == 0) delete h;
}

void close_handle(LoopReaderHandles& h, uv_handle_t* handle) {
  handle->data = &h;
  uv_close(handle, on_closed);
}

}  // namespace

std::unique_ptr<LoopReader> LoopReader::start(napi_env env, std::unique_ptr<transport::LoopReading> reading,
                                              std::weak_ptr<CallbackRuntime> runtime) {
  uv_loop_t* loop = nullptr;
  if (!reading || napi_get_uv_event_loop(env, &loop) != napi_ok || loop == nullptr) return nullptr;
  auto* h = new LoopReaderHandles();
  h->reading = std::move(reading);
  h->env = env;
  h->runtime = std::move(runtime);
  // The loop's part of the handles: each one initialised is closed by `halt`
  // and the destructor (or at once, on a failure here).
  int status = uv_poll_init_socket(loop, &h->poll, static_cast<uv_os_sock_t>(h->reading->readiness()));
  if (status == 0) {
    ++h->open;
    status = uv_prepare_init(loop, &h->prepare);
  }
  if (status == 0) {
    ++h->open;
    status = uv_check_init(loop, &h->check);
  }
  if (status == 0) ++h->open;
  if (status == 0) {
    for (uv_handle_t* handle : {reinterpret_cast<uv_handle_t*>(&h->poll), reinterpret_cast<uv_handle_t*>(&h->prepare),
                                reinterpret_cast<uv_handle_t*>(&h->check)}) {
      handle->data = h;
      uv_unref(handle);
    }
    status = uv_poll_start(&h->poll, UV_READABLE | UV_DISCONNECT, on_readable);
  }
  if (status == 0) status = uv_prepare_start(&h->prepare, on_prepare);
  if (status == 0) status = uv_check_start(&h->check, on_check);
  auto reader = std::unique_ptr<LoopReader>(new LoopReader(h));
  if (status != 0) {
    ZELAN_DEBUG(kTarget, "the event loop cannot read the connection: {}", uv_strerror(status));
    return nullptr;  // the destructor closes what was opened
  }
  return reader;
}

LoopReader::~LoopReader() {
  LoopReaderHandles& h = *handles_;
  const int open = h.open;
  if (open == 0) {
    delete handles_;
    return;
  }
  halt(h);
  uv_handle_t* handles[] = {reinterpret_cast<uv_handle_t*>(&h.poll), reinterpret_cast<uv_handle_t*>(&h.prepare),
                            reinterpret_cast<uv_handle_t*>(&h.check)};
  for (int i = 0; i < open; ++i) close_handle(h, handles[i]);
}

#else

struct LoopReaderHandles {};

std::unique_ptr<LoopReader> LoopReader::start(napi_env, std::unique_ptr<transport::LoopReading>,
                                              std::weak_ptr<CallbackRuntime>) {
  return nullptr;
}

LoopReader::~LoopReader() = default;

#endif

}  // namespace zelan::js
