// Owning handles for OpenSSL objects: each frees its object with the matching
// OpenSSL function when it goes out of scope.
//
// Thread rules: a handle is owned by one thread at a time; the objects that
// OpenSSL documents as shareable (EVP_PKEY, X509) may be read concurrently.
#pragma once

#include <memory>

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/x509.h>

namespace zelan::ossl {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const noexcept { Free(p); }
};

template <class T, void (*Free)(T*)>
using Ptr = std::unique_ptr<T, Deleter<T, Free>>;

using CipherCtx = Ptr<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using MdCtx = Ptr<EVP_MD_CTX, EVP_MD_CTX_free>;
using Kdf = Ptr<EVP_KDF, EVP_KDF_free>;
using KdfCtx = Ptr<EVP_KDF_CTX, EVP_KDF_CTX_free>;
using PKey = Ptr<EVP_PKEY, EVP_PKEY_free>;
using PKeyCtx = Ptr<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using X509Cert = Ptr<X509, X509_free>;
using Pkcs8Info = Ptr<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>;

}  // namespace zelan::ossl
