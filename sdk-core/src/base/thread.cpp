// Platform thread calls live here only.
#include "base/thread.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>

#include "base/logger.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace zelan {
namespace {

// Set by run on each thread this file starts. Other threads keep it empty.
thread_local std::string t_thread_name;

// Carries the name and body across the platform's start call as one pointer. It is owned by the
// new thread only once the start succeeds.
struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

// Owns the start record for the thread's whole life, so name and body are freed when the body
// returns. The name is set before the body runs so the body's own logs can use it.
void run(std::unique_ptr<ThreadStart> start) {
  t_thread_name = start->name;
  if (!start->name.empty()) {
    const std::string sys = system_thread_name(start->name);
#if defined(_WIN32)
    std::wstring wide(sys.begin(), sys.end());
    SetThreadDescription(GetCurrentThread(), wide.c_str());
#elif defined(__APPLE__)
    pthread_setname_np(sys.c_str());
#else
    pthread_setname_np(pthread_self(), sys.c_str());
#endif
  }
  // Catching here logs the exception instead of letting it leave the thread's entry function.
  try {
    start->body();
  } catch (const std::exception& e) {
    ZELAN_ERROR("sdk_core::thread", "thread {} ended by an exception: {}", t_thread_name, e.what());
  } catch (...) {
    ZELAN_ERROR("sdk_core::thread", "thread {} ended by an exception", t_thread_name);
  }
}

#if defined(_WIN32)
DWORD WINAPI trampoline(LPVOID arg) {
  run(std::unique_ptr<ThreadStart>(static_cast<ThreadStart*>(arg)));
  return 0;
}
#else
void* trampoline(void* arg) {
  run(std::unique_ptr<ThreadStart>(static_cast<ThreadStart*>(arg)));
  return nullptr;
}
#endif

}  // namespace

std::string system_thread_name(const std::string& name) {
#if defined(__linux__)
  // Linux allows 15 bytes plus the terminator. With 14 ASCII bytes followed by a two-byte
  // character, len 15 lands on its continuation byte and backs off to 14. Names of 15 bytes or
  // fewer are never shortened.
  std::size_t len = std::min<std::size_t>(name.size(), 15);
  // Do not cut a UTF-8 sequence: back off over continuation bytes.
  while (len > 0 && len < name.size() && (static_cast<unsigned char>(name[len]) & 0xc0) == 0x80) --len;
  return name.substr(0, len);
#else
  return name;
#endif
}

const std::string& current_thread_name() { return t_thread_name; }

Status start_detached_thread(std::string name, std::function<void()> body, std::size_t stack_size) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(name), std::move(body)});
#if defined(_WIN32)
  // The reservation flag makes stack_size the reserved size rather than the memory committed at
  // start.
  HANDLE h = CreateThread(nullptr, stack_size, &trampoline, start.get(),
                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (h == nullptr) return Error::message("failed to start thread");
  // Released only after success; on failure the unique_ptr still frees the record.
  start.release();  // owned by the new thread
  // Closing the handle does not stop the thread; it only leaves nothing to join or wait on.
  CloseHandle(h);
  return ok_status();
#else
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Error::message("failed to start thread");
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &trampoline, start.get());
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number instead of setting errno.
  if (rc != 0) return Error::message(fmt::format("failed to start thread (error {})", rc));
  start.release();  // owned by the new thread
  return ok_status();
#endif
}

}  // namespace zelan
