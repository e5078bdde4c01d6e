#include "zelan/order_report.h"

#include "zelan/models/fill_records.h"
#include "zelan/models/futopt_order_records.h"
#include "zelan/models/order_records.h"
#include "zelan/models/order_steps.h"

namespace zelan {
namespace {

// The text under the first of `keys` whose value is a JSON string.
const std::string* first_text(const Json& body, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = body.find(key);
    if (it != body.end() && it->is_string()) return it->get_ptr<const std::string*>();
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> report_message(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  std::optional<std::string> message;
  if (const std::string* text = first_text(body, {"txen", "tten"})) {
    const std::string* code = first_text(body, {"txec", "ttec"});
    message = "[" + *text + "]" + (code ? *code : std::string());
  }
  if (const std::string* check = first_text(body, {"ttck"})) {
    if (auto fixed = price_stabilization_message(*check)) message = std::move(fixed);
  }
  return message;
}

namespace {

template <class Record>
Result<Record> read_report_record(const Json& body);
template <>
Result<OrderResult> read_report_record<OrderResult>(const Json& body) {
  return stock_order_result_from_value(body);
}
template <>
Result<FutOptOrderResult> read_report_record<FutOptOrderResult>(const Json& body) {
  return futopt_order_result_from_value(body);
}
template <>
Result<FilledData> read_report_record<FilledData>(const Json& body) {
  return wire::read_wire<FilledData>(body);
}
template <>
Result<FutOptFilledData> read_report_record<FutOptFilledData>(const Json& body) {
  return wire::read_wire<FutOptFilledData>(body);
}

template <class Record>
Result<CallbackMessage::Record> shared_record(const Json& body) {
  auto record = read_report_record<Record>(body);
  if (!record.ok()) return std::move(record).error();
  return CallbackMessage::Record(std::make_shared<const Record>(std::move(record).value()));
}

// The record each callback kind carries.
struct ReportReader {
  CallbackMessage::Kind kind;
  Result<CallbackMessage::Record> (*read)(const Json& body);
};
constexpr ReportReader kReportReaders[] = {
    {CallbackMessage::Kind::StockOrder, &shared_record<OrderResult>},
    {CallbackMessage::Kind::StockOrderChanged, &shared_record<OrderResult>},
    {CallbackMessage::Kind::StockFilled, &shared_record<FilledData>},
    {CallbackMessage::Kind::FutOptOrder, &shared_record<FutOptOrderResult>},
    {CallbackMessage::Kind::FutOptOrderChanged, &shared_record<FutOptOrderResult>},
    {CallbackMessage::Kind::FutOptFilled, &shared_record<FutOptFilledData>},
};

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
  for (const ReportReader& reader : kReportReaders) {
    if (reader.kind != kind) continue;
    auto record = reader.read(body);
    if (!record.ok()) return std::move(record).error();
    return CallbackMessage{kind, report_message(body), std::move(record).value()};
  }
  return Error::message("no report record for this callback kind");
}

}  // namespace zelan
