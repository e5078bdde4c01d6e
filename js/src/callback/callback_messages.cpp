/*
 * Turns each message from the callback channel into at most one Delivery for the slot of its kind.
 * Events go through event_pair. Order reports become a JsResult built on the JavaScript thread,
 * and fills become either a value or an error. A record whose type does not match the message kind
 * yields nothing.
 */
#include "callback/callback_messages.h"

#include <type_traits>
#include <utility>

#include "callback/channel_source.h"
#include "callback/session_events.h"
#include "lib/js_result.h"
#include "lib/order_result_js.h"

namespace zelan::js {

namespace {

template <class Record>
Delivery order_report(CallbackSlot slot, std::optional<std::string> text,
                      std::shared_ptr<const Record> record) {
  // The text and record are moved into the builder; the JavaScript value is made only later, when
  // the builder is called with an env.
  return deliver_value(slot, [text = std::move(text), record = std::move(record)](napi_env env) {
    JsResult<Record> result;
    // Success is only the absence of text: text "rejected" with a record gives isSuccess false,
    // message "rejected" and data still filled from the record.
    result.is_success = !text.has_value();
    result.message = text;
    if (record) result.data = *record;
    return js_result_to_js(env, result);
  });
}

template <class Record>
std::optional<Delivery> fill_report(CallbackSlot slot, std::optional<std::string> text,
                                    std::shared_ptr<const Record> record) {
  // Text wins over a record: a fill that carries both reaches its callback only as an error, and
  // the record is dropped.
  if (text) return deliver_error(slot, std::move(*text));
  if (!record) return std::nullopt;
  return deliver_value(slot, [record = std::move(record)](napi_env env) {
    return to_js(env, *record);
  });
}

}  // namespace

std::optional<Delivery> callback_delivery(CallbackMessage&& message) {
  using Kind = CallbackMessage::Kind;
  // The slot is the kind's numeric value, so CallbackSlot must keep the same order as
  // CallbackMessage::Kind.
  const auto slot = static_cast<CallbackSlot>(message.kind);
  if (message.kind == Kind::Event) {
    auto pair = event_pair(message.event);
    if (!pair) return std::nullopt;
    return deliver_event(std::move(pair->code), std::move(pair->message));
  }
  const bool order_kind = message.kind == Kind::StockOrder ||
                          message.kind == Kind::StockOrderChanged ||
                          message.kind == Kind::FutOptOrder ||
                          message.kind == Kind::FutOptOrderChanged;
  return std::visit(
      [&](auto& record) -> std::optional<Delivery> {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, std::shared_ptr<const OrderResult>> ||
                      std::is_same_v<T, std::shared_ptr<const FutOptOrderResult>>) {
          // An order result arriving with a fill or other kind is dropped rather than delivered to
          // the wrong callback.
          if (!order_kind) return std::nullopt;
          return order_report(slot, std::move(message.message), std::move(record));
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const FilledData>> ||
                             std::is_same_v<T, std::shared_ptr<const FutOptFilledData>>) {
          if (message.kind != Kind::StockFilled && message.kind != Kind::FutOptFilled) {
            return std::nullopt;
          }
          return fill_report(slot, std::move(message.message), std::move(record));
        } else {
          // No record: an order report without a result still reaches its
          // callback (isSuccess from the message text, no data); a fill
          // without its record is dropped.
          if (!order_kind) return std::nullopt;
          // OrderResult is only the type used for the empty record, so a FutOpt report without a
          // result is delivered the same way, with no data.
          return order_report<OrderResult>(slot, std::move(message.message), nullptr);
        }
      },
      message.record);
}

std::shared_ptr<CallbackSource> make_callback_source(Receiver<CallbackMessage> receiver) {
  // callback_delivery is handed to the source as the conversion applied to each received message.
  return std::make_shared<ChannelSource<CallbackMessage>>(std::move(receiver), callback_delivery);
}

}  // namespace zelan::js
