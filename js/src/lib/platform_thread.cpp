/*
 * Starts detached, named threads. On Linux and macOS this goes through pthreads with the given
 * stack size. Elsewhere it uses std::thread, which ignores both the name and the stack size.
 */
#include "lib/platform_thread.h"

#include <memory>
#include <string>
#include <thread>

#if defined(__linux__) || defined(__APPLE__)
#include <pthread.h>
#endif

namespace zelan::js {

#if defined(__linux__) || defined(__APPLE__)

namespace {

struct ThreadStart {
  std::string name;
  std::function<void()> body;
};

// Takes back ownership of the start record, so it is freed when body returns. Linux limits names
// to 15 characters plus the terminator, hence the substr. macOS names only the calling thread.
void* thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
#if defined(__APPLE__)
  pthread_setname_np(start->name.c_str());
#else
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
#endif
  start->body();
  return nullptr;
}

}  // namespace

bool spawn_detached_thread(const char* name, std::size_t stack_size, std::function<void()> body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stack_size);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  auto start = std::make_unique<ThreadStart>(ThreadStart{name, std::move(body)});
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  // Ownership passes to the thread only after pthread_create succeeds; on failure, start frees the
  // record and body never runs.
  start.release();  // owned by the thread now
  return true;
}

#else

bool spawn_detached_thread(const char* /*name*/, std::size_t /*stack_size*/,
                           std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

#endif

}  // namespace zelan::js
