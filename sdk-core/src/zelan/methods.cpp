#include "zelan/methods.h"

#include "base/logger.h"

namespace zelan {

bool trace_requests() { return log::enabled(log::Level::Trace); }

std::string request_id_text(std::uint32_t counter_value) { return std::to_string(counter_value); }

Json request_header(const GatewayMethod& method, std::string_view request_id) {
  Json header = Json::object();
  header["_oprn"] = std::string(method.oprn);
  header["_requestID"] = std::string(request_id);
  if (!method.intf.empty()) header["_intf"] = std::string(method.intf);
  return header;
}

std::string request_frame(const Json& header, const Json& body) {
  std::string frame = write_json(header);
  frame += write_json(body);
  return frame;
}

}  // namespace zelan
