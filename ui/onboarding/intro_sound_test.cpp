#include "ui/onboarding/intro_sound.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/onboarding/intro_sound_error.hpp"

namespace velmo {
namespace {

constexpr Size kSoundStage{640, 560};
// Cheap renders where the exact rate does not matter.
constexpr double kSoundQuickRate = 8000;

const IntroSoundCues& filmCues() {
    static const IntroSoundCues cues = *IntroSoundCues::film(false, kSoundStage);
    return cues;
}

// The full mix at 44.1 kHz, as the session exports it; rendered once for the tests that read it.
const IntroSoundBuffer& filmSound() {
    static const IntroSoundBuffer sound = IntroSound::render(filmCues(), IntroSound::Layers::all, 44'100);
    return sound;
}

// Cues with nothing but what a test sets, over a short film: every event lies at its end.
IntroSoundCues quietCues(double duration) {
    return IntroSoundCues{.swellStart = duration, .impact = duration, .ticks = {}, .keys = {},
                          .handOver = duration, .duration = duration};
}

TEST(IntroSoundCues, FollowTheFullFilmOnly) {
    EXPECT_FALSE(IntroSoundCues::film(true, kSoundStage));
    const IntroSoundCues& cues = filmCues();
    EXPECT_DOUBLE_EQ(cues.impact, 1.0820248793735456);
    EXPECT_DOUBLE_EQ(cues.swellStart + 0.95, cues.impact);
    EXPECT_DOUBLE_EQ(cues.swellStart, 0.13202487937354568);
    EXPECT_EQ(cues.ticks, (std::vector<double>{2.725, 2.775, 2.825, 2.875, 2.925}));
    EXPECT_EQ(cues.keys, (std::vector<double>{5.5, 5.8, 6.1, 7.7, 9.45, 10.25}));
    EXPECT_DOUBLE_EQ(cues.handOver, 11.4);
    EXPECT_DOUBLE_EQ(cues.duration, 13.4);
    // The stage does not matter.
    EXPECT_EQ(IntroSoundCues::film(false, Size{100, 3000}), cues);
}

TEST(IntroSound, TheFullMixIsNormalisedAndFaded) {
    const IntroSoundBuffer& sound = filmSound();
    ASSERT_EQ(sound.left.size(), 590'940u);
    ASSERT_EQ(sound.right.size(), 590'940u);
    EXPECT_DOUBLE_EQ(sound.duration(), 13.4);
    EXPECT_NEAR(sound.peak(), 0.5f, 1e-6f);
    EXPECT_GT(sound.unscaledPeak, 0);
    EXPECT_EQ(sound.left.front(), 0);
    EXPECT_EQ(sound.right.front(), 0);
    EXPECT_EQ(sound.left.back(), 0);
    EXPECT_EQ(sound.right.back(), 0);
    const auto first = sound.firstSound(0.001f);
    ASSERT_TRUE(first);
    EXPECT_GE(*first, filmCues().swellStart);
    EXPECT_LT(*first, filmCues().impact);
    // The landing is the loudest moment; the film is silent before the swell.
    EXPECT_GT(sound.rms(1.1, 1.4), sound.rms(0.2, 1.0));
    EXPECT_EQ(sound.rms(0, 0.13), 0);
    // The same cues give the same sound.
    EXPECT_EQ(IntroSound::render(filmCues(), IntroSound::Layers::all, 44'100), sound);
}

// The mix is linear up to its normalisation, and every part takes the full mix's gain: the four
// layers rendered one by one add up to the whole.
TEST(IntroSound, EachLayerKeepsItsLevelInTheMix) {
    using Layers = IntroSound::Layers;
    const IntroSoundBuffer full = IntroSound::render(filmCues(), Layers::all, kSoundQuickRate);
    std::vector<float> left(full.left.size());
    std::vector<float> right(full.right.size());
    for (const Layers layer : {Layers::swell, Layers::impact, Layers::clicks, Layers::handOver}) {
        SCOPED_TRACE(layer.rawValue);
        const IntroSoundBuffer part = IntroSound::render(filmCues(), layer, kSoundQuickRate);
        ASSERT_EQ(part.left.size(), full.left.size());
        EXPECT_EQ(part.unscaledPeak, full.unscaledPeak);
        EXPECT_GT(part.peak(), 0);  // a part may be louder than the whole, where the others cancel it
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] += part.left[i];
            right[i] += part.right[i];
        }
    }
    float largestDifference = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        largestDifference = std::max({largestDifference, std::abs(left[i] - full.left[i]),
                                      std::abs(right[i] - full.right[i])});
    }
    EXPECT_LT(largestDifference, 1e-5f);

    // The swell's layer is where it should be: before the impact only.
    const IntroSoundBuffer swell = IntroSound::render(filmCues(), Layers::swell, kSoundQuickRate);
    EXPECT_GT(swell.rms(0.5, 1.08), 0);
    EXPECT_LT(swell.rms(2, 3), swell.rms(0.5, 1.08) / 30);

    const IntroSoundBuffer none = IntroSound::render(filmCues(), Layers{0}, kSoundQuickRate);
    EXPECT_EQ(none.peak(), 0);
    EXPECT_FALSE(none.firstSound(0));
    EXPECT_EQ(none.unscaledPeak, full.unscaledPeak);
}

TEST(IntroSound, TicksRiseAndMoveFromLeftToRight) {
    const struct {
        std::size_t index, count;
        double frequency;
        float rightShare;
    } cases[] = {
        {0, 1, 4000, 0.5f},   {0, 5, 3400, 0.35f}, {1, 5, 3700, 0.425f},
        {2, 5, 4000, 0.5f},   {3, 5, 4300, 0.575f}, {4, 5, 4600, 0.65f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        const IntroSound::TickVoice voice = IntroSound::tickVoice(c.index, c.count);
        EXPECT_NEAR(voice.frequency, c.frequency, 1e-9);
        EXPECT_NEAR(voice.rightShare, c.rightShare, 1e-6f);
    }

    // In the mix: each 8 ms click sounds before the reverb's first echo (29.7 ms), so the two
    // sides' levels over it stand in the ratio of the tick's shares. Two seconds apart, each
    // earlier echo has died away.
    for (const std::size_t count : {std::size_t{1}, std::size_t{5}}) {
        SCOPED_TRACE(count);
        IntroSoundCues cues = quietCues(2.0 * static_cast<double>(count) + 1);
        for (std::size_t k = 0; k < count; ++k) cues.ticks.push_back(0.5 + 2.0 * static_cast<double>(k));
        const IntroSoundBuffer sound = IntroSound::render(cues, IntroSound::Layers::all, 44'100);
        for (std::size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            const std::size_t start = static_cast<std::size_t>(cues.ticks[k] * 44'100);
            double leftEnergy = 0;
            double rightEnergy = 0;
            for (std::size_t i = start; i < start + 352; ++i) {
                leftEnergy += static_cast<double>(sound.left[i]) * sound.left[i];
                rightEnergy += static_cast<double>(sound.right[i]) * sound.right[i];
            }
            ASSERT_GT(leftEnergy, 0);
            const float share = IntroSound::tickVoice(k, count).rightShare;
            EXPECT_NEAR(std::sqrt(rightEnergy / leftEnergy), share / (1 - share), 1e-3);
        }
    }
}

TEST(IntroSound, EventsNearTheEndAreCutAndPastItAddNothing) {
    using Layers = IntroSound::Layers;
    IntroSoundCues past = quietCues(2);
    past.handOver = 2;
    past.ticks = {2.5};
    past.keys = {2.0, 9.0};
    past.impact = 3;
    past.swellStart = 2.1;
    const IntroSoundBuffer silent = IntroSound::render(past, Layers::all, kSoundQuickRate);
    EXPECT_EQ(silent.left.size(), 16'000u);
    EXPECT_EQ(silent.peak(), 0);
    EXPECT_EQ(silent.unscaledPeak, 0);

    // A chime 0.1 s before the end of its 1.3 s: cut at the last frame, which the fade takes to 0.
    IntroSoundCues late = quietCues(2);
    late.handOver = 1.9;
    const IntroSoundBuffer cut = IntroSound::render(late, Layers::handOver, kSoundQuickRate);
    EXPECT_NEAR(cut.peak(), 0.5f, 1e-6f);
    EXPECT_EQ(cut.rms(0, 1.89), 0);
    EXPECT_GE(*cut.firstSound(0), 1.9);
    EXPECT_EQ(cut.left.back(), 0);
}

TEST(IntroSound, RefusesWhatItCannotRender) {
    using Case = IntroSoundError::Case;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const auto withCue = [](auto change) {
        IntroSoundCues cues = quietCues(1);
        change(cues);
        return cues;
    };
    const struct {
        const char* name;
        IntroSoundCues cues;
        double rate;
        Case which;
    } cases[] = {
        {"rate not a number", quietCues(1), nan, Case::sampleRateOutOfRange},
        {"infinite rate", quietCues(1), infinity, Case::sampleRateOutOfRange},
        {"no rate", quietCues(1), 0, Case::sampleRateOutOfRange},
        {"rate below the shortest delay line", quietCues(1), 599.9, Case::sampleRateOutOfRange},
        {"rate beyond the header", quietCues(1), 1073741824.0, Case::sampleRateOutOfRange},
        {"impact not a number", withCue([&](IntroSoundCues& c) { c.impact = nan; }), 8000, Case::cuesOutsideFilm},
        {"infinite tick", withCue([&](IntroSoundCues& c) { c.ticks = {infinity}; }), 8000, Case::cuesOutsideFilm},
        {"key before the film", withCue([](IntroSoundCues& c) { c.keys = {-0.5}; }), 8000, Case::cuesOutsideFilm},
        {"duration not a number", withCue([&](IntroSoundCues& c) { c.duration = nan; }), 8000,
         Case::cuesOutsideFilm},
        {"too long for a header", withCue([](IntroSoundCues& c) { c.duration = 30'000; }), 44'100,
         Case::tooLongForWav},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)IntroSound::render(c.cues, IntroSound::Layers::all, c.rate);
            ADD_FAILURE() << "rendered";
        } catch (const IntroSoundError& error) {
            EXPECT_EQ(error.which(), c.which);
            EXPECT_STREQ(error.what(), IntroSoundError::text(c.which));
        }
    }
    EXPECT_STREQ(IntroSoundError::text(Case::sampleRateOutOfRange),
                 "The intro sound needs a sample rate of at least 600 frames per second.");

    // The lowest rate still renders, and a film of no length gives no frames.
    EXPECT_EQ(IntroSound::render(quietCues(1), IntroSound::Layers::all, 600).left.size(), 600u);
    const IntroSoundBuffer empty = IntroSound::render(quietCues(0), IntroSound::Layers::all, 44'100);
    EXPECT_TRUE(empty.left.empty());
    EXPECT_TRUE(empty.right.empty());
    EXPECT_EQ(empty.peak(), 0);
}

}  // namespace
}  // namespace velmo
