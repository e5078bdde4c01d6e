// A logged-in DMA session on a fake gateway that answers each request by its
// gateway method ("_oprn") from a table the test fills; a method without an
// answer gets "{}". Signed bodies are marked with "_sigs" "1".
//
// Thread rules: test thread; the answer table is shared with the
// connector's threads under its own mutex.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "support/fake_gateway.h"
#include "support/order_entry.h"
#include "support/test_log.h"
#include "zelan/ws_connector.h"
#include "zelan/zelan_sdk/sdk_client.h"

namespace zelan::testing {

class AnsweringSession : public ::testing::Test {
 protected:
  explicit AnsweringSession(std::vector<Account> accounts) {
    EXPECT_TRUE(test_log().installed);
    auto channels = attach_connector(client_, gateway_, [](Json& body) -> Status {
      body["_sigs"] = "1";
      return ok_status();
    });
    events_ = std::move(channels.events);
    callbacks_ = std::move(channels.callbacks);
    gateway_.set_responder([this](const Json& header, const Json&) -> std::optional<std::string> {
      std::lock_guard lock(mutex_);
      auto found = answers_.find(header["_oprn"].get<std::string>());
      const std::string body = found == answers_.end() ? "{}" : found->second;
      return FakeGateway::reply_text(header["_requestID"].get<std::string>(),
                                     parse_json(body).value());
    });
    EXPECT_TRUE(client_.connector->connect().ok());
    insert_accounts(client_, accounts, LoginKind::Dma);
    client_.logged_in->store(true);
  }

  // Requests of gateway method `oprn` are answered with the JSON text `body`.
  void answer(const std::string& oprn, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[oprn] = std::move(body);
  }

  // Every request is answered with "{}" again.
  void clear_answers() {
    std::lock_guard lock(mutex_);
    answers_.clear();
  }

  // The frames sent since the last call, as header and body.
  std::vector<std::pair<Json, Json>> new_frames() {
    std::vector<std::pair<Json, Json>> out;
    const auto frames = gateway_.frames();
    for (std::size_t i = seen_; i < frames.size(); ++i) out.push_back(split_frame(frames[i]));
    seen_ = frames.size();
    return out;
  }

  // "{intf} {oprn}" of a frame's header.
  static std::string method_of(const Json& header) {
    return header["_intf"].get<std::string>() + " " + header["_oprn"].get<std::string>();
  }

  FakeGateway gateway_;
  SdkClient client_;
  Receiver<SdkEvent> events_;
  Receiver<CallbackMessage> callbacks_;

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::size_t seen_ = 0;
};

}  // namespace zelan::testing
