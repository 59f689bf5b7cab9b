/*
 * Runs generated tones through the resampler and checks lengths, formats and the cached converter
 * rather than the sound itself. Frame counts are compared with the input's duration at 16 kHz,
 * with a small tolerance for rounding. The cached format shows from outside when a converter is
 * made, replaced or dropped.
 */
#include "platform/audio/resampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace velmo {
namespace {

// The same sine goes into each channel, so averaging them leaves the signal as it was. Every call
// starts again at phase 0.
std::shared_ptr<const PcmBuffer> tone(double rate, std::size_t channels, std::size_t frames) {
    std::vector<std::vector<float>> samples(channels, std::vector<float>(frames));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * static_cast<double>(frame) / rate));
        for (auto& channel : samples) channel[frame] = value;
    }
    return std::make_shared<const PcmBuffer>(std::move(samples), rate);
}

TEST(Resampler, BringsEachFormatToSixteenKilohertzMonoWithinAFrame) {
    const struct {
        const char* name;
        double rate;
        std::size_t channels;
    } cases[] = {{"44.1 kHz stereo", 44100, 2}, {"48 kHz mono", 48000, 1}, {"22.05 kHz mono", 22050, 1},
                 {"8 kHz mono", 8000, 1}, {"16 kHz stereo", 16000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Resampler resampler;
        // A tenth of a second, which is 1,600 frames at the target rate: 4,410 frames at 44.1 kHz
        // or 800 at 8 kHz. The 16 kHz stereo case only mixes channels and uses no rate converter.
        const auto frames = static_cast<std::size_t>(c.rate / 10);
        const auto converted = resampler.convert(tone(c.rate, c.channels, frames));
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(converted->sampleRate(), 16000);
        EXPECT_EQ(converted->channelCount(), 1u);
        EXPECT_LE(std::abs(static_cast<double>(converted->frameCount()) - static_cast<double>(frames) * 16000 / c.rate),
                  1.0);
    }
}

TEST(Resampler, AStreamOfChunksConvertsAsOneSignalWithItsTail) {
    Resampler resampler;
    std::size_t made = 0;
    // With the half chunk after the loop, 23 × 4,410 + 2,205 = 103,635 frames go in, 2.35 seconds,
    // so 37,600 should come out. Rounding per chunk must not add up over the stream.
    for (int chunk = 0; chunk < 23; ++chunk) {
        if (auto converted = resampler.convert(tone(44100, 2, 4410))) made += converted->frameCount();
    }
    if (auto converted = resampler.convert(tone(44100, 2, 2205))) made += converted->frameCount();
    if (auto tail = resampler.drain()) made += tail->frameCount();
    EXPECT_NEAR(static_cast<double>(made), (23 * 4410 + 2205) * 16000.0 / 44100, 2.0);
    // Draining drops the converter, so the next stream starts with a fresh filter.
    EXPECT_FALSE(resampler.cachedFormat());
}

TEST(Resampler, PassesTheTargetFormatOnUncopied) {
    Resampler resampler;
    const auto buffer = tone(16000, 1, 1600);
    const auto converted = resampler.convert(buffer);
    // Comparing shared pointers compares addresses, so an equal copy would fail here.
    EXPECT_EQ(converted, buffer);
    EXPECT_EQ(converted->channel(0).data(), buffer->channel(0).data());
    EXPECT_FALSE(resampler.cachedFormat());
}

TEST(Resampler, ANewFormatReplacesTheCachedConverter) {
    Resampler resampler;
    ASSERT_NE(resampler.convert(tone(44100, 2, 4410)), nullptr);
    EXPECT_EQ(resampler.cachedFormat(), (Resampler::Format{44100, 2}));
    ASSERT_NE(resampler.convert(tone(48000, 1, 4800)), nullptr);
    EXPECT_EQ(resampler.cachedFormat(), (Resampler::Format{48000, 1}));
    // Only one converter is kept, so returning to the first format builds it anew.
    ASSERT_NE(resampler.convert(tone(44100, 2, 4410)), nullptr);
    EXPECT_EQ(resampler.cachedFormat(), (Resampler::Format{44100, 2}));
}

TEST(Resampler, FeedsNothingForAnEmptyChunkAndRefusesAudioWithoutARate) {
    Resampler resampler;
    EXPECT_EQ(resampler.convert(nullptr), nullptr);
    // This buffer has no rate either, but having no frames is checked first, so the answer is null
    // and not an exception.
    EXPECT_EQ(resampler.convert(std::make_shared<const PcmBuffer>()), nullptr);
    EXPECT_EQ(resampler.convert(tone(44100, 2, 0)), nullptr);
    EXPECT_FALSE(resampler.cachedFormat());
    EXPECT_THROW((void)resampler.convert(tone(0, 1, 100)), ResamplerError);
    EXPECT_FALSE(resampler.cachedFormat());
}

}  // namespace
}  // namespace velmo
