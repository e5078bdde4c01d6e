// The logins, logout, the account and permission guards and event recovery,
// against the sandbox gateway.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "base/base64.h"
#include "cert/cert_file.h"
#include "cert/signing_certificate.h"
#include "support/sandbox_process.h"
#include "support/silent_peer.h"
#include "zelan/zelan_sdk/auth.h"
#include "zelan/zelan_sdk/event_listener.h"
#include "zelan/zelan_sdk/session_factory.h"

namespace zelan {
namespace {

using namespace std::chrono_literals;
using testing::SandboxProcess;

// Certificate fixtures live under the source tree. The missing-certificate test relies on
// "absent.p12" not existing there.
const std::string kFixtures = std::string(ZELAN_SOURCE_DIR) + "/tests/fixtures/cert/";
// Sent as ptid and signed in the second certificate phase. Its ten characters are the length given
// to EVP_DigestVerify below.
constexpr const char* kPersonalId = "A123456789";
constexpr const char* kCertPass = "zelan-pass";

// "comp" travels as a number; the account carries its text.
Json account_entry(const std::string& comp, const std::string& ptid, int domn, Json chst = 0,
                   int mode = 0) {
  // std::stoll turns the comp text into the number the gateway sends, and throws on text that is
  // not a number. The account read back carries comp as text again, as stock_account shows.
  Json e = {{"comp", std::stoll(comp)}, {"ptid", ptid}, {"name", "Wang"}, {"domn", domn}, {"mode", mode}};
  // A null chst leaves chst_25 out of the entry. The certificate-login test shows such an entry
  // yields no account, and the failed-logins test shows that chst 1 makes the only entry unusable.
  if (!chst.is_null()) e["chst_25"] = chst;
  e["chmm_21"] = "1.2.3.4";
  return e;
}

// XPSAUTHN holds the personal id plus every key of `personal`, so a ptid given there overwrites
// it. The account entries sit in an XPPPARTYS list nested inside a key of the same name.
Json login_reply(Json entries, Json personal = Json::object()) {
  Json p = {{"ptid", kPersonalId}};
  for (auto it = personal.begin(); it != personal.end(); ++it) p[it.key()] = it.value();
  return {{"XPSAUTHN", p}, {"XPPPARTYS", {{"XPPPARTYS", std::move(entries)}}}};
}

// A refusal in the status block: code 1 with a cause. Logins report it as "Login Error, " followed
// by the cause.
Json status_failure(const std::string& cause) {
  return {{"TAStatus", {{"date", ""}, {"time", ""}, {"code", 1}, {"count", 0}, {"cause", cause}}}};
}

// Each test gets its own sandbox gateway and client. The client sends callbacks into a channel
// whose receiver the fixture keeps, so tests can read the forwarded events.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox_ = SandboxProcess::start();
    ASSERT_NE(sandbox_, nullptr);
    // The sandbox's certificate comes from a test authority, which must be trusted before the
    // client connects over wss or https.
    sandbox_->trust_test_ca();
    auto [tx, rx] = make_channel<CallbackMessage>();
    callbacks_ = std::move(rx);
    SessionOptions options;
    options.client_text = "abc";
    options.connector.url = sandbox_->wss_url("/TASP/XCPXWS");
    // The message router starts without delay, so the first request is not held back.
    options.connector.router_start_delay = 0ms;
    // Market data REST calls go to the same sandbox over https. "md.example" is the domain
    // streaming endpoints are filtered against.
    options.market_data = {"https://localhost:" + std::to_string(sandbox_->wss_port()) + "/marketdata",
                           "md.example"};
    auto client = create_sdk_client(std::move(options), std::move(tx));
    ASSERT_TRUE(client.ok()) << client.error().display();
    client_ = std::move(client).value();
  }

  // Sets the body the sandbox answers requests of operation `oprn` with, under a header whose
  // _code is 0. The case loops rely on a later script for the same operation replacing the earlier
  // one.
  void script(const std::string& oprn, Json body) {
    sandbox_->must({{"cmd", "script"}, {"oprn", oprn}, {"header", {{"Z", 0}, {"_code", 0}}}, {"body", body}});
  }

  // Bodies of the requests the sandbox received, in order.
  std::vector<std::pair<Json, Json>> requests() {
    // Only text frames that parse and carry a body are kept. Other recorded frames are skipped.
    std::vector<std::pair<Json, Json>> out;
    Json records = sandbox_->must({{"cmd", "records"}});
    for (const Json& f : records["frames"]) {
      if (f.value("type", "") != "text") continue;
      auto frame = parse_frame(f["data"].get<std::string>());
      if (frame.ok() && frame.value().has_body) out.emplace_back(frame.value().header, frame.value().body);
    }
    return out;
  }

  // Session events forwarded to the callback channel within `wait`.
  std::vector<SdkEvent::Kind> forwarded_events(std::chrono::milliseconds wait = 300ms) {
    // Collects only event messages and stops when receive_until yields nothing, at the latest at
    // the deadline, so a quiet channel costs the whole `wait`.
    std::vector<SdkEvent::Kind> kinds;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
      auto m = callbacks_.receive_until(deadline);
      if (!m) break;
      if (m.value->kind == CallbackMessage::Kind::Event) kinds.push_back(m.value->event.kind);
    }
    return kinds;
  }

  // Declared before client_. Members are destroyed in reverse order, so the client goes before the
  // sandbox it talks to.
  std::unique_ptr<SandboxProcess> sandbox_;
  Receiver<CallbackMessage> callbacks_;
  std::shared_ptr<SdkClient> client_;
};

// Matches the first entry the tests script: name, comp and ptid as text, and domn 1 read as
// "stock".
Account stock_account() { return Account{"Wang", "6460", "1234567", "stock"}; }

// One certificate login sends two AthMFAAUTHN requests: the first with the password (auca 0), the
// second with auca 100, the personal id as auin and a signature of that id. Of the three entries,
// the one without chst_25 yields no account, and domn 2 reads as "futopt".
TEST_F(SessionTest, CertificateLoginSendsBothPhasesAndKeepsTheSession) {
  script("AthMFAAUTHN", login_reply(Json::array({account_entry("6460", "1234567", 1),
                                                  account_entry("6460", "7654321", 2),
                                                  account_entry("6460", "9", 1, nullptr)})));
  auto accounts = login(*client_, kPersonalId, "pw", kFixtures + "aes256.p12", std::string(kCertPass));
  ASSERT_TRUE(accounts.ok()) << accounts.error().display();
  ASSERT_EQ(accounts.value().size(), 2u);
  EXPECT_EQ(accounts.value()[0], stock_account());
  EXPECT_EQ(accounts.value()[1].account_type, "futopt");

  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& [header, body] : sent) {
    // The header holds only the operation and the request id, whatever id each request got.
    EXPECT_EQ(header, Json({{"_oprn", "AthMFAAUTHN"}, {"_requestID", header["_requestID"]}}));
    EXPECT_FALSE(body.contains("_sigs") || body.contains("_sigf") || body.contains("_sign"));
  }
  // write_json writes keys in sorted order, so the whole first body can be compared as one text.
  // Clerk 32800 is later found stored for the stock session.
  EXPECT_EQ(write_json(sent[0].second),
            R"({"_clid":"Tovik_Js_API,abc","_json":1,"auca":0,"auin":"pw","auno":0,"clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"})");
  const Json& second = sent[1].second;
  EXPECT_EQ(second["auca"], 100);
  EXPECT_EQ(second["auin"], kPersonalId);
  EXPECT_EQ(second["clerk"], "32800");
  EXPECT_TRUE(second["ause"].is_string());

  // The second phase carries the identifier signed with the certificate's key.
  const auto signature = base64::decode(second["auth"].get<std::string>());
  ASSERT_TRUE(signature.ok());
  // X509_get0_pubkey adds no reference, so the key is not freed here. Only the digest context is
  // freed after the check.
  EVP_PKEY* public_key = X509_get0_pubkey(client_->certificate->certificate());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The check uses SHA-1 over the ten bytes of the personal id, with the public key of the
  // certificate the client loaded.
  ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, public_key), 1);
  EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.value().data()), signature.value().size(),
                             reinterpret_cast<const unsigned char*>(kPersonalId), 10),
            1);
  EVP_MD_CTX_free(ctx);

  // A successful login leaves the whole session in place: the flag, the clerk, the stored account
  // and a LoggedIn event on the channel.
  EXPECT_TRUE(client_->logged_in->load());
  EXPECT_EQ(client_->stock_common.clerk, std::optional<std::string>("32800"));
  EXPECT_TRUE(check_account(*client_, stock_account(), AccountKind::Stock).ok());
  const auto events = forwarded_events();
  EXPECT_NE(std::find(events.begin(), events.end(), SdkEvent::Kind::LoggedIn), events.end());
}

// The cases fail at different steps, from a refused first phase to a certificate that cannot be
// opened. Whichever step fails, nothing of a session may remain.
TEST_F(SessionTest, FailedLoginsLeaveNoHalfSession) {
  struct Case {
    const char* name;
    Json reply;
    std::string cert;
    std::string expected;
  };
  // An empty expected text checks only that the login fails. The wrong-password case scripts an
  // empty object as its reply.
  const Case cases[] = {
      {"refused first phase", status_failure("密碼錯誤"), "aes256.p12", "Login Error, 密碼錯誤"},
      {"unreadable reply", Json{{"XPSAUTHN", 5}}, "aes256.p12", "Login Error"},
      {"no usable account", login_reply(Json::array({account_entry("6460", "1", 1, 1)})), "aes256.p12",
       "無簽署完成API使用風險暨聲明書帳號，請與營業員聯絡；若正進行簽署流程並測試連線中，此訊息表連線測試成功，使用權限將應於次日開通"},
      {"expired certificate", login_reply(Json::array({account_entry("6460", "1", 1)})), "expired.p12",
       "Cert Expired"},
      {"wrong certificate password", Json::object(), "mismatch.p12", ""},
  };
  for (const Case& c : cases) {
    // Clearing the sandbox between cases keeps each case's records apart.
    sandbox_->must({{"cmd", "clear"}});
    script("AthMFAAUTHN", c.reply);
    auto result = login(*client_, kPersonalId, "pw", kFixtures + c.cert, std::string(kCertPass));
    ASSERT_FALSE(result.ok()) << c.name;
    if (!c.expected.empty()) {
      EXPECT_EQ(result.error().display(), c.expected) << c.name;
    }
    EXPECT_FALSE(client_->logged_in->load()) << c.name;
    EXPECT_FALSE(client_->stock_common.clerk.has_value()) << c.name;
    // The account guard gives this text when no account is stored, which shows that the failed
    // login stored none.
    EXPECT_EQ(check_account(*client_, stock_account(), AccountKind::Stock).error().display(), "帳號類別錯誤")
        << c.name;
  }
  // No failed case may have announced a login.
  const auto events = forwarded_events();
  EXPECT_EQ(std::find(events.begin(), events.end(), SdkEvent::Kind::LoggedIn), events.end());
}

// A missing certificate file is reported before any frame goes out, here with no password given.
// Only the fixed start of the error text is compared.
TEST_F(SessionTest, MissingCertificateFileSendsNothing) {
  auto result = login(*client_, kPersonalId, "pw", kFixtures + "absent.p12", std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().display().rfind("The cert file location my be wrong ", 0), 0u);
  EXPECT_TRUE(requests().empty());
}

// dma_login reads dma_setting.json from the current directory. So the test works in a temporary
// directory and removes any file left by an earlier run.
TEST_F(SessionTest, DmaLoginNeedsItsSettingsFileAndReleasesTheCertificate) {
  const auto cwd = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / "zelan_dma_test";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::filesystem::remove(dir / "dma_setting.json");

  auto missing = dma_login(*client_, kPersonalId, "pw");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().display(), "The DMA settint file location my be wrong ./dma_setting.json");
  EXPECT_TRUE(requests().empty());

  // The temporary stream is closed at the end of the statement, so the file is complete before
  // dma_login reads it. Two JSON values in one file are a parse error with a position.
  std::ofstream(dir / "dma_setting.json") << "{} {}";
  auto two_values = dma_login(*client_, kPersonalId, "pw");
  ASSERT_FALSE(two_values.ok());
  EXPECT_NE(two_values.error().display().find(" at line 1 column "), std::string::npos);

  // A certificate login comes first, so the DMA login can be seen to release the certificate.
  std::ofstream(dir / "dma_setting.json") << "[]\n";
  script("AthMFAAUTHN", login_reply(Json::array({account_entry("6460", "1234567", 1)})));
  ASSERT_TRUE(login(*client_, kPersonalId, "pw", kFixtures + "aes256.p12", std::string(kCertPass)).ok());
  // The DMA login uses its own operation, AthPWDAUTHN, with lmor added to the personal block.
  script("AthPWDAUTHN",
         login_reply(Json::array({account_entry("6460", "1234567", 1)}), {{"lmor", "tcp://1.2.3.4"}}));
  auto accounts = dma_login(*client_, kPersonalId, "pw");
  // The directory is restored before the asserts below, since a failing assert would leave the
  // test early.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(accounts.ok()) << accounts.error().display();
  // After the DMA login the certificate is released and the clerk becomes 32801. Its body carries
  // no auca, domn or mode.
  EXPECT_EQ(client_->certificate, nullptr);
  EXPECT_EQ(client_->stock_common.clerk, std::optional<std::string>("32801"));
  EXPECT_TRUE(check_account(*client_, stock_account(), AccountKind::Stock).ok());
  const auto sent = requests();
  EXPECT_EQ(write_json(sent.back().second),
            R"({"_clid":"Tovik_Js_API,abc","_json":1,"auin":"pw","auno":0,"clerk":"32801","ptid":"A123456789"})");
}

// The settings file is read with the certificate file's cap: a file over it
// is the DMA read error at once, sparse or not, and nothing is sent; a file
// of exactly the cap is read.
TEST_F(SessionTest, DmaSettingsFileOverTheCapIsAReadErrorAtOnce) {
  const auto cwd = std::filesystem::current_path();
  const auto dir = std::filesystem::temp_directory_path() / "zelan_dma_cap_test";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const auto file = dir / "dma_setting.json";
  // A JSON value padded with blanks to `size` octets.
  const auto padded = [&](std::size_t size) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[]" << std::string(size - 2, ' ');
  };
  const struct {
    const char* name;
    std::function<void()> make;
  } over[] = {
      {"one octet over", [&] { padded(kMaxCertFileSize + 1); }},
      {"1 GiB, sparse",
       [&] {
         std::ofstream(file, std::ios::binary | std::ios::trunc) << "[]";
         // resize_file extends the two-octet file to 1 << 30 = 1073741824 octets without writing
         // them, and the added octets read as zeros.
         std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
       }},
  };
  for (const auto& c : over) {
    c.make();
    auto result = dma_login(*client_, kPersonalId, "pw");
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().display(), "Cert file read error") << c.name;
  }
  // This covers both oversized attempts, since no clear was sent between them.
  EXPECT_TRUE(requests().empty());

  padded(kMaxCertFileSize);
  // With the file exactly at the cap, the DMA login goes on to the gateway and succeeds.
  script("AthPWDAUTHN",
         login_reply(Json::array({account_entry("6460", "1234567", 1)}), {{"lmor", "tcp://1.2.3.4"}}));
  auto at_cap = dma_login(*client_, kPersonalId, "pw");
  // The file and the working directory are restored before the final assert.
  std::filesystem::remove(file);
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(at_cap.ok()) << at_cap.error().display();
}

// An API key login reads its permission set from the XPSAZBIZS rows. With the one row scripted,
// stock trading is allowed, market data is refused, and the realtime token exchange is refused
// with the same text.
TEST_F(SessionTest, ApiKeyLoginsSetThePermissionSet) {
  Json reply = login_reply(Json::array({account_entry("6460", "1234567", 1)}), {{"lmor", "x//1.2.3.4"}});
  reply["XPSAZBIZS"] = {{"XPSAZBIZS", Json::array({{{"bzdm", 1}, {"bzsd", 1}, {"bzkd", 2}, {"bzsk", 0}, {"bzaz", 0}}})}};
  script("AthAPIAUTHN", reply);
  auto accounts = apikey_dma_login(*client_, kPersonalId, "key-1");
  ASSERT_TRUE(accounts.ok()) << accounts.error().display();
  EXPECT_TRUE(check_permission(*client_, Scope::StockTrading).ok());
  EXPECT_EQ(check_permission(*client_, Scope::MarketData).error().display(), "此 API KEY 未授權該功能");
  auto token = exchange_realtime_token(*client_);
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().display(), "此 API KEY 未授權該功能");

  // Logout clears the permission set, so permission checks pass afterwards, and it also drops the
  // login flag and the connection.
  logout(*client_);
  EXPECT_TRUE(check_permission(*client_, Scope::MarketData).ok());
  EXPECT_FALSE(client_->logged_in->load());
  EXPECT_FALSE(client_->connector->is_connected());
}

// The account guard checks in order. An empty account map gives the account-type error before the
// login flag is looked at. With accounts stored but no login, it gives Not Login Error. After
// that, the caller's account_type must equal the stored type letter for letter and suit the kind
// the service requires.
TEST_F(SessionTest, AccountGuardOrder) {
  // Empty map: AccountTypeError, not NotLoginError.
  EXPECT_EQ(check_account(*client_, stock_account(), AccountKind::Stock).error().display(), "帳號類別錯誤");
  insert_accounts(*client_, {stock_account()}, LoginKind::Dma);
  EXPECT_EQ(check_account(*client_, stock_account(), AccountKind::Stock).error().display(), "Not Login Error");
  EXPECT_EQ(check_account(*client_, stock_account(), AccountKind::FutOpt).error().display(), "帳號類別錯誤");
  // One account type: the caller's object must name the type stored at
  // login, whichever type the service requires.
  Account claims_futopt = stock_account();
  claims_futopt.account_type = "futopt";
  EXPECT_EQ(check_account(*client_, claims_futopt, AccountKind::FutOpt).error().display(), "帳號類別錯誤");
  client_->logged_in->store(true);
  EXPECT_TRUE(check_account(*client_, stock_account(), AccountKind::Stock).ok());
  EXPECT_EQ(check_account(*client_, claims_futopt, AccountKind::Stock).error().display(), "帳號類別錯誤");
  Account capitalised = stock_account();
  capitalised.account_type = "Stock";
  EXPECT_EQ(check_account(*client_, capitalised, AccountKind::Stock).error().display(), "帳號類別錯誤");
  // Accounts stored under a certificate login fail the guard again here, since this client holds
  // no certificate.
  insert_accounts(*client_, {stock_account()}, LoginKind::Certificate);  // needs a certificate
  EXPECT_EQ(check_account(*client_, stock_account(), AccountKind::Stock).error().display(), "帳號類別錯誤");
}

// Recovery needs a login and sends nothing without one. Its records sit in a RECs list nested
// inside a RECs object.
TEST_F(SessionTest, RecoveryReadsTheNestedList) {
  auto before = recover_event_data(*client_);
  ASSERT_FALSE(before.ok());
  EXPECT_EQ(before.error().display(), "Not Login Error");
  EXPECT_TRUE(requests().empty());

  // The flag and clerk are set directly, without a login, and the clerk is then sent in the
  // request body.
  client_->logged_in->store(true);
  client_->stock_common.clerk = "32800";
  // Expected results: the two scripted records yield one, and an empty list is an empty result. A
  // missing, null or non-list RECs gives the no-data error, and a reply that is not an object is a
  // parse error quoting it. A one-element array holding the object reads as that object, and comp
  // as text is a type error.
  const struct {
    Json reply;
    std::string error;  // empty: success
    std::size_t count;
  } cases[] = {
      {{{"RECs", {{"RECs", Json::array({{{"ptid", "1"}, {"comp", 6460}, {"domn", 1}, {"mode", 0}, {"subj", "XBFTXORD"}, {"count", 3}},
                                         {{"ptid", "2"}, {"comp", 6460}, {"domn", 1}, {"mode", 10000}, {"subj", "XBFTXFIL"}, {"count", 1}}})}}}},
       "", 1},
      {{{"RECs", {{"RECs", Json::array()}}}}, "", 0},
      {{{"other", 1}}, "查無資料", 0},
      {{{"RECs", nullptr}}, "查無資料", 0},
      {{{"RECs", {{"RECs", "text"}}}}, "查無資料", 0},
      {"just text", "回傳格式解析失敗: 原因 invalid type: string \"just text\", expected struct RecoverResponse 請洽所屬營業員", 0},
      {Json::array({{{"RECs", Json::array()}}}), "", 0},  // a list holding the one field
      {{{"RECs", {{"RECs", Json::array({{{"ptid", "1"}, {"comp", "6460"}, {"domn", 1}, {"mode", 0}, {"subj", "x"}, {"count", 1}}})}}}},
       "回傳格式解析失敗: 原因 invalid type: string \"6460\", expected f64 請洽所屬營業員", 0},
  };
  for (const auto& c : cases) {
    script("XCPRecover", c.reply);
    auto result = recover_event_data(*client_);
    if (c.error.empty()) {
      ASSERT_TRUE(result.ok()) << result.error().display();
      EXPECT_EQ(result.value().size(), c.count);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().display(), c.error);
    }
  }
  // One more call leaves a last request whose body carries the clerk, and domn and sbdm as texts.
  auto first = recover_event_data(*client_);
  const auto sent = requests();
  EXPECT_EQ(write_json(sent.back().second), R"({"_json":1,"clerk":"32800","domn":"1","sbdm":"0"})");
}

// The exchange first gets a credential from the gateway (Ath3rdAUTHN), then POSTs it as payload to
// the market data REST base. The token is returned, and only streaming endpoints that pass the
// filter are stored.
TEST_F(SessionTest, TokenExchangePostsTheCredentialAndKeepsAcceptedEndpoints) {
  const std::string url = client_->market_data.rest_base + "/v1.0/zelan/auth/sdk-token";
  script("Ath3rdAUTHN", {{"XPSAUTHN", {{"auth", "cred-1"}}}});
  sandbox_->must({{"cmd", "http_reply"}, {"status", 200},
                  {"body", R"({"token":"tok","plan":"basic","streaming":{"speed":"wss://s.md.example/rt","normal":"ws://n.md.example/rt"}})"}});
  auto token = exchange_realtime_token(*client_);
  ASSERT_TRUE(token.ok()) << token.error().display();
  EXPECT_EQ(token.value(), "tok");
  EXPECT_EQ(client_->streaming_speed_url, std::optional<std::string>("wss://s.md.example/rt"));
  EXPECT_FALSE(client_->streaming_normal_url.has_value());  // ws is refused
  Json posted = sandbox_->must({{"cmd", "http_requests"}})["requests"];
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["method"], "POST");
  EXPECT_EQ(posted[0]["url"], "/marketdata/v1.0/zelan/auth/sdk-token");
  EXPECT_EQ(posted[0]["body"], R"({"payload":"cred-1"})");
  EXPECT_EQ(write_json(requests().back().second), R"({"_json":1,"auau":"TOVIK"})");

  // The failures are a credential that is not text, a status refusal, HTTP 401 naming the URL, and
  // a reply without a token. Each is checked only by the start of its text.
  const struct {
    Json gateway_reply;
    int status;
    std::string body;
    std::string prefix;
  } failures[] = {
      {{{"XPSAUTHN", {{"auth", 5}}}}, 200, "", "Realtime Token error, missing XPSAUTHN/auth in response"},
      {status_failure("no"), 200, "", "Login Error, no"},
      {{{"XPSAUTHN", {{"auth", "c"}}}}, 401, "", "Realtime Token error, " + url + ": status code 401"},
      {{{"XPSAUTHN", {{"auth", "c"}}}}, 200, R"({"plan":"x"})", "Failed to read JSON: missing field `token`"},
  };
  for (const auto& f : failures) {
    script("Ath3rdAUTHN", f.gateway_reply);
    sandbox_->must({{"cmd", "http_reply"}, {"status", f.status}, {"body", f.body}});
    auto failed = exchange_realtime_token(*client_);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().display().rfind(f.prefix, 0), 0u) << failed.error().display();
  }
  // Failed exchanges keep the stored endpoints.
  EXPECT_EQ(client_->streaming_speed_url, std::optional<std::string>("wss://s.md.example/rt"));
}

// With the REST base at a local peer that gives no reply and every limit at 300 ms, the exchange
// must fail with a timeout naming that limit, well inside five seconds.
TEST_F(SessionTest, TokenExchangeWithASilentServerFailsWithinItsLimit) {
  testing::SilentPeer peer;
  client_->market_data.rest_base = "https://127.0.0.1:" + std::to_string(peer.port()) + "/marketdata";
  client_->token_exchange_limits = transport::HttpsLimits::all(300ms);
  script("Ath3rdAUTHN", {{"XPSAUTHN", {{"auth", "cred-1"}}}});
  const auto start = std::chrono::steady_clock::now();
  auto token = exchange_realtime_token(*client_);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(token.ok());
  EXPECT_EQ(token.error().display().rfind("Realtime Token error, ", 0), 0u) << token.error().display();
  EXPECT_NE(token.error().display().find("timed out after 300 ms"), std::string::npos) << token.error().display();
  EXPECT_LT(took, 5s);
}

// Loading a symbol map needs a login, and one scripted list feeds both maps. For a repeated symb
// the first txsy is kept. A type 1 row with empty txsy is keyed by its symb with "FI" removed
// (FITX gives TX), while a type 2 row is keyed by its empty txsy.
TEST_F(SessionTest, SymbolMapsKeepTheFirstValueOfEachKey) {
  EXPECT_EQ(load_future_symbol_map(*client_).error().display(), "Not Login Error");
  client_->logged_in->store(true);
  auto rows = [](Json list) { return Json{{"NFOMACOMS", {{"NFOMACOMS", std::move(list)}}}}; };
  script("GetNFOMacomExt",
         rows(Json::array({{{"txsy", "TXF"}, {"symb", "TXFA5"}, {"type", 2}},
                           {{"txsy", ""}, {"symb", "FITX"}, {"type", 1}},
                           {{"txsy", ""}, {"symb", "Z"}, {"type", 1}},
                           {{"txsy", ""}, {"symb", "OTHER"}, {"type", 2}},
                           {{"txsy", "DUP"}, {"symb", "TXFA5"}, {"type", nullptr}},
                           {{"txsy", "TXO"}, {"symb", "TXO1"}, {"type", 3}, {"orsy", ""}},
                           {{"txsy", "TXO"}, {"symb", "TXO2"}, {"type", 3}, {"sptp", 100}, {"orsy", "x"}}})));
  ASSERT_TRUE(load_future_symbol_map(*client_).ok());
  ASSERT_TRUE(load_option_symbol_map(*client_).ok());
  const SymbolMaps& maps = *client_->symbol_maps;
  EXPECT_EQ(maps.future_txsy_by_symb.map.at("TXFA5"), "TXF");  // first value kept
  EXPECT_EQ(maps.future_symb_by_txsy.map.at("TX"), "FITX");    // "FI" dropped for type 1
  EXPECT_EQ(maps.future_symb_by_txsy.map.at("Z"), "Z");
  EXPECT_EQ(maps.future_symb_by_txsy.map.at(""), "OTHER");
  // A missing sptp gives 10. sptp also enters its own map, but only when orsy is empty.
  EXPECT_EQ(maps.option_meta_by_symb.map.at("TXO1"), (OptionMeta{"TXO", 10}));
  EXPECT_EQ(maps.option_meta_by_symb.map.at("TXO2"), (OptionMeta{"TXO", 100}));
  EXPECT_EQ(maps.option_sptp_by_symb.map.count("TXO2"), 0u);  // "orsy" not empty
  EXPECT_EQ(maps.option_sptp_by_symb.map.at("TXO1"), 10);

  // A bad row fails the load and leaves the maps as they were.
  script("GetNFOMacomExt", rows(Json::array({{{"txsy", "NEW"}, {"symb", "NEW1"}, {"type", "1"}}})));
  // A row whose type is text fails the whole load, and no row of that reply reaches the maps.
  auto failed = load_future_symbol_map(*client_);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().display(), "invalid type: string \"1\", expected f64");
  EXPECT_EQ(maps.future_txsy_by_symb.map.count("NEW1"), 0u);
  // A reply without the NFOMACOMS list gives the no-data error.
  script("GetNFOMacomExt", Json{{"other", 1}});
  EXPECT_EQ(load_option_symbol_map(*client_).error().display(), "查無資料");
  const auto sent = requests();
  // The last request, the option map load, goes to the TAOBOConMgmt interface.
  EXPECT_EQ(sent.back().first["_intf"], "TAOBOConMgmt");
  EXPECT_EQ(write_json(sent.back().second), R"({"_json":1,"lino":"2","mark":"TAIMEX"})");
}

// handle_session_event decides what reaches the caller from the disconnect cause it keeps. A
// LogoutAttempt turns the next Disconnected into ManualDisconnect, and a LoginFailed is held and
// forwarded only at the disconnection. A LoggedIn clears a pending logout, and ManualDisconnect
// and Error posted directly are not forwarded.
TEST(SessionEvents, ListenerReportsDisconnectionsByTheirCause) {
  using K = SdkEvent::Kind;
  const struct {
    std::vector<K> posted;
    std::vector<K> forwarded;
  } cases[] = {
      {{K::LogoutAttempt, K::Disconnected}, {K::ManualDisconnect}},
      {{K::LoginFailed, K::Disconnected}, {K::LoginFailed}},
      {{K::LoginFailed}, {}},
      {{K::LogoutAttempt, K::LoggedIn, K::Disconnected}, {K::LoggedIn, K::Disconnected}},
      {{K::ManualDisconnect, K::Error, K::Connected, K::PongMissed}, {K::Connected, K::PongMissed}},
  };
  for (const auto& c : cases) {
    DisconnectCause cause = DisconnectCause::None;
    std::atomic<bool> logged_in{true};
    SessionAupt aupt;
    std::vector<K> forwarded;
    for (K k : c.posted)
      if (auto f = handle_session_event(SdkEvent::of(k), cause, logged_in, aupt)) forwarded.push_back(f->kind);
    EXPECT_EQ(forwarded, c.forwarded);
  }
}

// An API key change is forwarded when the notice names the session's key or no key, and a
// forwarded change clears the login flag. A notice for another key is dropped, as is any keyed
// notice to a session without a key.
TEST(SessionEvents, ApiKeyChangesConcernOnlyTheSessionsOwnKey) {
  const struct {
    std::optional<std::string> session;
    std::optional<std::string> notice;
    bool forwarded;
  } cases[] = {
      {std::string("k1"), std::string("k1"), true},
      {std::string("k1"), std::nullopt, true},
      {std::string("k1"), std::string("k2"), false},
      {std::nullopt, std::string("k2"), false},
  };
  for (const auto& c : cases) {
    DisconnectCause cause = DisconnectCause::None;
    std::atomic<bool> logged_in{true};
    SessionAupt aupt;
    aupt.value = c.session;
    auto f = handle_session_event(SdkEvent::api_key_changed(c.notice, ApiKeyChangeKind::Revoked), cause,
                                  logged_in, aupt);
    EXPECT_EQ(f.has_value(), c.forwarded);
    EXPECT_EQ(logged_in.load(), !c.forwarded);
  }
}

}  // namespace
}  // namespace zelan
