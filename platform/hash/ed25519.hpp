#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace velmo {

// Whether `signature` is a valid Ed25519 signature (RFC 8032, the pure form) of `message` under
// `publicKey`, through OpenSSL. A key that is not 32 bytes or a signature that is not 64 is
// simply invalid. Never throws.
[[nodiscard]] bool verifyEd25519(std::span<const std::uint8_t> publicKey, std::string_view message,
                                 std::span<const std::uint8_t> signature) noexcept;

inline constexpr std::size_t kEd25519PublicKeySize = 32;
inline constexpr std::size_t kEd25519SignatureSize = 64;

}  // namespace velmo
