/*
 * Builds the conditional-order tunnel record and its JSON request bodies. Each to_json overload
 * passes a content record to req::request_body, which follows that record's describe table. The
 * object builders nest those objects under fixed keys, and the request functions write the result
 * as compact text with write_json.
 */
#include "zelan/models/contract_request.h"

namespace zelan {

ConditionSet new_condition_set(std::string webapi, std::string request,
                               std::optional<FutOptConditionMarketType> market_type) {
  // An empty market_type equals neither night value, so stock and day markets leave lino absent;
  // OptionNight gives "32".
  std::optional<std::string> lino;
  if (market_type == FutOptConditionMarketType::FutureNight) lino = "31";
  if (market_type == FutOptConditionMarketType::OptionNight) lino = "32";
  return ConditionSet{std::move(webapi), std::move(request), std::move(lino)};
}

Json to_json(const ConditionContent& content) { return req::request_body(content); }
Json to_json(const OrderContent& content) { return req::request_body(content); }
Json to_json(const SplitDescription& split) { return req::request_body(split); }

std::string single_condition_request(const ConditionContent& content) {
  return write_json(to_json(content));
}

Json multi_condition_object(const ConditionContent& so_p, const ConditionContent& so_c) {
  Json obj = Json::object();
  // Insertion order does not matter: write_json sorts keys, so "sO_C" comes before "sO_P".
  obj["sO_P"] = to_json(so_p);
  obj["sO_C"] = to_json(so_c);
  return obj;
}

Json time_slice_object(const SplitDescription& split, const ConditionContent& content) {
  Json pso = Json::object();
  pso["Description"] = to_json(split);
  pso["po"] = to_json(content);
  Json obj = Json::object();
  obj["pso"] = std::move(pso);
  return obj;
}

std::string multi_condition_request(const ConditionContent& so_p, const ConditionContent& so_c) {
  return write_json(multi_condition_object(so_p, so_c));
}

std::string time_slice_request(const SplitDescription& split, const ConditionContent& content) {
  return write_json(time_slice_object(split, content));
}

}  // namespace zelan
