/*
 * Checks that raw texts match by exact letter case and that the date matters to the daily choice
 * alone. The daily test takes its starting point from the first day's icon and then follows the
 * order of dailyIcons, so it does not depend on the number the calendar gives that day.
 */
#include "ui/settings/app_icon_setting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/calendar/calendar.hpp"

namespace velmo {
namespace {

using namespace std::chrono;

TEST(AppIconSetting, MatchesRawTextsExactly) {
    EXPECT_EQ(fromRaw<AppIconSetting>("daily"), AppIconSetting::daily);
    EXPECT_EQ(fromRaw<AppIconSetting>("Daily"), std::nullopt);
    EXPECT_EQ(fromRaw<AppIconSetting>("stampbrown"), std::nullopt);
}

TEST(AppIconSetting, OnlyDailyChangesWithTheDate) {
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin");
    const auto date = sys_days{2027y / 3 / 28} + hours(9);
    for (const auto icon : allCases<AppIconSetting>()) {
        if (icon == AppIconSetting::daily) continue;
        SCOPED_TRACE(std::string(rawValue(icon)));
        EXPECT_EQ(resolved(icon, date, berlin), icon);
    }
}

TEST(AppIconSetting, DailyStepsThroughTheSixIconsAtLocalMidnights) {
    // Berlin springs forward in the night to 28 March 2027, so one of these days has 23 hours.
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin");
    const auto firstMidnight = *berlin.dateFrom({.year = 2027, .month = 3, .day = 25});
    const auto first = resolved(AppIconSetting::daily, firstMidnight, berlin);
    // The search ends because the first day's icon has to be one of dailyIcons.
    std::size_t position = 0;
    while (dailyIcons[position] != first) ++position;
    // Eight days pass the end of the six icons, so the wrap to the first is covered as well.
    for (int day = 0; day < 8; ++day) {
        SCOPED_TRACE(day);
        // In the last turn the day is 32, which the test counts on the calendar to carry over to 1
        // April.
        const auto midnight = *berlin.dateFrom({.year = 2027, .month = 3, .day = 25 + day});
        const auto nextMidnight = *berlin.dateFrom({.year = 2027, .month = 3, .day = 26 + day});
        const auto expected = dailyIcons[(position + static_cast<std::size_t>(day)) % dailyIcons.size()];
        EXPECT_EQ(resolved(AppIconSetting::daily, midnight, berlin), expected);
        // Still the same icon a moment before the next local midnight, which is before UTC's.
        EXPECT_EQ(resolved(AppIconSetting::daily, nextMidnight - seconds(1), berlin), expected);
    }
}

}  // namespace
}  // namespace velmo
