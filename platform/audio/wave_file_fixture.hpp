#pragma once
// WAV files written byte by byte for the audio tests: 16-bit PCM, interleaved channels, a sine
// tone or silence, so a test states only the rate, the channels and the length it is about.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmo::test {

inline void appendLittleEndian(std::string& bytes, std::uint32_t value, int size) {
    for (int index = 0; index < size; ++index) bytes.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

// RIFF WAVE, format 1 (PCM), 16 bits a sample; `samples` interleaved.
inline void writeWaveFile(const std::filesystem::path& path, unsigned sampleRate, unsigned channels,
                          const std::vector<std::int16_t>& samples) {
    std::string bytes = "RIFF";
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    appendLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    appendLittleEndian(bytes, 16, 4);
    appendLittleEndian(bytes, 1, 2);
    appendLittleEndian(bytes, channels, 2);
    appendLittleEndian(bytes, sampleRate, 4);
    appendLittleEndian(bytes, sampleRate * channels * 2, 4);
    appendLittleEndian(bytes, channels * 2, 2);
    appendLittleEndian(bytes, 16, 2);
    bytes += "data";
    appendLittleEndian(bytes, dataSize, 4);
    for (const auto sample : samples) appendLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A tone of `frequency` Hz at half scale in every channel, `frames` frames long.
inline void writeToneFile(const std::filesystem::path& path, unsigned sampleRate, unsigned channels,
                          std::size_t frames, double frequency = 440) {
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(2 * M_PI * frequency * static_cast<double>(frame) / sampleRate);
        for (unsigned channel = 0; channel < channels; ++channel) {
            samples.push_back(static_cast<std::int16_t>(std::lround(value * 32767)));
        }
    }
    writeWaveFile(path, sampleRate, channels, samples);
}

}  // namespace velmo::test
