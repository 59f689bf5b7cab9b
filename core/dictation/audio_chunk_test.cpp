#include "core/dictation/audio_chunk.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace velmo {
namespace {

std::vector<float> constantSamples(float amplitude, std::size_t frames = 1600) {
    return std::vector<float>(frames, amplitude);
}

// An amplitude of the given decibels below full scale: a constant signal's RMS is its amplitude.
float decibels(float dBFS) { return std::pow(10.0F, dBFS / 20); }

TEST(AudioChunk, MetersTheFirstChannelInDecibels) {
    const struct {
        const char* name;
        std::vector<std::vector<float>> channels;
        float level;
    } cases[] = {
        {"no frames", {{}}, 0},
        {"no channel", {}, 0},
        {"silence", {constantSamples(0)}, 0},
        {"full scale", {constantSamples(1)}, 1},
        {"full scale, alternating sign", {{1, -1, 1, -1}}, 1},
        {"-30 dBFS", {constantSamples(decibels(-30))}, 0.5F},
        {"-60 dBFS", {constantSamples(decibels(-60))}, 0},
        {"-80 dBFS", {constantSamples(decibels(-80))}, 0},
        {"-6 dBFS", {constantSamples(decibels(-6))}, 0.9F},
        {"stereo: the second channel is not heard", {constantSamples(decibels(-30)), constantSamples(1)}, 0.5F},
        {"stereo: a silent first channel", {constantSamples(0), constantSamples(1)}, 0},
        {"NaN samples", {constantSamples(std::numeric_limits<float>::quiet_NaN())}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PcmBuffer buffer(c.channels, 16000);
        EXPECT_NEAR(AudioChunk::levelOf(buffer), c.level, 1e-5);
        EXPECT_NEAR(AudioChunk(std::make_shared<PcmBuffer>(buffer)).level(), c.level, 1e-5);
    }
    EXPECT_NEAR(AudioChunk::levelOfRms(decibels(-30)), 0.5F, 1e-5);
    EXPECT_EQ(AudioChunk::levelOfRms(0), 0);
    EXPECT_EQ(AudioChunk::levelOfRms(-1), 0);
    EXPECT_EQ(AudioChunk::levelOfRms(4), 1);
}

TEST(AudioChunk, TakesItsDurationFromTheBufferAndHoldsItUncopied) {
    const auto buffer =
        std::make_shared<PcmBuffer>(std::vector<std::vector<float>>{constantSamples(0.5F, 1600)}, 16000);
    const AudioChunk chunk(buffer);
    EXPECT_DOUBLE_EQ(chunk.duration(), 0.1);
    EXPECT_EQ(chunk.buffer().get(), buffer.get());
    const AudioChunk passedOn = chunk;
    EXPECT_EQ(passedOn.buffer().get(), buffer.get());

    const auto noRate = std::make_shared<PcmBuffer>(std::vector<std::vector<float>>{constantSamples(0.5F)}, 0);
    EXPECT_EQ(AudioChunk(noRate).duration(), 0);
    EXPECT_EQ(AudioChunk(nullptr).duration(), 0);
    EXPECT_EQ(AudioChunk(nullptr).level(), 0);
}

TEST(AudioChunk, ClampsTheGivenLevel) {
    const struct {
        float given, kept;
    } cases[] = {{-0.5F, 0}, {0, 0}, {0.55F, 0.55F}, {1, 1}, {1.5F, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(AudioChunk(nullptr, 0.1, c.given).level(), c.kept) << c.given;
    EXPECT_EQ(AudioChunk(nullptr, -1, 0.5F).duration(), 0);
}

}  // namespace
}  // namespace velmo
