#include "core/auth/pkce.hpp"

#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

#include "platform/encoding/base64.hpp"
#include "platform/hash/sha256.hpp"

namespace velmo {
namespace {

std::string unpaddedBase64URL(std::string_view bytes) {
    return Base64::encode(bytes, Base64::Alphabet::url, Base64::Filling::unpadded);
}

}  // namespace

std::string PKCE::randomText() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("the system's random source failed");
    return unpaddedBase64URL(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

PKCE::PKCE() : verifier(randomText()) {}

PKCE::PKCE(std::string verifier) : verifier(std::move(verifier)) {}

std::string PKCE::challenge() const {
    const auto digest = sha256(verifier);
    return unpaddedBase64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace velmo
