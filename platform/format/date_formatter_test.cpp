#include "platform/format/date_formatter.hpp"

#include <gtest/gtest.h>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

using namespace std::chrono;

const Locale kDateEnglish = *Locale::named("en_US");
const Locale kDateGerman = *Locale::named("de_DE");
const Calendar kBerlin = *Calendar::gregorian("Europe/Berlin");

// Tuesday 5 March 2024, 09:41 in Berlin (08:41 UTC).
const DateFormatter::Date kMoment = sys_days{2024y / 3 / 5} + hours(8) + minutes(41) + seconds(30);

TEST(DateFormatter, WritesTheSkeletonsFieldsInTheLocalesOrder) {
    // ICU 72's own forms; en_US puts a narrow no-break space before the day period.
    const struct {
        const char* skeleton;
        const Locale& locale;
        const char* expected;
    } cases[] = {
        {"jm", kDateEnglish, "9:41\u202fAM"},
        {"jm", kDateGerman, "09:41"},
        {"EEE", kDateEnglish, "Tue"},
        {"EEE", kDateGerman, "Di"},  // the stand-alone form, without the period
        {"MMMd", kDateEnglish, "Mar 5"},
        {"MMMd", kDateGerman, "5. M\u00e4rz"},
        {"yMMMd", kDateEnglish, "Mar 5, 2024"},
        {"yMMMd", kDateGerman, "5. M\u00e4rz 2024"},
        {"EEEjm", kDateEnglish, "Tue 9:41\u202fAM"},
        {"EEEjm", kDateGerman, "Di., 09:41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.skeleton) + " " + c.locale.identifier());
        EXPECT_EQ(DateFormatter(c.skeleton, c.locale, kBerlin).string(kMoment), c.expected);
    }
}

TEST(DateFormatter, ShowsTheCalendarsZone) {
    const Calendar tokyo = *Calendar::gregorian("Asia/Tokyo");
    const DateFormatter berlinTime("Hm", kDateGerman, kBerlin), tokyoTime("Hm", kDateGerman, tokyo);
    EXPECT_EQ(berlinTime.string(kMoment), "09:41");
    EXPECT_EQ(tokyoTime.string(kMoment), "17:41");
    // Summer time in Berlin.
    EXPECT_EQ(berlinTime.string(sys_days{2024y / 7 / 1} + hours(8)), "10:00");
    EXPECT_EQ(DateFormatter("jm", kDateEnglish, kBerlin).pattern(), "h:mm\u202fa");
}

}  // namespace
}  // namespace velmo
