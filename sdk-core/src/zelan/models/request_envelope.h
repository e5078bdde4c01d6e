// The envelope of every request that goes through the connector (the login
// requests excepted): `Command`, with the account, the common part
// `StockCommon`, the operation's body record and the "_json" flag, written
// into one flat JSON body.
//
// Body keys are produced in this order: account ("comp", "sett"), common part
// ("_oxtp", "clerk", "domn", "sbdm", "_asyn"), the body record's own keys,
// "_json"; a key produced twice keeps its last value, so a body record with
// its own "domn" or "comp" replaces the envelope's.
//
// Thread rules: plain values; copied where a service keeps one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "zelan/models/enums.h"
#include "zelan/models/request_account.h"
#include "zelan/models/request_fields.h"

namespace zelan {

// The common part of a request body. A service starts from one of the two
// defaults, which the session keeps per client and on which the logins set
// the clerk; an operation may set the operation code and the async flag on
// its own copy.
struct StockCommon {
  std::optional<Oxtp> oxtp;            // "_oxtp", only when set
  std::optional<std::string> clerk;    // "clerk", only when set
  std::string domain;                  // "domn": "1" stock, "2" futures and options
  std::string sub_domain;              // "sbdm"
  std::optional<std::int32_t> async_flag;  // "_asyn", whenever set (0 included)

  // Domain "1", sub-domain "0"; operation code, clerk and async flag absent.
  static StockCommon stock_default();
  // Domain "2", sub-domain "0"; operation code, clerk and async flag absent.
  static StockCommon futopt_default();

  // Writes the common keys into a body object being built.
  void serialize(Json& body) const;

  bool operator==(const StockCommon&) const = default;
};

constexpr auto describe(std::type_identity<StockCommon>) {
  using R = StockCommon;
  return req::record<R>("StockCommon",                                 //
                        req::field("oxtp", "_oxtp", &R::oxtp),          //
                        req::field("clerk", "clerk", &R::clerk),        //
                        req::field("domain", "domn", &R::domain),       //
                        req::field("sub_domain", "sbdm", &R::sub_domain),
                        req::field("async_flag", "_asyn", &R::async_flag));
}

// The request envelope around one body record.
template <class Body>
struct Command {
  std::optional<Account> account;
  std::optional<StockCommon> stock_common;
  Body data;
  std::int32_t is_json = 1;  // "_json"; every request the services build carries 1
};

template <class Body>
constexpr auto describe(std::type_identity<Command<Body>>) {
  using R = Command<Body>;
  return req::record<R>("Command",                                    //
                        req::flatten("account", &R::account),          //
                        req::flatten("stock_common", &R::stock_common),  //
                        req::flatten("data", &R::data),                //
                        req::field("is_json", "_json", &R::is_json));
}

// A Command with `is_json` 1.
template <class Body>
Command<Body> make_command(std::optional<Account> account, std::optional<StockCommon> common,
                           Body data) {
  return Command<Body>{std::move(account), std::move(common), std::move(data), 1};
}

}  // namespace zelan
