// Object identifiers as lists of unsigned 64-bit arcs, compared as whole
// lists, and the identifiers the PKCS#12 reader knows (never destroyed, as
// every static of the library: base/no_destructor.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/no_destructor.h"

namespace zelan::p12 {

using Oid = std::vector<std::uint64_t>;

// Dotted text, e.g. "2.5.4.3".
std::string oid_text(const Oid& oid);

namespace oids {
// Content types.
inline const NoDestructor<Oid> kData{Oid{1, 2, 840, 113549, 1, 7, 1}};
inline const NoDestructor<Oid> kEncryptedData{Oid{1, 2, 840, 113549, 1, 7, 6}};
// Bag types.
inline const NoDestructor<Oid> kShroudedKeyBag{Oid{1, 2, 840, 113549, 1, 12, 10, 1, 2}};
inline const NoDestructor<Oid> kCertBag{Oid{1, 2, 840, 113549, 1, 12, 10, 1, 3}};
// Certificate types.
inline const NoDestructor<Oid> kX509Certificate{Oid{1, 2, 840, 113549, 1, 9, 22, 1}};
inline const NoDestructor<Oid> kSdsiCertificate{Oid{1, 2, 840, 113549, 1, 9, 22, 2}};
// Attribute types.
inline const NoDestructor<Oid> kFriendlyName{Oid{1, 2, 840, 113549, 1, 9, 20}};
inline const NoDestructor<Oid> kLocalKeyId{Oid{1, 2, 840, 113549, 1, 9, 21}};
// Algorithms.
inline const NoDestructor<Oid> kSha1{Oid{1, 3, 14, 3, 2, 26}};
inline const NoDestructor<Oid> kHmacWithSha256{Oid{1, 2, 840, 113549, 2, 9}};
inline const NoDestructor<Oid> kPbeWithSha40BitRc2Cbc{Oid{1, 2, 840, 113549, 1, 12, 1, 6}};
inline const NoDestructor<Oid> kPbeWithSha3KeyTripleDesCbc{Oid{1, 2, 840, 113549, 1, 12, 1, 3}};
inline const NoDestructor<Oid> kPbes2{Oid{1, 2, 840, 113549, 1, 5, 13}};
inline const NoDestructor<Oid> kPbkdf2{Oid{1, 2, 840, 113549, 1, 5, 12}};
inline const NoDestructor<Oid> kAes128Cbc{Oid{2, 16, 840, 1, 101, 3, 4, 1, 2}};
inline const NoDestructor<Oid> kAes192Cbc{Oid{2, 16, 840, 1, 101, 3, 4, 1, 22}};
inline const NoDestructor<Oid> kAes256Cbc{Oid{2, 16, 840, 1, 101, 3, 4, 1, 42}};
}  // namespace oids

}  // namespace zelan::p12
