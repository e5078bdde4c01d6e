// Request records of the logins and of the market-data token exchange. Each
// is sent on its own as the whole body (not inside a Command), every field
// always written. Credentials ("auin": a password or an API key) print as
// "***"; the connector's JSON text lines are masked by the logger.
//
// Thread rules: plain values.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "zelan/models/request_fields.h"

namespace zelan {

// "AthMFAAUTHN", first phase of the certificate and API-key logins.
// `password` is the password, or the API key of the API-key login.
struct AuthenticatePhase1 {
  std::int32_t domn = 0;
  std::int32_t mode = 0;
  std::int32_t auca = 0;
  std::string personal_id;
  std::int32_t auno = 0;
  std::string password;
  std::string version;
  std::string clerk;
  std::int32_t is_json = 1;
};
constexpr auto describe(std::type_identity<AuthenticatePhase1>) {
  using R = AuthenticatePhase1;
  using namespace req;
  return record<R>("AuthenticatePhase1", field("domn", "domn", &R::domn),
                   field("mode", "mode", &R::mode), field("auca", "auca", &R::auca),
                   field("personal_id", "ptid", &R::personal_id), field("auno", "auno", &R::auno),
                   secret("password", "auin", &R::password), field("version", "_clid", &R::version),
                   field("clerk", "clerk", &R::clerk), field("is_json", "_json", &R::is_json));
}

// "AthMFAAUTHN", the certificate phase: the signed personal identifier.
struct AuthenticatePhase2 {
  std::int32_t domn = 0;
  std::int32_t mode = 0;
  std::int32_t auca = 0;
  std::string personal_id;
  std::int32_t auno = 0;
  std::string plaintext;
  std::string signature;
  std::string clerk;
  std::string serial;
  std::int32_t is_json = 1;
};
constexpr auto describe(std::type_identity<AuthenticatePhase2>) {
  using R = AuthenticatePhase2;
  using namespace req;
  return record<R>("AuthenticatePhase2", field("domn", "domn", &R::domn),
                   field("mode", "mode", &R::mode), field("auca", "auca", &R::auca),
                   field("personal_id", "ptid", &R::personal_id), field("auno", "auno", &R::auno),
                   field("plaintext", "auin", &R::plaintext),
                   field("signature", "auth", &R::signature), field("clerk", "clerk", &R::clerk),
                   field("serial", "ause", &R::serial), field("is_json", "_json", &R::is_json));
}

// "AthPWDAUTHN", the DMA login (clerk "32801").
struct DmaLoginRequest {
  std::string personal_id;
  std::string password;
  std::int32_t auno = 0;
  std::string clerk;
  std::string version;
  std::int32_t is_json = 1;
};
constexpr auto describe(std::type_identity<DmaLoginRequest>) {
  using R = DmaLoginRequest;
  using namespace req;
  return record<R>("DmaLoginRequest", field("personal_id", "ptid", &R::personal_id),
                   secret("password", "auin", &R::password), field("auno", "auno", &R::auno),
                   field("clerk", "clerk", &R::clerk), field("version", "_clid", &R::version),
                   field("is_json", "_json", &R::is_json));
}

// "AthAPIAUTHN", the API-key DMA login (clerk "32801").
struct ApiKeyDmaLoginRequest {
  std::string personal_id;
  std::string api_key;
  std::int32_t auno = 0;
  std::int32_t domn = 0;
  std::int32_t mode = 0;
  std::string clerk;
  std::string version;
  std::int32_t is_json = 1;
};
constexpr auto describe(std::type_identity<ApiKeyDmaLoginRequest>) {
  using R = ApiKeyDmaLoginRequest;
  using namespace req;
  return record<R>("ApiKeyDmaLoginRequest", field("personal_id", "ptid", &R::personal_id),
                   secret("api_key", "auin", &R::api_key), field("auno", "auno", &R::auno),
                   field("domn", "domn", &R::domn), field("mode", "mode", &R::mode),
                   field("clerk", "clerk", &R::clerk), field("version", "_clid", &R::version),
                   field("is_json", "_json", &R::is_json));
}

// The market-data token exchange ("Ath3rdAUTHN").
struct AuthEncrypt {
  std::string code;
  std::int32_t is_json = 1;
};
constexpr auto describe(std::type_identity<AuthEncrypt>) {
  using R = AuthEncrypt;
  using namespace req;
  return record<R>("AuthEncrypt", field("code", "auau", &R::code),
                   field("is_json", "_json", &R::is_json));
}

}  // namespace zelan
