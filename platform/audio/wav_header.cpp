/*
 * Builds the header field by field at the end of a byte string, whatever the machine's own byte
 * order.
 */
#include "platform/audio/wav_header.hpp"

namespace velmo {

void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    // 44,100 is 0xAC44, so four bytes come out as 44 AC 00 00.
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WavHeader::appendTo(std::string& bytes) const {
    const std::uint32_t blockAlign = 2u * channels;
    bytes += "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);  // integer PCM
    appendLittleEndian(bytes, channels, 2);
    appendLittleEndian(bytes, sampleRate, 4);
    appendLittleEndian(bytes, blockAlign * sampleRate, 4);  // bytes per second
    appendLittleEndian(bytes, blockAlign, 2);
    appendLittleEndian(bytes, 16, 2);  // bits per sample
    bytes += "data";
    appendLittleEndian(bytes, dataBytes, 4);
}

}  // namespace velmo
