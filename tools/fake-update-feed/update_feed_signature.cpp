/*
 * Reads a PEM private key, signs the feed's bytes in one call and returns the signature as base64.
 * Each OpenSSL object is held by a unique_ptr with its own free function, so a throw at any step
 * releases what was made before it.
 */
#include "tools/fake-update-feed/update_feed_signature.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "platform/encoding/base64.hpp"

namespace velmo {

std::string updateFeedSignature(std::string_view privateKeyPem, std::string_view feed) {
    std::unique_ptr<BIO, decltype(&BIO_free)> memory(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        memory ? PEM_read_bio_PrivateKey(memory.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) throw std::runtime_error("the signing key is not a PEM private key");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. `length` goes in as the room available and comes back as
    // the bytes written, which the resize below keeps.
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    // Ed25519 signs the message itself, with no digest of its own (RFC 8032 section 5.1.6).
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(feed.data()), feed.size()) != 1) {
        throw std::runtime_error("the key could not sign the feed");
    }
    signature.resize(length);
    return Base64::encode(signature);
}

}  // namespace velmo
