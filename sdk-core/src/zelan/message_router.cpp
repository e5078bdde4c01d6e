#include "zelan/message_router.h"

#include <limits>

#include <fmt/format.h>

#include "base/flat_json.h"
#include "base/logger.h"
#include "base/stage_clock.h"
#include "zelan/models/calendar_records.h"
#include "zelan/models/wire_reader.h"
#include "transport/waiting_call_registry.h"
#include "transport/ws_frame.h"
#include "zelan/order_report.h"
#include "zelan/types.h"

namespace zelan {
namespace {

constexpr std::string_view kTarget = "sdk_core::zelan::ws_connector";
constexpr std::string_view kNotify = "notify";
// A report's log buffer that grew beyond this (an unusually large body) is
// let go.
constexpr std::size_t kKeptBodyBuffer = 64 * 1024;

IncomingError format_error(std::string text, std::optional<std::string> reply_to = std::nullopt) {
  return IncomingError{SdkError::with_text(SdkError::Kind::ResponseFormatError, std::move(text)),
                       std::move(reply_to)};
}

IncomingError parse_error(std::string text, std::optional<std::string> reply_to = std::nullopt) {
  return IncomingError{SdkError::response_parse(std::move(text), reply_to), std::move(reply_to)};
}

// The body value that follows the header: an error when it does not read
// or is missing (answering `reply_to` when set).
std::variant<Json, IncomingError> read_body(JsonStream& stream,
                                            const std::optional<std::string>& reply_to) {
  auto body = stream.next();
  if (!body.ok())
    return parse_error(fmt::format("中台回傳 body 錯誤({})", body.error().display()), reply_to);
  if (!body->has_value()) return format_error("empty body", reply_to);
  return std::move(**body);
}

// ---------------------------------------------------------------- notification routing

// A JSON integer within the signed 64-bit range.
std::optional<std::int64_t> json_i64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  return std::nullopt;
}

// The member `key` of a body as such an integer; nullopt when the body is no
// object, has no such member or holds something else there.
std::optional<std::int64_t> json_i64(const Json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(key);
  return it == body.end() ? std::nullopt : json_i64(*it);
}
std::optional<std::int64_t> json_i64(const FlatObject& body, const char* key) {
  const FlatObject::Member* member = body.find(key);
  return member == nullptr || member->is_string ? std::nullopt : json_i64(member->json());
}

using Kind = IncomingMessage::Kind;

// The kind of an order or fill report by the last part of its topic; nullopt
// for another subject.
template <class Body>
std::optional<Kind> report_kind(std::string_view subject, const Body& body) {
  const bool order = subject == "XBFTXORD";
  if (!order && subject != "XBFTXFIL") return std::nullopt;
  const auto domn = json_i64(body, "domn");
  const bool stock = !domn || *domn == 1;
  if (!order) return stock ? Kind::StockFillReport : Kind::FutOptFillReport;
  const auto oxtp = json_i64(body, "_oxtp");
  const bool change = oxtp && *oxtp != 0 && *oxtp != 10 && *oxtp != 90;
  return stock ? (change ? Kind::StockOrderChangedReport : Kind::StockOrderReport)
               : (change ? Kind::FutOptOrderChangedReport : Kind::FutOptOrderReport);
}

// Frees the members of a flat object (none of them an object or an array)
// ahead of its destructor, which would first move them to a temporary stack
// of its own (an allocation per object); other values are left to it.
void free_flat_object(Json& value) {
  if (!value.is_object()) return;
  auto& members = value.get_ref<Json::object_t&>();
  for (const auto& member : members)
    if (member.second.is_structured()) return;
  members.clear();
}

Classified route_notification(std::string_view topic, Json body) {
  const std::size_t dot = topic.rfind('.');
  if (dot == std::string_view::npos) return IncomingError{topic_format_error(topic), std::nullopt};
  const std::string_view subject = topic.substr(dot + 1);
  Kind kind = Kind::OtherNotify;
  if (const std::optional<Kind> report = report_kind(subject, body)) {
    kind = *report;
  } else if (subject == "NGCCALND") {
    // The trading calendar is not used: a push that reads is dropped.
    if (auto calendar = read_calendar(body); !calendar.ok())
      return IncomingError{calendar_data_error(wire::error_text(calendar.error())), std::nullopt};
    kind = Kind::CalendarPush;
  } else if (subject == "XBSAUTHN") {
    kind = Kind::ApiKeyChange;
  }
  return IncomingMessage{kind, {}, std::move(body)};
}

}  // namespace

Classified classify_incoming(std::string_view text) {
  JsonStream stream(text);
  auto head = stream.next();
  if (!head.ok())
    return parse_error(fmt::format("中台回傳 header 錯誤({})", head.error().display()));
  if (!head->has_value()) return format_error("Empty header");
  auto headers = read_message_headers(**head);
  free_flat_object(**head);
  if (!headers.ok())
    return parse_error(fmt::format("Failed to deserialize header: {}", headers.error().display()));

  std::optional<std::string> reply_to;
  if (const auto* response = std::get_if<ResponseHeader>(&*headers)) {
    reply_to = response->request_id;
    if (response->content_type && *response->content_type == "text/html")
      return IncomingError{SdkError::with_text(SdkError::Kind::ResponseProtocalError, *reply_to),
                           reply_to};
  }
  auto body = read_body(stream, reply_to);
  if (auto* error = std::get_if<IncomingError>(&body)) return std::move(*error);
  Json value = std::get<Json>(std::move(body));

  if (reply_to) return IncomingMessage{Kind::MethodReply, std::move(*reply_to), std::move(value)};
  if (const auto* push = std::get_if<PushHeaders>(&*headers)) {
    if (const auto* notify = std::get_if<NotifyHeader>(push))
      return route_notification(notify->t, std::move(value));
    return IncomingMessage{Kind::System, {}, std::move(value)};
  }
  return IncomingMessage{Kind::Other, {}, std::move(value)};
}

namespace {

std::string body_text(const Json& body) { return write_json(body); }

// Reports held at the most before they are sent.
constexpr std::size_t kHeldReports = 64;

bool is_fill(CallbackMessage::Kind kind) {
  return kind == CallbackMessage::Kind::StockFilled || kind == CallbackMessage::Kind::FutOptFilled;
}

void answer_call(RouterSinks& sinks, const std::string& request_id, ReplyMessage reply) {
  send_held_reports(sinks);
  stages::mark_frame_read_as(stages::Stage::ReplyRead);
  stages::mark(stages::Stage::ReplyRouted);
  if (!sinks.registry.resolve_call(request_id, std::move(reply)).ok())
    ZELAN_WARN(kTarget, "The zelan caller registered a call but then closed its receiving channel");
}

// How each pushed report is logged and posted.
struct ReportRoute {
  Kind kind;
  CallbackMessage::Kind callback;
  std::string_view notify_line;  // followed by the body
  std::string_view send_error;
};
constexpr ReportRoute kReportRoutes[] = {
    {Kind::StockOrderReport, CallbackMessage::Kind::StockOrder, "[notify] body=",
     "send order response error"},
    {Kind::StockOrderChangedReport, CallbackMessage::Kind::StockOrderChanged,
     "[notify order_change] body=", "send order response error"},
    {Kind::StockFillReport, CallbackMessage::Kind::StockFilled, "[notify filled] body=",
     "send filled response error"},
    {Kind::FutOptOrderReport, CallbackMessage::Kind::FutOptOrder, "[notify] body=",
     "send order response error"},
    {Kind::FutOptOrderChangedReport, CallbackMessage::Kind::FutOptOrderChanged,
     "[notify order_change] body=", "send order response error"},
    {Kind::FutOptFillReport, CallbackMessage::Kind::FutOptFilled, "[notify filled] body=",
     "send filled response error"},
};

const ReportRoute* report_route(Kind kind) {
  for (const ReportRoute& route : kReportRoutes)
    if (route.kind == kind) return &route;
  return nullptr;
}

void append_body(std::string& out, const Json& body) { append_json(out, body); }
void append_body(std::string& out, const FlatObject& body) { body.append_json(out); }

template <class Body>
void post_report(RouterSinks& sinks, const ReportRoute& route, const Body& body, std::string_view text) {
  const bool fill = is_fill(route.callback);
  if (fill) stages::mark_frame_read_as(stages::Stage::FillFrameRead);
  if (log::enabled(log::Level::Info)) {
    // The body's text is made in a buffer the thread keeps (no allocation
    // once it has grown to the size of a report).
    thread_local std::string body_buffer;
    body_buffer.clear();
    append_body(body_buffer, body);
    log::write_joined(log::Level::Info, kNotify, route.notify_line, body_buffer);
    if (body_buffer.capacity() > kKeptBodyBuffer) std::string().swap(body_buffer);
  }
  auto message = report_callback(route.callback, body);
  if (!message.ok()) {
    ZELAN_ERROR(kTarget, "Report could not be read: {} for message: {}",
                message.error().display(), text);
    return;
  }
  if (fill) stages::mark(stages::Stage::FillRouted);
  if (fill) stages::mark(stages::Stage::FillQueued);
  if (sinks.held != nullptr) {
    sinks.held->push_back(std::move(message).value());
    if (sinks.held->size() >= kHeldReports) send_held_reports(sinks);
    return;
  }
  if (!sinks.callbacks.send(std::move(message).value())) ZELAN_ERROR(kTarget, "{}", route.send_error);
}

// Order and fill reports come as a header and a body that are flat objects,
// and a reply's header is one: such a text is read without value trees (a
// reply goes to its caller, who reads the body). False, having done
// nothing, for any text this reading does not take (another kind, a nested
// or repeated member, a malformed text): the tree's reading then gives the
// same results for it, errors included.
bool route_flat_text(RouterSinks& sinks, std::string_view text) {
  // Kept by the thread, so that their room is reused.
  thread_local FlatObject header;
  thread_local FlatObject body;
  std::size_t at = 0;
  if (!read_flat_object(text, at, header)) return false;
  if (std::optional<std::string> reply_to = flat_reply_to(header)) {
    header.clear();
    answer_call(sinks, *reply_to, UnreadReply{std::string(text), at});
    return true;
  }
  const std::optional<std::string_view> topic = flat_notify_topic(header);
  const std::size_t dot = topic ? topic->rfind('.') : std::string_view::npos;
  const bool read = dot != std::string_view::npos && read_flat_object(text, at, body);
  const std::optional<Kind> kind = read ? report_kind(topic->substr(dot + 1), body) : std::nullopt;
  header.clear();
  if (kind) post_report(sinks, *report_route(*kind), body, text);
  body.clear();
  return kind.has_value();
}

void post_api_key_change(RouterSinks& sinks, const Json& body) {
  const std::int64_t code = json_i64(body, "_oxtp").value_or(0);
  std::optional<std::string> key_id;
  if (body.is_object()) {
    auto it = body.find("aupt");
    if (it != body.end() && it->is_string()) key_id = it->get<std::string>();
  }
  ZELAN_INFO(kNotify, "[notify apikey change] oxtp={}, aupt={}, body={}", code,
             key_id ? fmt::format("Some({})", debug_quote(*key_id)) : std::string("None"),
             body_text(body));
  std::optional<ApiKeyChangeKind> change;
  if (code == 58) change = ApiKeyChangeKind::Modified;
  if (code == 78) change = ApiKeyChangeKind::Revoked;
  if (!change) return;
  send_held_reports(sinks);  // reports before it stay before it
  if (!sinks.events.send(SdkEvent::api_key_changed(std::move(key_id), *change)))
    ZELAN_ERROR(kTarget, "send apikey revoked event error");
}

// Logs an incoming text that cannot be used.
void log_incoming_error(const IncomingError& incoming, std::string_view text) {
  const SdkError& error = incoming.error;
  switch (error.kind) {
    case SdkError::Kind::ResponseParseError:
      ZELAN_ERROR(kTarget, "Response parse error: {} for message: {}", error.display(),
                  text);
      if (!incoming.reply_to)
        ZELAN_ERROR(kTarget, "Could not extract call_id from message string: {}",
                    text);
      break;
    case SdkError::Kind::ResponseProtocalError:
      break;
    default:
      ZELAN_ERROR(kTarget, "Incoming message isn't recognised as event or method response: {}",
                  text);
      break;
  }
}

void act_on_error(RouterSinks& sinks, IncomingError incoming, std::string_view text) {
  log_incoming_error(incoming, text);
  if (incoming.reply_to) answer_call(sinks, *incoming.reply_to, CallReply(std::move(incoming.error)));
}

}  // namespace

void send_held_reports(RouterSinks& sinks) {
  if (sinks.held == nullptr || sinks.held->empty()) return;
  std::size_t fills = 0;
  for (const CallbackMessage& message : *sinks.held) fills += is_fill(message.kind) ? 1 : 0;
  const std::size_t orders = sinks.held->size() - fills;
  if (sinks.callbacks.send_all(*sinks.held)) return;
  // The receiver is gone: each report logs its error, as a single send does.
  sinks.held->clear();
  for (std::size_t i = 0; i < orders; ++i) ZELAN_ERROR(kTarget, "send order response error");
  for (std::size_t i = 0; i < fills; ++i) ZELAN_ERROR(kTarget, "send filled response error");
}

void route_oversized(RouterSinks& sinks, std::string_view head, std::uint64_t size) {
  // The header comes first and is short: the head holds it whole.
  std::optional<std::string> reply_to;
  JsonStream stream(head);
  if (auto header = stream.next(); header.ok() && header->has_value()) {
    if (auto headers = read_message_headers(**header); headers.ok()) {
      if (const auto* response = std::get_if<ResponseHeader>(&*headers)) reply_to = response->request_id;
    }
    free_flat_object(**header);
  }
  const std::string why = fmt::format("the reply was too large: {} bytes, the limit is {} bytes", size,
                                      transport::kMaxMessagePayload);
  if (!reply_to) {
    ZELAN_ERROR(kTarget, "dropped a pushed message of {} bytes, over the limit of {} bytes", size,
                transport::kMaxMessagePayload);
    return;
  }
  ZELAN_ERROR(kTarget, "dropped the reply to {}: {}", *reply_to, why);
  answer_call(sinks, *reply_to, CallReply(SdkError::with_text(SdkError::Kind::ResponseError, why)));
}

void route_text(RouterSinks& sinks, std::string_view text) {
  if (route_flat_text(sinks, text)) return;
  Classified classified = classify_incoming(text);
  if (auto* error = std::get_if<IncomingError>(&classified)) {
    act_on_error(sinks, std::move(*error), text);
    return;
  }
  auto& message = std::get<IncomingMessage>(classified);
  if (const ReportRoute* report = report_route(message.kind)) {
    post_report(sinks, *report, message.body, text);
    free_flat_object(message.body);
    return;
  }
  switch (message.kind) {
    case Kind::MethodReply:
      answer_call(sinks, message.request_id, CallReply(std::move(message.body)));
      break;
    case Kind::System:
      ZELAN_INFO(kNotify, "[notify] systen body={}", body_text(message.body));
      ZELAN_WARN(kTarget, "[ws system body]{}", body_text(message.body));
      break;
    case Kind::CalendarPush:
    default:  // reports, routed above
      break;
    case Kind::ApiKeyChange:
      post_api_key_change(sinks, message.body);
      break;
    case Kind::OtherNotify:
      ZELAN_ERROR(kTarget, "notify else {}, need to handle", body_text(message.body));
      break;
    case Kind::Other:
      ZELAN_ERROR(kTarget, "ws else body = {}", body_text(message.body));
      break;
  }
}

CallReply read_reply_body(const UnreadReply& reply, std::string_view request_id, bool log_failure) {
  JsonStream stream(reply.text, reply.body_at);
  auto body = read_body(stream, std::string(request_id));
  if (auto* value = std::get_if<Json>(&body)) return std::move(*value);
  auto& error = std::get<IncomingError>(body);
  if (log_failure) log_incoming_error(error, reply.text);
  return std::move(error.error);
}

namespace {

// One received text as the incoming-message thread or the reading thread
// routes it.
void route_received_text(RouterSinks& sinks, std::string_view text) {
  log::write_joined(log::Level::Debug, kTarget, "[ws response body]", text);
  route_text(sinks, text);
}

std::int64_t steady_ns(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

}  // namespace

// ---------------------------------------------------------------- reading-thread routing

InlineRouting::InlineRouting(std::shared_ptr<WaitingCallRegistry> registry, EventSender events,
                             CallbackSender callbacks, std::shared_ptr<RouterStop> stop)
    : registry_(std::move(registry)),
      events_(std::move(events)),
      callbacks_(std::move(callbacks)),
      stop_(std::move(stop)) {}

bool InlineRouting::route(std::string& text, bool more_follow) {
  if (more_follow || stop_->requested() || !started_.load(std::memory_order_acquire) ||
      routed_from_queue_.load(std::memory_order_acquire) != queued_) {
    ++queued_;
    return false;
  }
  last_text_ns_.store(steady_ns(std::chrono::steady_clock::now()), std::memory_order_relaxed);
  RouterSinks sinks{*registry_, events_, callbacks_};
  route_received_text(sinks, text);
  return true;
}

std::optional<std::chrono::steady_clock::time_point> InlineRouting::last_text() const {
  const std::int64_t ns = last_text_ns_.load(std::memory_order_relaxed);
  if (ns < 0) return std::nullopt;
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(ns)));
}

// ---------------------------------------------------------------- the thread

bool ConnectedFlag::mark_disconnected(std::uint64_t generation) {
  std::uint64_t state = state_.load();
  while ((state >> 1) == generation) {
    if ((state & 1U) == 0) return true;
    if (state_.compare_exchange_weak(state, generation << 1)) return true;
  }
  return false;
}

void RouterStop::request() {
  requested_.store(true);
  std::lock_guard lock(mutex_);
  if (!wake_) return;
  (void)wake_->send(transport::TransportMessage::shutdown());
  wake_.reset();
}

void handle_incoming_messages(RouterInputs in) {
  using transport::TransportMessage;
  ZELAN_TRACE(kTarget, "Inside handle_incoming_messages thread");
  RouterSinks sinks{*in.registry, in.events, in.callbacks};
  // Reports of a run of texts read in one go, sent together.
  std::vector<CallbackMessage> held;
  held.reserve(kHeldReports);
  if (in.inline_routing) in.inline_routing->start();
  // Set when texts routed on the reading thread moved the timeout on.
  std::optional<std::chrono::steady_clock::time_point> moved_deadline;
  for (;;) {
    if (in.stop->requested()) {
      ZELAN_INFO(kTarget, "Transport incoming message loop received shutdown message");
      break;
    }
    const auto deadline = moved_deadline ? *moved_deadline : deadline_after(in.receive_timeout);
    moved_deadline.reset();
    auto received = in.incoming.receive_until(deadline);
    if (received.status == RecvStatus::Timeout && in.inline_routing) {
      // The timeout counts from the last text, wherever it was routed.
      if (auto last = in.inline_routing->last_text();
          last && *last - deadline + in.receive_timeout > std::chrono::nanoseconds(0)) {
        moved_deadline = *last + in.receive_timeout;
        continue;
      }
    }
    if (received.status != RecvStatus::Ok) {
      if (received.status == RecvStatus::Disconnected)
        ZELAN_ERROR(kTarget, "Transport loop got disconnected from WS's sender (Chrome #None)");
      else
        ZELAN_ERROR(kTarget, "Transport loop got a timeout while listening for messages (Chrome #None)");
      break;
    }
    TransportMessage& message = *received.value;
    if (message.kind == TransportMessage::Kind::Shutdown) {
      if (in.stop->requested())
        ZELAN_INFO(kTarget, "Transport incoming message loop received shutdown message");
      else
        ZELAN_INFO(kTarget, "Received shutdown message inner");
      break;
    }
    if (message.kind == TransportMessage::Kind::PongMissed) {
      if (!in.events.send(SdkEvent::of(SdkEvent::Kind::PongMissed)))
        ZELAN_ERROR(kTarget, "Pong missed event send error");
      continue;
    }
    if (message.kind == TransportMessage::Kind::Oversized) {
      route_oversized(sinks, message.text, message.size);
      if (in.inline_routing) in.inline_routing->routed_queued_texts(1);
      in.connection->replies_handed_on();
      continue;
    }
    if (message.kind == TransportMessage::Kind::Texts) sinks.held = &held;
    std::uint64_t routed = 0;
    const bool stopped = !message.each_text([&](std::string_view text) {
      // A stop request ends the routing between two texts of a batch too.
      if (in.stop->requested()) return false;
      route_received_text(sinks, text);
      ++routed;
      return true;
    });
    send_held_reports(sinks);
    sinks.held = nullptr;
    // Counted only now: the reading thread routes texts itself again only
    // once every report of these is on the callback channel.
    if (in.inline_routing) in.inline_routing->routed_queued_texts(routed);
    // A caller reading the connection may have been answered here.
    in.connection->replies_handed_on();
    if (stopped) {
      ZELAN_INFO(kTarget, "Transport incoming message loop received shutdown message");
      break;
    }
  }

  ZELAN_INFO(kTarget, "Shutting down message handling loop, send event to handler");
  in.connection->shutdown();
  const bool current = in.connected->mark_disconnected(in.generation);
  in.registry->cancel_all(in.generation);
  in.connection->replies_handed_on();
  if (!current) {
    ZELAN_INFO(kTarget, "connection {} was already replaced; no Disconnected event", in.generation);
    return;
  }
  if (!in.events.send(SdkEvent::of(SdkEvent::Kind::Disconnected)))
    ZELAN_ERROR(kTarget, "disconnect event send error");
}

}  // namespace zelan
