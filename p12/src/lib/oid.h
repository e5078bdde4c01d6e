// Object identifiers as lists of unsigned 64-bit arcs, compared as whole
// lists, and the identifiers the PKCS#12 reader knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelan::p12 {

using Oid = std::vector<std::uint64_t>;

// Dotted text, e.g. "2.5.4.3".
std::string oid_text(const Oid& oid);

namespace oids {
// Content types.
inline const Oid kData{1, 2, 840, 113549, 1, 7, 1};
inline const Oid kEncryptedData{1, 2, 840, 113549, 1, 7, 6};
// Bag types.
inline const Oid kShroudedKeyBag{1, 2, 840, 113549, 1, 12, 10, 1, 2};
inline const Oid kCertBag{1, 2, 840, 113549, 1, 12, 10, 1, 3};
// Certificate types.
inline const Oid kX509Certificate{1, 2, 840, 113549, 1, 9, 22, 1};
inline const Oid kSdsiCertificate{1, 2, 840, 113549, 1, 9, 22, 2};
// Attribute types.
inline const Oid kFriendlyName{1, 2, 840, 113549, 1, 9, 20};
inline const Oid kLocalKeyId{1, 2, 840, 113549, 1, 9, 21};
// Algorithms.
inline const Oid kSha1{1, 3, 14, 3, 2, 26};
inline const Oid kHmacWithSha256{1, 2, 840, 113549, 2, 9};
inline const Oid kPbeWithSha40BitRc2Cbc{1, 2, 840, 113549, 1, 12, 1, 6};
inline const Oid kPbeWithSha3KeyTripleDesCbc{1, 2, 840, 113549, 1, 12, 1, 3};
inline const Oid kPbes2{1, 2, 840, 113549, 1, 5, 13};
inline const Oid kPbkdf2{1, 2, 840, 113549, 1, 5, 12};
inline const Oid kAes128Cbc{2, 16, 840, 1, 101, 3, 4, 1, 2};
inline const Oid kAes192Cbc{2, 16, 840, 1, 101, 3, 4, 1, 22};
inline const Oid kAes256Cbc{2, 16, 840, 1, 101, 3, 4, 1, 42};
}  // namespace oids

}  // namespace zelan::p12
