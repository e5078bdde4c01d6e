// A logged-in client on a fake gateway for the conditional-order tests: one
// stock and one futures/options account of a DMA session, a signer that
// marks signed bodies, and readers of the frames sent.
//
// Thread rules: test thread; the gateway's state is shared with the
// connector's threads (FakeGateway).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/dates.h"
#include "base/json.h"
#include "support/fake_gateway.h"
#include "support/local_instant.h"
#include "support/order_entry.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::testing {

// A UTC date `days` from today, "%Y/%m/%d".
inline std::string utc_date(int days) {
  return dates::slashed_text(
      dates::utc_date(std::chrono::system_clock::now() + std::chrono::days(days)));
}

inline Account condition_stock_account() { return Account{"Tester", "6460", "1234567", "stock"}; }
inline Account condition_futopt_account() {
  return Account{"Tester", "1590", "7654321", "futopt"};
}

// One request frame: its header and its body.
struct SentFrame {
  Json header;
  Json body;
};

inline SentFrame split_request_frame(const std::string& frame) {
  auto [header, body] = split_frame(frame);
  return {std::move(header), std::move(body)};
}

class ConditionFixture : public ::testing::Test {
 protected:
  ConditionFixture() {
    auto channels = attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      body["_sigf"] = "signed";
      body["_sign"] = "c2ln";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    EXPECT_TRUE(client_.connector->connect().ok());
    insert_accounts(client_, {condition_stock_account(), condition_futopt_account()},
                    LoginKind::Dma);
    PersonalInfo personal;
    personal.ptid = "A123456789";
    personal.lmor = "wss://10.1.2.3:8443";
    client_.personal_info = personal;
    client_.stock_common.clerk = "32800";  // the session's clerk never reaches the tunnel
    client_.futopt_common.clerk = "32800";
    client_.logged_in->store(true);
    answer_with(Json{{"RESPONSE",
                      {{"SmartOrderResponse", {{"GUID", "g-1"}}},
                       {"reply", {{"replyCode", "0"}, {"advisory", "成功"}}}}}});
  }

  // Every request is answered with `body` (a status block of success added
  // unless `body` has its own).
  void answer_with(Json body) {
    gateway_.set_responder([body](const Json& header, const Json&) -> std::optional<std::string> {
      return FakeGateway::reply_text(header["_requestID"].get<std::string>(), body);
    });
  }

  // The frames sent since the last call.
  std::vector<SentFrame> sent() {
    std::vector<SentFrame> out;
    const auto frames = gateway_.frames();
    for (std::size_t i = seen_; i < frames.size(); ++i) out.push_back(split_request_frame(frames[i]));
    seen_ = frames.size();
    return out;
  }

  // The only frame sent since the last call.
  SentFrame only_frame() {
    auto frames = sent();
    if (frames.size() != 1) {
      ADD_FAILURE() << "expected one frame, got " << frames.size();
      return {};
    }
    return std::move(frames[0]);
  }

  // The "request" text of the only frame sent, parsed.
  Json sent_request() {
    const SentFrame frame = only_frame();
    if (!frame.body.contains("request")) return Json();
    auto parsed = parse_json(frame.body["request"].get<std::string>());
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? std::move(parsed).value() : Json();
  }

  FakeGateway gateway_;
  SdkClient client_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;
  std::size_t seen_ = 0;
};

}  // namespace zelan::testing
