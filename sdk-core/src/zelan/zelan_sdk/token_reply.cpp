/*
 * Maps the market-data token reply onto SdkTokenResponse through the wire layer's record specs.
 * Each WireRecord specialization pairs a JSON key with the member it fills and the reader that
 * fills it. read_sdk_token_response hands the text to read_wire_text for SdkTokenResponse.
 */
#include "zelan/zelan_sdk/token_reply.h"

#include "zelan/models/wire_reader.h"
#include "zelan/models/wire_text_reader.h"

namespace zelan {
namespace wire {
template <>
struct WireRecord<SdkTokenStreaming> {
  static constexpr Field<SdkTokenStreaming> fields[] = {
      field<&SdkTokenStreaming::speed, read_opt_text>("speed"),
      field<&SdkTokenStreaming::normal, read_opt_text>("normal"),
  };
  static constexpr RecordSpec<SdkTokenStreaming> spec{"SdkTokenStreaming", fields};
};
template <>
struct WireRecord<SdkTokenResponse> {
  static constexpr Field<SdkTokenResponse> fields[] = {
      field<&SdkTokenResponse::token, read_text>("token"),
      field<&SdkTokenResponse::plan, read_opt_text>("plan"),
      text_record_field<&SdkTokenResponse::streaming>("streaming"),
  };
  static constexpr RecordSpec<SdkTokenResponse> spec{"SdkTokenResponse", fields};
};
}  // namespace wire

Result<SdkTokenResponse> read_sdk_token_response(std::string_view text) {
  return wire::read_wire_text<SdkTokenResponse>(text);
}

}  // namespace zelan
