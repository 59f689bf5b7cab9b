/*
 * Drives whole sessions built by the shared fixture and checks which icon name reaches the
 * environment at start, after a palette command, once the session has gone and across local
 * midnights, and how the screen-sharing guard weighs the launch option against the setting. The
 * environment's icon hook appends the names it gets to one vector, so the tests read the sequence
 * of icons from there. Day changes come from a jumping clock and show only after the main executor
 * has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/jumping_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_icon_commands.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/screen_share_guard.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

struct AppIconSessionTest : AppSessionTest {
    // One entry per call of the hook; nullopt is an icon without an asset name. The hook captures
    // the fixture's address, so a session must not outlive the fixture.
    std::vector<std::optional<std::string>> shown;

    AppSession::Environment iconEnvironment() {
        auto given = environment(noStack());
        given.applyAppIcon = [this](std::optional<std::string> name) { shown.push_back(std::move(name)); };
        return given;
    }
};

// The result points into the given vector and is valid only as long as that vector; a temporary
// list lasts to the end of the full expression, which is enough for the chained calls below.
const PaletteCommand* commandWithID(const std::vector<PaletteCommand>& commands, const std::string& id) {
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.id == id; });
    return found == commands.end() ? nullptr : &*found;
}

TEST_F(AppIconSessionTest, EightCommandsOneCurrentEachStoringItsChoiceAndShowingItsIcon) {
    const auto session = make(LaunchOptions{}, iconEnvironment());
    ASSERT_EQ(shown, (std::vector<std::optional<std::string>>{std::nullopt})) << "the launcher's icon at start";

    const auto commands = session->commandRegistry()->commands(CommandContext{});
    std::vector<std::string> titles;
    for (const auto& command : commands) {
        if (command.id.starts_with("appIcon.")) titles.push_back(command.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"App icon: Light", "App icon: Dark", "App icon: Automatic",
                                                "App icon: Brown", "App icon: Burgundy", "App icon: White",
                                                "App icon: Black", "App icon: A different one every day"}));
    // The current mark is fixed when the list is built, so it has to be asked for anew after a run
    // to see the mark move.
    const auto own = appIconCommands(session);
    EXPECT_EQ(std::count_if(own.begin(), own.end(), [](const auto& c) { return c.isCurrent; }), 1);
    EXPECT_TRUE(commandWithID(own, "appIcon.system")->isCurrent);
    EXPECT_EQ(commandWithID(own, "appIcon.stampBurgundy")->group, PaletteGroup::app);

    commandWithID(own, "appIcon.stampBurgundy")->run();
    EXPECT_EQ(session->settings()->appIcon(), AppIconSetting::stampBurgundy);
    EXPECT_EQ(session->appliedAppIcon(), "AppIconStampBurgundy");
    EXPECT_TRUE(commandWithID(appIconCommands(session), "appIcon.stampBurgundy")->isCurrent);

    commandWithID(appIconCommands(session), "appIcon.system")->run();
    EXPECT_EQ(shown.back(), std::nullopt) << "Automatic is the launcher entry's own icon again";
}

TEST_F(AppIconSessionTest, ACommandRunAfterTheSessionIsGoneDoesNothing) {
    auto session = make(LaunchOptions{}, iconEnvironment());
    // An own reference, so the setting can still be read once the session is released.
    const auto settings = session->settings();
    const auto commands = appIconCommands(session);
    session.reset();
    const auto before = shown.size();
    commandWithID(commands, "appIcon.dark")->run();
    EXPECT_EQ(settings->appIcon(), AppIconSetting::system);
    EXPECT_EQ(shown.size(), before);
}

TEST_F(AppIconSessionTest, TheDailyIconChangesAtEachLocalMidnightOnAJumpingClock) {
    const Calendar calendar = Calendar::current();
    const JumpingClock clock(calendar.startOfDay(WallTime(std::chrono::seconds(1767225600))) + std::chrono::hours(18));
    auto given = iconEnvironment();
    given.clock = clock.clock();
    // Waits 0 and 1 move the clock; the third is a real one, so runUntilIdle comes to rest instead
    // of following midnights without end.
    int jumps = 0;
    given.daySleep = [&jumps, jump = clock.sleep()](Duration duration) {
        // Two midnights pass; then the wait lasts until the session ends it.
        if (jumps++ < 2) return jump(duration);
        return systemSleep()(std::chrono::hours(24));
    };
    const auto session = make(LaunchOptions{}, std::move(given));
    session->settings()->setAppIcon(AppIconSetting::daily);
    main.runUntilIdle();

    std::vector<std::optional<std::string>> expected;
    // The clock has moved on by now, so the time passed is taken off again to get back to the
    // 18:00 it began at.
    const WallTime start = clock.clock()() - clock.now();
    for (int day = 0; day < 3; ++day) {
        const auto date = calendar.dateByAdding(Calendar::Component::day, day, start).value();
        expected.push_back(std::string(*assetName(resolved(AppIconSetting::daily, date, calendar))));
    }
    // The entry from the start precedes these three: the choice of daily, then the first and the
    // second midnight.
    const std::vector<std::optional<std::string>> daily(shown.end() - 3, shown.end());
    EXPECT_EQ(daily, expected);
    // Without this, an icon that stayed the same on all days would pass too.
    EXPECT_NE(daily[0], daily[1]);
    const auto sleeps = clock.sleeps();
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[0], std::chrono::hours(6)) << "the first wait ends at the next midnight";
}

TEST_F(AppIconSessionTest, TheGuardTakesTheLaunchOptionElseFollowsTheSetting) {
    const auto session = make(LaunchOptions{}, iconEnvironment());
    const auto& guard = *session->screenShareGuard();
    EXPECT_FALSE(guard.applied());
    session->settings()->setHidesFromScreenSharing(true);
    EXPECT_TRUE(guard.applied());
    EXPECT_EQ(guard.stateLine(), "hidden from screen sharing: true");

    // This local hides the fixture's vector of the same name.
    LaunchOptions shown;
    // False is an answer given, not a missing one, so the later change of the setting has no
    // effect.
    shown.hidesFromScreenSharing = false;
    const auto overridden = make(shown, iconEnvironment());
    overridden->settings()->setHidesFromScreenSharing(true);
    EXPECT_FALSE(overridden->screenShareGuard()->applied());
}

}  // namespace
}  // namespace velmo
