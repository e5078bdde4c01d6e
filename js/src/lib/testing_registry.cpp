/*
 * Keeps four name-keyed tables of test conversions: record round trips, enumeration readers,
 * callback deliveries and result builders. The test hooks look these up by the name a JavaScript
 * test passes. The register functions insert entries under one mutex and always return true. Each
 * lookup runs the entry it finds, or returns an invalid-argument error naming the kind and the
 * name it did not find.
 */
#include "lib/testing_registry.h"

#include <fmt/format.h>

#include <map>
#include <mutex>

#include "base/no_destructor.h"

namespace zelan::js {

namespace {

// An enumeration registers both of its readers together, so readEnum and optionalArg find them
// under the same name.
struct EnumEntry {
  EnumReadFn read;
  OptionalEnumFn read_optional;
};

struct TestRegistry {
  std::mutex mutex;
  // The transparent comparator std::less<> lets find take a string_view without building a
  // std::string.
  std::map<std::string, RoundTripFn, std::less<>> records;
  std::map<std::string, EnumEntry, std::less<>> enums;
  std::map<std::string, TestDeliveryFn, std::less<>> deliveries;
  std::map<std::string, RoundTripFn, std::less<>> results;
};

TestRegistry& registry() {
  static NoDestructor<TestRegistry> instance;
  return instance.get();
}

template <class Map>
auto find_entry(Map& map, std::string_view name) -> const typename Map::mapped_type* {
  // The lock covers only the search, and the entry is called after it is released. std::map keeps
  // an element's address stable while other elements are inserted.
  std::lock_guard lock(registry().mutex);
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// For example, a missing record named Foo gives the message: no record named `Foo`.
BindingError unknown(std::string_view what, std::string_view name) {
  return make_napi_error(napi_invalid_arg, fmt::format("no {} named `{}`", what, name));
}

}  // namespace

bool register_test_record(std::string_view name, RoundTripFn fn) {
  std::lock_guard lock(registry().mutex);
  // emplace keeps the first entry under a name, so a second registration with the same name
  // changes nothing yet still returns true.
  registry().records.emplace(std::string(name), fn);
  return true;
}

bool register_test_enum(std::string_view name, EnumReadFn read, OptionalEnumFn read_optional) {
  std::lock_guard lock(registry().mutex);
  registry().enums.emplace(std::string(name), EnumEntry{read, read_optional});
  return true;
}

bool register_test_delivery(std::string_view name, TestDeliveryFn fn) {
  std::lock_guard lock(registry().mutex);
  registry().deliveries.emplace(std::string(name), fn);
  return true;
}

bool register_test_result(std::string_view name, RoundTripFn fn) {
  std::lock_guard lock(registry().mutex);
  registry().results.emplace(std::string(name), fn);
  return true;
}

Conv<napi_value> test_result(napi_env env, std::string_view name, napi_value value) {
  const auto* fn = find_entry(registry().results, name);
  if (fn == nullptr) return unknown("result", name);
  return (*fn)(env, value);
}

Conv<napi_value> test_round_trip(napi_env env, std::string_view name, napi_value value) {
  const auto* fn = find_entry(registry().records, name);
  if (fn == nullptr) return unknown("record", name);
  return (*fn)(env, value);
}

Conv<std::size_t> test_read_enum(napi_env env, std::string_view name, napi_value value) {
  const auto* entry = find_entry(registry().enums, name);
  if (entry == nullptr) return unknown("enumeration", name);
  return entry->read(env, value);
}

Conv<napi_value> test_optional_enum(napi_env env, std::string_view name, napi_value value) {
  const auto* entry = find_entry(registry().enums, name);
  if (entry == nullptr) return unknown("enumeration", name);
  return entry->read_optional(env, value);
}

Conv<Delivery> make_test_delivery(napi_env env, CallbackSlot slot, std::string_view name,
                                  napi_value value, std::optional<std::string> error) {
  const auto* fn = find_entry(registry().deliveries, name);
  // The slot and the optional error text are passed on unchanged to the registered builder.
  if (fn == nullptr) return unknown("callback record", name);
  return (*fn)(env, slot, value, std::move(error));
}

}  // namespace zelan::js
