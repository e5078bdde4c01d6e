#include "transport/name_lookup.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "base/no_destructor.h"
#include "base/thread.h"

namespace zelan::transport {
namespace {

// Both never destroyed: helper threads may still ask for the resolver while
// the process exits.
std::mutex& resolver_mutex() {
  static NoDestructor<std::mutex> mutex;
  return mutex.get();
}

Resolver& installed_resolver() {
  static NoDestructor<Resolver> resolver;
  return resolver.get();
}

Resolver current_resolver() {
  std::lock_guard lock(resolver_mutex());
  if (installed_resolver()) return installed_resolver();
  return system_resolve;
}

// One lookup in flight, shared by the helper thread that asks the resolver
// and every caller that waits for its answer; whichever lets go last frees
// it.
struct SharedLookup {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Result<std::vector<ResolvedAddress>>> result;
};

// The lookups in flight, by host and service. A lookup is in the table from
// its start until its resolver answers: then its helper thread takes it out
// before it hands the answer to the waiters, so that a later caller asks
// afresh.
struct LookupsInFlight {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<SharedLookup>> by_key;
};

LookupsInFlight& lookups_in_flight() {
  static NoDestructor<LookupsInFlight> table;
  return table.get();
}

// The lookup of `host`:`service` in flight, or a new one started on a helper
// thread of its own when there is none.
Result<std::shared_ptr<SharedLookup>> join_or_start_lookup(const std::string& host, const std::string& service) {
  std::string key = host;
  key += '\0';  // no host name holds it: keys of different pairs differ
  key += service;
  LookupsInFlight& table = lookups_in_flight();
  std::lock_guard lock(table.mutex);
  if (auto found = table.by_key.find(key); found != table.by_key.end()) return found->second;
  auto lookup = std::make_shared<SharedLookup>();
  // The helper cannot take the lookup out of the table before it is put in:
  // it needs the table's lock, held here until then.
  Status started = start_detached_thread(
      "zelan_resolve", [lookup, key, host, service, resolver = current_resolver()] {
        auto found = resolver(host, service);
        {
          LookupsInFlight& in_flight = lookups_in_flight();
          std::lock_guard table_lock(in_flight.mutex);
          auto entry = in_flight.by_key.find(key);
          if (entry != in_flight.by_key.end() && entry->second == lookup) in_flight.by_key.erase(entry);
        }
        {
          std::lock_guard answer_lock(lookup->mutex);
          lookup->result = std::move(found);
        }
        lookup->answered.notify_all();
      });
  if (!started.ok()) return std::move(started).error();
  table.by_key.emplace(std::move(key), lookup);
  return lookup;
}

}  // namespace

Resolver replace_resolver(Resolver resolver) {
  std::lock_guard lock(resolver_mutex());
  return std::exchange(installed_resolver(), std::move(resolver));
}

Result<std::vector<ResolvedAddress>> resolve_within(
    const std::string& host, const std::string& service,
    std::optional<std::chrono::steady_clock::time_point> deadline, std::chrono::milliseconds limit) {
  if (auto literal = numeric_address(host, service)) return std::move(*literal);
  if (!deadline) return current_resolver()(host, service);
  ZELAN_ASSIGN_OR_RETURN(std::shared_ptr<SharedLookup> lookup, join_or_start_lookup(host, service));
  std::unique_lock lock(lookup->mutex);
  if (!lookup->answered.wait_until(lock, *deadline, [&] { return lookup->result.has_value(); })) {
    return Error::message("Unable to connect to " + host + ":" + service +
                          ": name resolution timed out after " + limit_text(limit));
  }
  // A copy: other callers may be waiting for the same answer.
  return *lookup->result;
}

}  // namespace zelan::transport
