/*
 * Compares digests, printed as hexadecimal, with published values, and checks that hashing in
 * pieces agrees with hashing at once.
 */
#include "platform/hash/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
TEST(Sha256, MatchesThePublishedDigests) {
    // FIPS 180-4's examples (NIST CSRC "SHA256.pdf"): one block, two blocks, and the empty message.
    const struct {
        const char* name;
        // A std::string, so the million-byte message can be built in place beside the literals.
        std::string message;
        const char* digest;
    } cases[] = {
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"a million a", std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowercaseHex(sha256(c.message)), c.digest);
    }
}

// The pieces join to the 56-byte message of the test above. They are cut at 20 bytes, inside a
// block, and the empty piece between them must change nothing.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    Sha256Hasher hasher;
    for (const char* piece : {"abcdbcdecdefdefgefgh", "", "fghighijhijkijkljklmklmnlmnomnopnopq"}) hasher.add(piece);
    EXPECT_EQ(lowercaseHex(hasher.finish()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace velmo
