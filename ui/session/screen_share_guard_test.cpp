/*
 * Checks the guard's answer, state line and application count through its public interface; no
 * window or event loop is needed.
 */
#include "ui/session/screen_share_guard.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace velmo {
namespace {

TEST(ScreenShareGuard, TheLaunchOptionWinsOverTheSettingElseTheSettingDecides) {
    struct Case {
        bool hides;
        std::optional<bool> override;
        bool effective;
        const char* line;
    };
    // The last two rows set the override against the setting, so an answer taken from the setting
    // would fail both.
    const Case cases[] = {
        {true, std::nullopt, true, "hidden from screen sharing: true"},
        {false, std::nullopt, false, "hidden from screen sharing: false"},
        {false, true, true, "hidden from screen sharing: true (launch option)"},
        {true, false, false, "hidden from screen sharing: false (launch option)"},
    };
    for (const auto& c : cases) {
        const ScreenShareGuard guard(c.hides, c.override);
        EXPECT_EQ(guard.effective(), c.effective);
        EXPECT_EQ(guard.applied(), c.effective) << "applied at construction";
        EXPECT_EQ(guard.stateLine(), c.line);
    }
}

TEST(ScreenShareGuard, AppliesAgainOnlyWhenTheSettingChanges) {
    ScreenShareGuard guard(false, std::nullopt);
    EXPECT_EQ(guard.applications(), 1);
    // An equal value returns early and leaves the count at 1; the next call differs and brings it
    // to 2.
    guard.setHides(false);
    EXPECT_EQ(guard.applications(), 1);
    guard.setHides(true);
    EXPECT_EQ(guard.applications(), 2);
    EXPECT_TRUE(guard.applied());
    guard.setHides(false);
    EXPECT_FALSE(guard.applied()) << "turning it off applies at once, not at a later event";
}

TEST(ScreenShareGuard, AnOverrideKeepsItsAnswerWhateverTheSettingDoes) {
    ScreenShareGuard guard(false, true);
    // Both calls change the setting and so apply again, yet the override decides each time;
    // hides() still follows the setting.
    guard.setHides(true);
    guard.setHides(false);
    EXPECT_TRUE(guard.applied());
    EXPECT_FALSE(guard.hides());
}

}  // namespace
}  // namespace velmo
