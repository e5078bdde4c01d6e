// The text form of a certificate subject (an X.501 Name).
//
// RDNs from last to first joined with ","; the attributes of one RDN in
// encoded order joined with "+"; an attribute as NAME=value when its type
// has a registry name and its value is a readable string (UTF8String,
// PrintableString, TeletexString or IA5String), with the RFC 4514 escapes;
// otherwise as the dotted type, "=#" and the hex of the value's DER.
//
// Thread rules: pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zelan {

// `name_der`: the DER of a Name (SEQUENCE OF RelativeDistinguishedName).
// Nothing when it does not decode.
std::optional<std::string> subject_text(std::span<const std::uint8_t> name_der);

}  // namespace zelan
