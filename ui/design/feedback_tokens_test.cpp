/*
 * Checks the feedback table by sample and by rules that hold over all moments, then the pulse
 * arithmetic and the name lookups. Two further tests cover neighbouring design code: the spring
 * Motion hands to layers, and the swipe thresholds. The last one reads the source files
 * themselves, so it needs the source tree at run time and can fail through an edit far from this
 * code.
 */
#include "ui/design/feedback_tokens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>

#include "tools/source-tree/source_tree.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/swipe.hpp"

namespace velmo {
namespace {

TEST(FeedbackTokens, SilentMomentsAndRareMomentsFollowTheTable) {
    struct Case {
        FeedbackMoment moment;
        HapticPattern haptic;
        bool hasSound;
    };
    // Three silent moments and two with sound, picked by hand; the loop after this one covers the
    // rest by rule.
    for (const Case& c : {Case{FeedbackMoment::read, HapticPattern::selection, false},
                          Case{FeedbackMoment::threshold, HapticPattern::selection, false},
                          Case{FeedbackMoment::snap, HapticPattern::firm, false},
                          Case{FeedbackMoment::step, HapticPattern::selection, true},
                          Case{FeedbackMoment::emptyTrash, HapticPattern::firm, true}}) {
        SCOPED_TRACE(rawValue(c.moment));
        const FeedbackSpec spec = FeedbackTokens::spec(c.moment);
        EXPECT_EQ(spec.haptic, c.haptic);
        EXPECT_EQ(spec.sound.has_value(), c.hasSound);
    }
    // Every moment is felt, and a sound always has a pulse; the louder sounds are the rarer ones.
    for (const FeedbackMoment moment : allCases<FeedbackMoment>()) {
        const FeedbackSpec spec = FeedbackTokens::spec(moment);
        EXPECT_TRUE(spec.haptic.has_value()) << rawValue(moment);
        // A silent moment has no pulses or peak to check, and reading them would dereference an
        // empty optional.
        if (!spec.sound) continue;
        EXPECT_FALSE(spec.sound->pulses.empty()) << rawValue(moment);
        // Step is the one sound whose peak does not follow its frequency; it is checked on its own
        // below.
        if (moment == FeedbackMoment::step) continue;
        const std::map<FeedbackFrequency, double> peaks{{FeedbackFrequency::many, FeedbackTokens::manyPeak},
                                                        {FeedbackFrequency::few, FeedbackTokens::fewPeak},
                                                        {FeedbackFrequency::rare, FeedbackTokens::rarePeak}};
        // Ties each sound to its frequency's peak, so a new moment with a mismatched pair fails
        // here.
        EXPECT_EQ(spec.sound->peakDecibels, peaks.at(spec.frequency)) << rawValue(moment);
    }
    EXPECT_EQ(FeedbackTokens::spec(FeedbackMoment::step).sound->peakDecibels, -48);
    EXPECT_LT(FeedbackFrequency::many, FeedbackFrequency::few);
    EXPECT_LT(FeedbackFrequency::few, FeedbackFrequency::rare);
}

TEST(FeedbackTokens, SoundDurationIsTheLongestPulseTail) {
    // The second pulse ends last: 0.03 + 4 × 0.03 = 0.15. The tolerance absorbs floating-point
    // rounding.
    EXPECT_NEAR(FeedbackTokens::spec(FeedbackMoment::emptyTrash).sound->duration(), 0.15, 1e-12);
    // The third pulse decides: 0.18 + 4 × 0.006 = 0.204.
    EXPECT_NEAR(FeedbackTokens::spec(FeedbackMoment::accountConnected).sound->duration(), 0.204, 1e-12);
    EXPECT_EQ(FeedbackSoundSpec{}.duration(), 0);
}

TEST(FeedbackTokens, MomentsAndHapticsComeFromTheirCaseNames) {
    EXPECT_EQ(fromRaw<FeedbackMoment>("inboxEmpty"), FeedbackMoment::inboxEmpty);
    // Lookup takes the exact case name; the hyphenated spelling is no match.
    EXPECT_EQ(fromRaw<FeedbackMoment>("inbox-empty"), std::nullopt);
    EXPECT_EQ(fromRaw<HapticPattern>("firm"), HapticPattern::firm);
    // Has to be raised together with the enum and its name table when a moment is added.
    EXPECT_EQ(allCases<FeedbackMoment>().size(), 15U);

    EXPECT_EQ(feedbackPattern(HapticPattern::selection), HapticFeedbackPattern::alignment);
    EXPECT_EQ(feedbackPattern(HapticPattern::firm), HapticFeedbackPattern::levelChange);
    EXPECT_EQ(feedbackPattern(HapticPattern::warning), HapticFeedbackPattern::generic);
    EXPECT_EQ(performanceTime(HapticPattern::firm), HapticPerformanceTime::drawCompleted);
    EXPECT_EQ(performanceTime(HapticPattern::success), HapticPerformanceTime::now);
}

TEST(LayerSpring, IsTheMotionsSpringStartingAtTheFingersSpeed) {
    // The angular frequency of a spring with a period of 0.25 s.
    const double omega = 2 * std::numbers::pi / 0.25;
    EXPECT_DOUBLE_EQ(Motion::row.angularFrequency(), omega);
    const LayerSpring row = Motion::row.layerSpring("position.x", 0, 300, 1500);
    EXPECT_EQ(row.keyPath, "position.x");
    EXPECT_EQ(row.mass, 1);
    // With mass 1, stiffness is the square of the angular frequency, and damping of twice that
    // frequency is critical, the least that prevents oscillation.
    EXPECT_DOUBLE_EQ(row.stiffness, omega * omega);
    EXPECT_DOUBLE_EQ(row.damping, 2 * omega);
    // The speed is given relative to the distance: 1500 points per second over 300 points is 5 per
    // second.
    EXPECT_DOUBLE_EQ(row.initialVelocity, 5);
    EXPECT_EQ(row.value(0), 0);
    // Exact equality: the spring has to land on its target at the end, with no remainder left to
    // jump.
    EXPECT_EQ(row.value(row.duration), 300);
    // The row spring does not oscillate: shortly before its end it is still outside 0.1 % of 300.
    EXPECT_GT(300 - row.value(0.9 * row.duration), 0.3);
    // By then it is within 1 % of the distance, so the duration is not cut short either.
    EXPECT_LT(300 - row.value(0.9 * row.duration), 3);
    // A push toward the target moves the row further early on than a start at rest.
    EXPECT_GT(row.value(0.02), Motion::row.layerSpring("position.x", 0, 300, 0).value(0.02));

    // Too short a move for the finger's speed to mean anything: it starts at rest.
    for (const double velocity : {0.0, 900.0, -4000.0}) {
        // The move is only 0.3 long, so dividing -4000 by it would give a start of about -13,333
        // per second.
        EXPECT_EQ(Motion::tray.layerSpring("opacity", 10, 10.3, velocity).initialVelocity, 0) << velocity;
    }
    // The moment spring overshoots its target before it settles.
    const LayerSpring moment = Motion::moment.layerSpring("transform.scale", 0, 1, 0);
    bool overshoots = false;
    // Samples every 5 ms and asks for more than 0.1 % beyond the target, so rounding near 1 does
    // not count as an overshoot.
    for (double t = 0; t < moment.duration; t += 0.005) overshoots = overshoots || moment.value(t) > 1.001;
    EXPECT_TRUE(overshoots);
}

// The swipe's thresholds are written once, in ui/design/swipe.hpp; any other constant in the tree
// named like one of them would let the row swipe and the design drift apart.
TEST(Swipe, ThresholdsAreDefinedOnceInTheTree) {
    // Matches a constexpr double, auto or chrono constant whose name contains one of the listed
    // words in any case, followed by = or a brace. Constants of other types, such as int, are not
    // seen.
    const std::regex definition(
        R"(constexpr\s+(double|auto|std::chrono::\w+)\s+\w*(commitFraction|flingVelocity|flingDistance|resistanceStart|resistance|velocityWindow|settleDelay|Flick|BandStart|BandRate|SampleWindow)\w*\s*[={])",
        std::regex::icase);
    std::vector<std::string> defining;
    for (const char* room : {"ui", "app"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceTreePath(room))) {
            const auto extension = entry.path().extension();
            if (extension != ".hpp" && extension != ".cpp") continue;
            // Tests may define such constants for their own use.
            if (entry.path().filename().string().ends_with("_test.cpp")) continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            const std::string contents = text.str();
            const auto count = std::distance(std::sregex_iterator(contents.begin(), contents.end(), definition),
                                             std::sregex_iterator());
            // Adds the file name once per match, so the list records how many definitions there
            // are as well as where they stand.
            for (long i = 0; i < count; ++i) defining.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no specified order.
    std::sort(defining.begin(), defining.end());
    // Exactly seven matches, all in files named swipe.hpp. A copy elsewhere adds another name, and
    // adding or removing a matching threshold in the header changes the count, so the 7 has to
    // follow.
    EXPECT_EQ(defining, std::vector<std::string>(7, "swipe.hpp"));
    EXPECT_EQ(Swipe::settleDelay, std::chrono::milliseconds(700));
}

}  // namespace
}  // namespace velmo
