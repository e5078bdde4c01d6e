/*
 * Walks the body's members in iteration order, joining the keys and the values with commas. It
 * signs the values and writes the three fields only after every fallible step has passed.
 */
#include "cert/sign_request.h"

#include <exception>
#include <string>

#include "cert/signer.h"

namespace zelan {

Status sign_request(const SharedCertificate& certificate, Json& body) {
  // Without a certificate the body goes out unsigned and the call succeeds.
  if (!certificate) return ok_status();
  // Hold our own reference for the whole hook.
  const SharedCertificate cert = certificate;
  return sign_request(*cert, body);
}

Status sign_request(const SigningCertificate& cert, Json& body) {
  if (!body.is_object()) return Error::message("request body is not a JSON object");

  std::string keys;
  std::string values;
  try {
    bool first = true;
    for (const auto& [key, value] : body.items()) {
      if (!first) {
        keys.push_back(',');
        values.push_back(',');
      }
      first = false;
      keys += key;
      // For {"a":"x","b":5}, keys become "a,b" and values "x,5". Texts go in unquoted and anything
      // else as JSON.
      values += value.is_string() ? value.get_ref<const std::string&>() : write_json(value);
    }
  } catch (const std::exception& e) {
    return Error::message(std::string("request body cannot be signed: ") + e.what());
  }

  // Serial text and signature are both obtained before the body is touched, so any failure leaves
  // it unchanged.
  const Result<std::string>& serial = cert.serial_text();
  if (!serial.ok()) return serial.error();
  ZELAN_ASSIGN_OR_RETURN(std::string signature, sign_sha1_rsa_base64(cert, values));
  body["_sigs"] = serial.value();
  body["_sigf"] = std::move(keys);
  body["_sign"] = std::move(signature);
  return ok_status();
}

}  // namespace zelan
