// The SDK client behind a `Stock` instance.
//
// A usable instance holds a share of its CoreSdk's client; one made by
// `new Stock()` holds none, and every method that needs the client throws
// (GenericFailure "Stock instance has no client") and sends nothing.
//
// Thread rules: JavaScript thread only. `mutex()` is the SdkClient mutex,
// the first lock of the system's lock order.
#pragma once

#include <memory>
#include <mutex>

#include "lib/binding_error.h"
#include "lib/service_objects.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::js {

class StockClient {
 public:
  explicit StockClient(std::shared_ptr<ClientBox> box) : box_(std::move(box)) {}
  SdkClient& sdk() const { return *box_->session; }
  std::mutex& mutex() const { return sdk().mutex; }

 private:
  std::shared_ptr<ClientBox> box_;  // keeps the client alive for the call
};

inline Conv<StockClient> stock_client(const JsStock& stock) {
  if (!stock.client || !stock.client->session) {
    return make_napi_error(napi_generic_failure, "Stock instance has no client");
  }
  return StockClient(stock.client);
}

}  // namespace zelan::js
