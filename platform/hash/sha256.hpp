#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4) of the bytes, through OpenSSL. Throws std::runtime_error only when OpenSSL
// itself fails (it cannot allocate its context).
[[nodiscard]] Sha256Digest sha256(std::string_view bytes);

// SHA-256 of bytes that arrive in pieces (a download), without holding them.
class Sha256Hasher {
public:
    Sha256Hasher();
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    void add(std::string_view bytes);
    // The digest of everything added; the hasher is spent after it.
    [[nodiscard]] Sha256Digest finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// Two lower-case hexadecimal digits per byte, in order ("%02x" each), as digests are printed.
[[nodiscard]] std::string lowercaseHex(std::span<const std::uint8_t> bytes);

}  // namespace velmo
