#include "transport/name_lookup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "base/thread.h"

namespace zelan::transport {
namespace {

std::mutex& resolver_mutex() {
  static std::mutex mutex;
  return mutex;
}

Resolver& installed_resolver() {
  static Resolver resolver;
  return resolver;
}

Resolver current_resolver() {
  std::lock_guard lock(resolver_mutex());
  if (installed_resolver()) return installed_resolver();
  return system_resolve;
}

// What the helper thread and the waiting caller share; whichever of the two
// lets go last frees it.
struct PendingLookup {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Result<std::vector<ResolvedAddress>>> result;
};

}  // namespace

Resolver replace_resolver(Resolver resolver) {
  std::lock_guard lock(resolver_mutex());
  return std::exchange(installed_resolver(), std::move(resolver));
}

Result<std::vector<ResolvedAddress>> resolve_within(
    const std::string& host, const std::string& service,
    std::optional<std::chrono::steady_clock::time_point> deadline, std::chrono::milliseconds limit) {
  if (auto literal = numeric_address(host, service)) return std::move(*literal);
  Resolver resolver = current_resolver();
  if (!deadline) return resolver(host, service);
  auto pending = std::make_shared<PendingLookup>();
  Status started = start_detached_thread(
      "zelan_resolve", [pending, resolver = std::move(resolver), host, service] {
        auto found = resolver(host, service);
        {
          std::lock_guard lock(pending->mutex);
          pending->result = std::move(found);
        }
        pending->answered.notify_all();
      });
  if (!started.ok()) return std::move(started).error();
  std::unique_lock lock(pending->mutex);
  if (!pending->answered.wait_until(lock, *deadline, [&] { return pending->result.has_value(); })) {
    return Error::message("Unable to connect to " + host + ":" + service +
                          ": name resolution timed out after " + limit_text(limit));
  }
  return std::move(*pending->result);
}

}  // namespace zelan::transport
