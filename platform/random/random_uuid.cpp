/*
 * Draws 16 random bytes, from OpenSSL or else the system's random device, sets the UUID version
 * and variant bits and writes them as hex.
 */
#include "platform/random/random_uuid.hpp"

#include <openssl/rand.h>

#include <random>

namespace velmo {

std::string randomUUID() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Boundaries need to be unlikely to occur in the text, not secret.
        std::random_device device;
        for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    // Version 4 fills the high half of byte 6, binary 10 the top two bits of byte 8: 0xFF becomes
    // 0x4F and 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Hyphens before these bytes group the digits 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::string randomUpperCaseUUID() {
    std::string text = randomUUID();
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace velmo
