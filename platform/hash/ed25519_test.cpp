/*
 * Runs published Ed25519 vectors through verifyEd25519 and then spoils one input at a time, so
 * that acceptance and refusal are both shown for each vector. The two helpers turn the hexadecimal
 * text of the table into the bytes and strings that the call takes.
 */
#include "platform/hash/ed25519.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

// Reads two digits per byte, so "af82" gives 0xaf and 0x82. Writing the bound as i + 1 keeps it
// right for an empty string, where size() - 1 would wrap around, and leaves out an unpaired last
// digit.
std::vector<std::uint8_t> bytesOfHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

std::string textOfHex(std::string_view hex) {
    const auto bytes = bytesOfHex(hex);
    // Built from a range, not from a C string, so zero bytes inside a message are kept.
    return {bytes.begin(), bytes.end()};
}

}  // namespace

TEST(Ed25519, RFC8032VectorsPassAndFailWithOneBitFlipped) {
    // RFC 8032 section 7.1: TEST 1, 2, 3 and TEST SHA(abc) (whose message is SHA-512 of "abc").
    const struct {
        const char* name;
        const char* publicKey;
        const char* message;
        const char* signature;
    } cases[] = {
        {"TEST 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
         "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"TEST 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
         "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"TEST 3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
         "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
        {"TEST SHA(abc)", "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
         "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b589"
         "09351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = bytesOfHex(c.publicKey);
        const std::string message = textOfHex(c.message);
        const auto signature = bytesOfHex(c.signature);
        EXPECT_TRUE(verifyEd25519(key, message, signature));

        // Each check spoils a copy and leaves the other two inputs intact, so a refusal can come
        // only from the one changed bit.
        auto flippedSignature = signature;
        flippedSignature[17] ^= 0x04;
        EXPECT_FALSE(verifyEd25519(key, message, flippedSignature));
        auto flippedKey = key;
        flippedKey[3] ^= 0x01;
        EXPECT_FALSE(verifyEd25519(flippedKey, message, signature));
        // TEST 1 signs the empty message, which has no bit to flip: a message of one byte stands in.
        std::string flippedMessage = message.empty() ? std::string(1, '\0') : message;
        // The xor works on int, hence the cast back to char. For the message 0x72 the first byte
        // becomes 0xf2.
        if (!message.empty()) flippedMessage[0] = static_cast<char>(flippedMessage[0] ^ 0x80);
        EXPECT_FALSE(verifyEd25519(key, flippedMessage, signature));

        // One byte short of 64 and of 32: these are refused by the length check before OpenSSL
        // sees them.
        EXPECT_FALSE(verifyEd25519(key, message, std::span(signature).first(63)));
        EXPECT_FALSE(verifyEd25519(std::span(key).first(31), message, signature));
    }
}

}  // namespace velmo
