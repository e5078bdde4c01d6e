#include "cert/load_certificate.h"

#include <ctime>
#include <optional>
#include <vector>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "cert/cert_file.h"
#include "cert/subject_text.h"
#include "lib/kdf.h"
#include "lib/pbe.h"
#include "lib/pfx.h"

namespace zelan {

namespace {

CertError cert_error(CertError::Kind kind) { return CertError{kind, {}}; }

// Drops what OpenSSL queued on this thread while decoding untrusted input,
// so that no later caller mistakes it for its own error.
struct ErrorQueueGuard {
  ~ErrorQueueGuard() { ERR_clear_error(); }
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<UtcDateTime> to_utc(const ASN1_TIME* t) {
  std::tm tm{};
  if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return std::nullopt;
  const std::int64_t days = days_from_civil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                            static_cast<unsigned>(tm.tm_mday));
  return UtcDateTime{days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, 0};
}

// Decodes the first decrypted key: a PKCS#8 PrivateKeyInfo of algorithm
// rsaEncryption (NULL or absent parameters) holding a PKCS#1 key.
ossl::PKey decode_rsa_key(p12::ByteView der) {
  const unsigned char* p = der.data();
  ossl::Pkcs8Info p8(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size())));
  if (!p8 || p != der.data() + der.size()) return nullptr;
  const ASN1_OBJECT* algorithm = nullptr;
  const X509_ALGOR* alg = nullptr;
  if (PKCS8_pkey_get0(&algorithm, nullptr, nullptr, &alg, p8.get()) != 1 ||
      OBJ_obj2nid(algorithm) != NID_rsaEncryption) {
    return nullptr;
  }
  int param_type = V_ASN1_UNDEF;
  X509_ALGOR_get0(nullptr, &param_type, nullptr, alg);
  if (param_type != V_ASN1_NULL && param_type != V_ASN1_UNDEF) return nullptr;
  ossl::PKey key(EVP_PKCS82PKEY(p8.get()));
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return nullptr;
  return key;
}

// DER of an OpenSSL object through its i2d function.
template <class T>
std::optional<p12::Bytes> to_der(const T* obj, int (*i2d)(const T*, unsigned char**)) {
  const int len = i2d(obj, nullptr);
  if (len <= 0) return std::nullopt;
  p12::Bytes out(static_cast<std::size_t>(len));
  unsigned char* p = out.data();
  if (i2d(obj, &p) != len) return std::nullopt;
  return out;
}

struct DecodedCertificate {
  ossl::X509Cert x509;
  std::vector<std::uint8_t> serial;
  std::string subject;
  UtcDateTime not_after;
};

// A certificate that does not decode (by OpenSSL or by the subject and
// serial readers) gives nothing.
std::optional<DecodedCertificate> decode_certificate(const p12::Bytes& der) {
  const unsigned char* p = der.data();
  ossl::X509Cert x509(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!x509 || p != der.data() + der.size()) return std::nullopt;

  auto name = to_der<X509_NAME>(X509_get_subject_name(x509.get()), i2d_X509_NAME);
  if (!name) return std::nullopt;
  auto subject = subject_text(*name);
  if (!subject) return std::nullopt;

  auto serial_der = to_der<ASN1_INTEGER>(X509_get0_serialNumber(x509.get()), i2d_ASN1_INTEGER);
  if (!serial_der) return std::nullopt;
  p12::BerReader reader(*serial_der);
  auto serial = reader.next();
  if (!serial.ok()) return std::nullopt;
  std::vector<std::uint8_t> serial_octets(serial.value().content.begin(), serial.value().content.end());

  auto not_after = to_utc(X509_get0_notAfter(x509.get()));
  if (!not_after) return std::nullopt;
  return DecodedCertificate{std::move(x509), std::move(serial_octets), std::move(*subject), *not_after};
}

}  // namespace

Result<SharedCertificate> load_certificate_from_bytes(p12::ByteView file, std::string_view password,
                                                      std::string_view personal_id) {
  ErrorQueueGuard clear_errors;
  auto pfx = p12::parse_pfx(file);
  if (!pfx.ok()) return cert_error(CertError::Kind::CertFileReadError);

  // Contents are decrypted in file order only until the key and the
  // certificate are found; all the derivations of one file share one budget.
  const p12::SecretBytes bmp = p12::password_to_bmp_string(password);
  p12::KdfBudget budget;
  // Keys: the first shrouded key that decrypts; the others are not needed.
  std::optional<p12::SecretBytes> key_der;
  ossl::PKey key;
  bool key_not_rsa = false;
  // Certificates: the first X.509 one that decodes and whose subject text
  // contains the identifier.
  std::optional<DecodedCertificate> cert;
  auto visited = p12::visit_safe_bags(pfx.value(), bmp, budget, [&](std::vector<p12::SafeBag>& bags) {
    for (const p12::SafeBag& bag : bags) {
      if (const auto* shrouded = std::get_if<p12::EncryptedPrivateKeyInfo>(&bag.content); shrouded && !key_der) {
        key_der = p12::pbe_decrypt(shrouded->algorithm, shrouded->encrypted_data, bmp, &budget);
        if (key_der) {
          key = decode_rsa_key(*key_der);
          key_not_rsa = !key;
        }
      }
      const auto* cert_bag = std::get_if<p12::CertBag>(&bag.content);
      const auto* x509 = cert_bag ? std::get_if<p12::CertX509>(cert_bag) : nullptr;
      if (x509 != nullptr && !cert) {
        auto decoded = decode_certificate(x509->der);
        if (decoded && decoded->subject.find(personal_id) != std::string::npos) cert = std::move(decoded);
      }
    }
    return key_not_rsa || (key_der && cert);
  });
  if (!visited.ok()) return cert_error(CertError::Kind::KeyError);
  if (!key_der) return cert_error(CertError::Kind::PasswordError);
  if (!key) return cert_error(CertError::Kind::PrivateKeyGenerateError);
  if (!cert) return cert_error(CertError::Kind::SubjectNotMatchError);
  return SharedCertificate(std::make_shared<const SigningCertificate>(
      std::move(key), std::move(cert->x509), std::move(cert->serial), std::move(cert->subject),
      cert->not_after));
}

Result<SharedCertificate> load_certificate(std::string path, std::string password,
                                           std::string personal_id) {
  auto file = read_cert_file(path);
  if (!file.ok()) {
    p12::wipe(password);
    return std::move(file).error();
  }
  auto result = load_certificate_from_bytes(file.value(), password, personal_id);
  p12::wipe(password);
  return result;
}

}  // namespace zelan
