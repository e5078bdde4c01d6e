#include "zelan/order_report.h"

#include <array>
#include <memory>

#include "base/error.h"
#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/order_steps.h"

namespace zelan {
namespace {

// The string under `key`; nullopt when there is none or it is no string.
std::optional<std::string_view> text_of(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}
std::optional<std::string_view> text_of(const FlatObject& body, const char* key) {
  const FlatObject::Member* member = body.find(key);
  if (member == nullptr || !member->is_string) return std::nullopt;
  return member->string;
}

// The text under the first of `keys` whose value is a JSON string.
template <class Body>
std::optional<std::string_view> first_text(const Body& body, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (auto text = text_of(body, key)) return text;
  }
  return std::nullopt;
}

template <class Body>
std::optional<std::string> message_of(const Body& body) {
  std::optional<std::string> message;
  if (const auto text = first_text(body, {"txen", "tten"})) {
    const auto code = first_text(body, {"txec", "ttec"});
    message = "[";
    *message += *text;
    *message += "]";
    if (code) *message += *code;
  }
  if (const auto check = first_text(body, {"ttck"})) {
    if (auto fixed = price_stabilization_message(*check)) message = std::move(fixed);
  }
  if (message) *message = bounded_message_text(std::move(*message));
  return message;
}

}  // namespace

std::optional<std::string> report_message(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  return message_of(body);
}

namespace {

// The wire record each report record is read as, and its conversion.
template <class Record>
struct ReportWire {
  using Wire = Record;
  static Record convert(Record record) { return record; }
};
template <>
struct ReportWire<OrderResult> {
  using Wire = OrderResultHidden;
  static OrderResult convert(OrderResultHidden wire) { return to_order_result(std::move(wire)); }
};
template <>
struct ReportWire<FutOptOrderResult> {
  using Wire = FutOptOrderResultHidden;
  static FutOptOrderResult convert(FutOptOrderResultHidden wire) {
    return to_futopt_order_result(std::move(wire));
  }
};

// A report record from a body's tree or from the flat body.
template <class Record, class Body>
Result<Record> read_report_record(const Body& body) {
  return wire::read_and_convert<typename ReportWire<Record>::Wire, &ReportWire<Record>::convert>(body);
}

// Fill records are made in blocks, a few dozen to an allocation, each record
// keeping its block alive: a burst's records are freed on the JavaScript
// thread, and one allocation per block rather than per record keeps the two
// threads off the allocator's shared locks. A block is used once; a record
// whose reading failed only leaves its place unused.
constexpr std::size_t kRecordsPerBlock = 32;

template <class Record>
std::shared_ptr<Record> fresh_record() {
  struct Block {
    std::array<Record, kRecordsPerBlock> records{};
  };
  // The reading thread's block being handed out.
  thread_local std::shared_ptr<Block> block;
  thread_local std::size_t used = kRecordsPerBlock;
  if (block == nullptr || used == kRecordsPerBlock) {
    block = std::make_shared<Block>();
    used = 0;
  }
  return std::shared_ptr<Record>(block, &block->records[used++]);
}

template <class Record, class Body>
Result<CallbackMessage::Record> shared_record(const Body& body) {
  if constexpr (std::is_same_v<typename ReportWire<Record>::Wire, Record>) {
    // Read where it will stay: a fill is not moved on its way.
    std::shared_ptr<Record> record = fresh_record<Record>();
    Status read = wire::read_record_in_place(body, wire::WireRecord<Record>::spec, *record);
    if (!read.ok()) return std::move(read).error();
    return CallbackMessage::Record(std::shared_ptr<const Record>(std::move(record)));
  } else {
    auto record = read_report_record<Record, Body>(body);
    if (!record.ok()) return std::move(record).error();
    return CallbackMessage::Record(std::make_shared<const Record>(std::move(record).value()));
  }
}

// The record each callback kind carries.
template <class Body>
struct ReportReader {
  CallbackMessage::Kind kind;
  Result<CallbackMessage::Record> (*read)(const Body& body);
};
template <class Body>
constexpr ReportReader<Body> kReportReaders[] = {
    {CallbackMessage::Kind::StockOrder, &shared_record<OrderResult, Body>},
    {CallbackMessage::Kind::StockOrderChanged, &shared_record<OrderResult, Body>},
    {CallbackMessage::Kind::StockFilled, &shared_record<FilledData, Body>},
    {CallbackMessage::Kind::FutOptOrder, &shared_record<FutOptOrderResult, Body>},
    {CallbackMessage::Kind::FutOptOrderChanged, &shared_record<FutOptOrderResult, Body>},
    {CallbackMessage::Kind::FutOptFilled, &shared_record<FutOptFilledData, Body>},
};

template <class Body>
Result<CallbackMessage> callback_of(CallbackMessage::Kind kind, const Body& body,
                                    std::optional<std::string> (*message)(const Body&)) {
  for (const ReportReader<Body>& reader : kReportReaders<Body>) {
    if (reader.kind != kind) continue;
    auto record = reader.read(body);
    if (!record.ok()) return std::move(record).error();
    return CallbackMessage{kind, message(body), std::move(record).value()};
  }
  return Error::message("no report record for this callback kind");
}

}  // namespace

template <class Record>
Result<ParsedReport<Record>> parse_reply(const Json& body) {
  auto record = read_report_record<Record>(body);
  if (!record.ok()) return std::move(record).error();
  return ParsedReport<Record>{report_message(body), std::move(record).value()};
}
template Result<ParsedReport<OrderResult>> parse_reply<OrderResult>(const Json& body);
template Result<ParsedReport<FutOptOrderResult>> parse_reply<FutOptOrderResult>(const Json& body);

Result<CallbackMessage> report_callback(CallbackMessage::Kind kind, const Json& body) {
  return callback_of<Json>(kind, body, &report_message);
}

Result<CallbackMessage> report_callback(CallbackMessage::Kind kind, const FlatObject& body) {
  return callback_of<FlatObject>(kind, body, &message_of<FlatObject>);
}

}  // namespace zelan
