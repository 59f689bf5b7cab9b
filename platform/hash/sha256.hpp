#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of the bytes, through OpenSSL. Throws std::runtime_error only when OpenSSL
// itself fails (it cannot allocate its context).
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);

// Two lower-case hexadecimal digits per byte, in order ("%02x" each), as digests are printed.
[[nodiscard]] std::string lowercaseHex(std::span<const std::uint8_t> bytes);

}  // namespace velmo
