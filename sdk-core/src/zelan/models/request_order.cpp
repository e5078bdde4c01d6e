/*
 * Turns a caller's futures and options order into its wire form. Each field is moved across under
 * its gateway name, then decode_leg takes the symbol, and any second-leg symbol, apart in place by
 * the order's market type. Both legs use one local date, and the first decoding failure is
 * returned as an SDK error.
 */
#include "zelan/models/request_order.h"

#include "base/dates.h"
#include "base/error.h"
#include "zelan/models/futopt_symbol.h"

namespace zelan {
namespace {

// Decodes one leg into its product, expiry, strike and call/put slots.
Status decode_leg(FutOptMarketType market_type, std::string& product, std::string& expiry,
                  std::int32_t& strike, std::optional<CallPut>& call_put,
                  const dates::Date& today) {
  // Options fill product, expiry, strike and call/put, and futures fill only product and expiry.
  // Any other market type leaves the symbol as given and the slots untouched.
  switch (market_type) {
    case FutOptMarketType::Option:
    case FutOptMarketType::OptionNight: {
      // On entry product holds the whole symbol. It is overwritten only after a successful decode,
      // so on failure the symbol stays as given.
      auto parts = decode_option_symbol(product, today);
      if (!parts.ok()) return std::move(parts).error();
      product = std::move(parts->product);
      expiry = std::move(parts->expiry);
      strike = parts->strike;
      call_put = parts->is_put ? CallPut::Put : CallPut::Call;
      return ok_status();
    }
    case FutOptMarketType::Future:
    case FutOptMarketType::FutureNight: {
      auto parts = decode_future_symbol(product, today);
      if (!parts.ok()) return std::move(parts).error();
      product = std::move(parts->product);
      expiry = std::move(parts->expiry);
      return ok_status();
    }
    default:
      return ok_status();
  }
}

}  // namespace

Result<FutOptWireOrder> decode_futopt_order_symbols(FutOptOrder order) {
  FutOptWireOrder wire;
  wire.txsh = order.lot;
  wire.date = std::move(order.date);
  wire.symb = std::move(order.symbol);
  wire.mark = std::move(order.market);
  wire.txpr = std::move(order.price);
  wire.sesy = std::move(order.symbol2);
  wire.clor = std::move(order.user_def);
  wire.losh = order.buy_sell;
  wire.txcn = order.time_in_force;
  wire.sels = order.buy_sell2;
  wire.lino = order.market_type;
  wire.txpt = order.price_type;
  wire.txtr = order.order_type;
  wire._oxtp = order.oxtp;

  // Read once so both legs are decoded against the same day.
  const dates::Date today = dates::local_today();
  auto as_sdk_error = [](Error e) { return Error(SdkError::from_error(std::move(e))); };
  if (Status s = decode_leg(wire.lino, wire.symb, wire.exdt, wire.strike, wire.capu, today);
      !s.ok()) {
    return as_sdk_error(std::move(s).error());
  }
  if (wire.sesy) {
    std::string expiry;
    // Leg 2 is decoded by leg 1's market type, and its strike and call/put land in strike_leg2 and
    // secp.
    if (Status s = decode_leg(wire.lino, *wire.sesy, expiry, wire.strike_leg2, wire.secp, today);
        !s.ok()) {
      return as_sdk_error(std::move(s).error());
    }
    // Only a decoded second leg has an expiry of its own.
    if (!expiry.empty()) wire.seed = std::move(expiry);
  }
  return wire;
}

}  // namespace zelan
