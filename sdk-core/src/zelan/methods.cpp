/*
 * Builds one request frame as text: the header object is written by hand with its keys in byte
 * order, then the body is appended, as its ready text or as the tree's text, with nothing between
 * them.
 */
#include "zelan/methods.h"

#include "base/logger.h"

namespace zelan {

bool trace_requests() { return log::enabled(log::Level::Trace); }

std::string request_id_text(std::uint32_t counter_value) { return std::to_string(counter_value); }

void append_request_header(std::string& out, const GatewayMethod& method, std::string_view request_id) {
  // The members in key order, as the tree writes them.
  out += '{';
  // An empty interface code leaves the key out entirely, so kMfaAuth with id "7" gives
  // {"_oprn":"AthMFAAUTHN","_requestID":"7"}.
  if (!method.intf.empty()) {
    out += "\"_intf\":";
    append_json_string(out, method.intf);
    out += ',';
  }
  out += "\"_oprn\":";
  append_json_string(out, method.oprn);
  out += ",\"_requestID\":";
  append_json_string(out, request_id);
  out += '}';
}

std::string request_frame(const GatewayMethod& method, std::string_view request_id,
                          const MethodRequest& request) {
  std::string frame;
  append_request_header(frame, method, request_id);
  // Ready body text wins; the tree is written only when no text was made.
  if (request.body_text) {
    frame += *request.body_text;
  } else {
    append_json(frame, request.body);
  }
  return frame;
}

}  // namespace zelan
