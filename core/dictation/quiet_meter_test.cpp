#include "core/dictation/quiet_meter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace velmo {
namespace {

// What the meter reports after each chunk of 0.1 s at the given levels.
std::vector<std::optional<bool>> quietReports(QuietMeter& meter, const std::vector<float>& levels) {
    std::vector<std::optional<bool>> reports;
    for (const float level : levels) reports.push_back(meter.update(level, 0.1));
    return reports;
}

TEST(QuietMeter, TurnsQuietOnceAfterThreeSecondsOfAudioBelowTheSpeechLevel) {
    QuietMeter meter;
    const auto reports = quietReports(meter, std::vector<float>(40, 0.14F));
    for (std::size_t index = 0; index < reports.size(); ++index) {
        EXPECT_EQ(reports[index], index == 29 ? std::optional<bool>(true) : std::nullopt) << "chunk " << index + 1;
    }
    EXPECT_TRUE(meter.isQuiet);

    // A chunk at exactly the speech level is sound: one report, then silence counts from zero.
    EXPECT_EQ(meter.update(QuietMeter::speechLevel, 0.1), false);
    EXPECT_EQ(meter.update(0.9F, 0.1), std::nullopt);
    EXPECT_EQ(meter.quietFor, 0);
    EXPECT_EQ(quietReports(meter, std::vector<float>(29, 0)), std::vector<std::optional<bool>>(29));
}

TEST(QuietMeter, SoundBeforeThreeSecondsStartsTheCountAgain) {
    QuietMeter meter;
    quietReports(meter, std::vector<float>(29, 0.0F));
    EXPECT_EQ(meter.update(0.5F, 0.1), std::nullopt);  // never quiet, so nothing to take back
    const auto reports = quietReports(meter, std::vector<float>(30, 0.0F));
    EXPECT_EQ(reports.back(), true);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), std::nullopt), 29);
}

TEST(QuietMeter, HeardSpeechEndsTheQuietOnce) {
    QuietMeter meter;
    EXPECT_EQ(meter.heardSpeech(), std::nullopt);
    EXPECT_EQ(meter.update(0, QuietMeter::quietAfter), true);
    EXPECT_EQ(meter.heardSpeech(), false);
    EXPECT_EQ(meter.heardSpeech(), std::nullopt);
    EXPECT_EQ(meter, QuietMeter{});
}

}  // namespace
}  // namespace velmo
