#include "core/auth/pkce.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <utility>

#include "platform/encoding/base64.hpp"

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
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return unpaddedBase64URL(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace velmo
