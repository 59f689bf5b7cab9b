#pragma once
#include <cstdint>
#include <string>

namespace velmo {

// The 44-byte header of a WAV file of 16-bit integer PCM in its plain form: a RIFF chunk holding
// one 16-byte "fmt " chunk and then the "data" chunk, every number little-endian. The caller
// keeps 36 + `dataBytes` and 2 × channels × `sampleRate` within 32 bits.
struct WavHeader {
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 0;  // frames per second
    std::uint32_t dataBytes = 0;   // the samples that follow, 2 bytes each

    void appendTo(std::string& bytes) const;

    bool operator==(const WavHeader&) const = default;
};

// Appends the low `size` bytes of the value, lowest first.
void appendLittleEndian(std::string& bytes, std::uint32_t value, int size);

}  // namespace velmo
