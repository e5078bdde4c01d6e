// Login and token request records: exact bodies (every key always written)
// and printed forms that never show a credential.
#include <gtest/gtest.h>

#include "base/json.h"
#include "zelan/models/request_login.h"

namespace zelan {
namespace {

using req::printed_form;
using req::request_body;

TEST(RequestLogin, PhaseOneBodyAndMaskedPrintedForm) {
  // Every key is written even when zero; the password goes out as auin, the version as _clid and
  // the personal id as ptid, with the embedded quote escaped.
  AuthenticatePhase1 p1{0, 0, 300, "A123456789", 0, "s3cr\"et", "Tovik_Js_API,app", "32800", 1};
  EXPECT_EQ(write_json(request_body(p1)),
            R"({"_clid":"Tovik_Js_API,app","_json":1,"auca":300,"auin":"s3cr\"et","auno":0,)"
            R"("clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"})");
  // The printed form shows the password as "***"; the search below checks that no fragment of the
  // secret appears anywhere in the text.
  const std::string printed = printed_form(p1);
  EXPECT_EQ(printed,
            "AuthenticatePhase1 { domn: 0, mode: 0, auca: 300, personal_id: \"A123456789\", "
            "auno: 0, password: \"***\", version: \"Tovik_Js_API,app\", clerk: \"32800\", "
            "is_json: 1 }");
  EXPECT_EQ(printed.find("s3cr"), std::string::npos);
}

TEST(RequestLogin, PhaseTwoBody) {
  // Phase two writes no _clid; plaintext goes out as auin, signature as auth and serial as ause,
  // and none of them is masked when printed.
  AuthenticatePhase2 p2{0, 0, 100, "A123456789", 0, "A123456789", "c2ln", "32800", "12345", 1};
  EXPECT_EQ(write_json(request_body(p2)),
            R"({"_json":1,"auca":100,"auin":"A123456789","auno":0,"ause":"12345","auth":"c2ln",)"
            R"("clerk":"32800","domn":0,"mode":0,"ptid":"A123456789"})");
  EXPECT_EQ(printed_form(p2),
            "AuthenticatePhase2 { domn: 0, mode: 0, auca: 100, personal_id: \"A123456789\", "
            "auno: 0, plaintext: \"A123456789\", signature: \"c2ln\", clerk: \"32800\", "
            "serial: \"12345\", is_json: 1 }");
}

TEST(RequestLogin, DmaLoginsMaskTheirCredential) {
  // Unlike the phase records, this body carries no domn or mode keys.
  DmaLoginRequest dma{"A123456789", "pw", 0, "32801", "Tovik_Js_API,app", 1};
  EXPECT_EQ(write_json(request_body(dma)),
            R"({"_clid":"Tovik_Js_API,app","_json":1,"auin":"pw","auno":0,"clerk":"32801","ptid":"A123456789"})");
  EXPECT_EQ(printed_form(dma),
            "DmaLoginRequest { personal_id: \"A123456789\", password: \"***\", auno: 0, clerk: "
            "\"32801\", version: \"Tovik_Js_API,app\", is_json: 1 }");

  ApiKeyDmaLoginRequest api{"A123456789", "key-1", 0, 0, 0, "32801", "Tovik_Js_API,app", 1};
  EXPECT_EQ(write_json(request_body(api)),
            R"({"_clid":"Tovik_Js_API,app","_json":1,"auin":"key-1","auno":0,"clerk":"32801",)"
            R"("domn":0,"mode":0,"ptid":"A123456789"})");
  // Only the key's absence from the printed text is checked, not the text's exact layout.
  EXPECT_EQ(printed_form(api).find("key-1"), std::string::npos);
}

TEST(RequestLogin, TokenExchangeBody) {
  // The code is sent under auau.
  AuthEncrypt enc{"TOVIK", 1};
  EXPECT_EQ(write_json(request_body(enc)), R"({"_json":1,"auau":"TOVIK"})");
  EXPECT_EQ(printed_form(enc), "AuthEncrypt { code: \"TOVIK\", is_json: 1 }");
}

}  // namespace
}  // namespace zelan
