#pragma once
// Signs update feeds as a release would, for the loopback feeds of tests.
#include <string>
#include <string_view>

namespace velmo {

// The base64 of the detached Ed25519 signature of `feed` by the private key in `privateKeyPem`,
// as the updater reads it at the feed's address + ".sig". Throws std::runtime_error when the key
// cannot be read or cannot sign.
[[nodiscard]] std::string updateFeedSignature(std::string_view privateKeyPem, std::string_view feed);

}  // namespace velmo
