/*
 * Compares headers with their expected bytes, once whole and once field by field at the largest
 * data size.
 */
#include "platform/audio/wav_header.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(WavHeader, WritesThePlainFortyFourBytes) {
    // The leading character shows that the header is appended and leaves earlier content alone.
    std::string bytes = "x";
    WavHeader{.channels = 2, .sampleRate = 44'100, .dataBytes = 8}.appendTo(bytes);
    // The length is given because the text contains zero bytes, which would otherwise end it
    // early. The byte rate 10 B1 02 00 is 176,400, or 44,100 × 4.
    const std::string expected("x"
                               "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0"
                               "\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0"
                               "data\x08\0\0\0",
                               45);
    EXPECT_EQ(bytes, expected);

    std::string mono;
    WavHeader{.channels = 1, .sampleRate = 48'000, .dataBytes = 0xFFFFFFDB}.appendTo(mono);
    ASSERT_EQ(mono.size(), 44u);
    EXPECT_EQ(mono.substr(4, 4), std::string("\xff\xff\xff\xff", 4));  // 36 + the largest data size
    EXPECT_EQ(mono.substr(22, 2), std::string("\x01\0", 2));
    EXPECT_EQ(mono.substr(28, 4), std::string("\x00\x77\x01\x00", 4));  // 96,000 bytes a second
    EXPECT_EQ(mono.substr(32, 2), std::string("\x02\0", 2));
}

}  // namespace
}  // namespace velmo
