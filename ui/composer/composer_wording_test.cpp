/*
 * Runs tables of inputs through the wording functions and compares the finished texts, the sizes
 * and dates in en_US and de_DE side by side. Dates are built and read with one Berlin calendar,
 * and the cases carry their own now, so the results do not depend on the machine's clock or time
 * zone. The tables put cases on both sides of a limit, such as six and seven days.
 */
#include "ui/composer/composer_wording.hpp"

#include <gtest/gtest.h>

#include "core/sending/send_friction.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {
namespace {

// Berlin keeps its clocks changing (the last Sunday of March and of October), so the day counts
// meet days of 23 and 25 hours.
const Calendar kWordingBerlin = *Calendar::gregorian("Europe/Berlin", "de_DE");
// The calendar above is made with de_DE, yet the texts follow the locale passed beside it: the
// same moment gives "Thu" with this one and "Do" with the next.
const Locale kWordingEnglish = *Locale::named("en_US");
const Locale kWordingGerman = *Locale::named("de_DE");

// Takes Berlin wall clock time, so equal hours can lie at different offsets from UTC: 9:00 on 26
// March 2026 is 8:00 UTC, while 9:00 on 31 March is 7:00 UTC.
Calendar::Date berlinAt(int year, int month, int day, int hour = 0, int minute = 0) {
    return *kWordingBerlin.dateFrom({year, month, day, hour, minute, 0});
}

// ICU 72 writes a narrow no-break space between the time and the day period in English, and a
// no-break space between some German amounts and their units.
std::string englishTime(const char* time, const char* period) { return std::string(time) + "\u202f" + period; }

ComposeDraft draftWithBody(std::string body) {
    ComposeDraft draft;
    draft.body = std::move(body);
    return draft;
}

// The flag takes 8 bytes and the accented letter 3, each of them two code points. Both stand as
// the 80th character behind 79 letters, so a cut counted in bytes or code points would split them
// and fail. The signature cases show that a line of "--" ends the user's own text with or without
// a space after it.
TEST(ComposerWording, TitlesADraftByItsOwnTextWithWhiteSpaceFolded) {
    const std::string eighty(80, 'a');
    const std::string flag = "\U0001F1E9\U0001F1EA";  // two regional indicators, one character
    const std::string accented = "e\u0301";          // a letter and its combining mark
    const struct {
        const char* name;
        std::string body;
        std::string expected;
    } cases[] = {
        {"empty", "", "Draft"},
        {"only white space", " \t\n\r\n  ", "Draft"},
        {"only a signature", "\n-- \nAnn Example\nann@example.com", "Draft"},
        {"text above the signature", "See you\n--\nAnn", "Draft: See you"},
        {"tabs and line breaks fold to single spaces", "  Lunch\t\tat\n\nnoon?\r\n", "Draft: Lunch at noon?"},
        {"200 characters keep their first 80, no ellipsis", std::string(120, 'b').insert(0, eighty), "Draft: " + eighty},
        {"exactly 80 characters", eighty, "Draft: " + eighty},
        {"a flag at the cut stays whole", std::string(79, 'a') + flag + "zz", "Draft: " + std::string(79, 'a') + flag},
        {"a combining mark at the cut stays whole", std::string(79, 'a') + accented + "zz",
         "Draft: " + std::string(79, 'a') + accented},
        {"folded spaces count as one character", std::string(40, 'a') + " \n\t " + std::string(60, 'c'),
         "Draft: " + std::string(40, 'a') + " " + std::string(39, 'c')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerWording::draftTitle(draftWithBody(c.body)), c.expected);
    }
}

// Units step by 1000. 999'999 is 999.999 kB, which would round to 1,000 kB and so is written as 1
// MB. 1'234'567 is 1.234567 MB and keeps one decimal, while the same digits in gigabytes keep two.
TEST(ComposerWording, WritesByteCountsAsDecimalFileSizes) {
    const struct {
        const char* name;
        std::int64_t count;
        std::string inEnglish;
        std::string inGerman;
    } cases[] = {
        {"zero as a word", 0, "zero bytes", "null Byte"},
        {"one byte", 1, "1 byte", "1\u00a0Byte"},
        {"bytes below a kilobyte", 999, "999 bytes", "999 Byte"},
        {"kilobytes", 1'000, "1 kB", "1 kB"},
        {"megabytes with one decimal", 1'234'567, "1.2 MB", "1,2 MB"},
        {"rounding up reaches the next unit", 999'999, "1 MB", "1 MB"},
        {"a limit", 25'000'000, "25 MB", "25 MB"},
        {"gigabytes with two decimals", 1'234'567'890, "1.23 GB", "1,23\u00a0GB"},
        {"terabytes stay the largest unit", 5'000'000'000'000'000, "5,000 TB", "5.000 TB"},
        {"negative counts keep their sign", -1'500'000, "-1.5 MB", "-1,5 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerWording::bytes(c.count, kWordingEnglish), c.inEnglish);
        EXPECT_EQ(ComposerWording::bytes(c.count, kWordingGerman), c.inGerman);
    }
}

// One moment's text in both locales.
struct MomentCase {
    const char* name;
    // now comes before date here, but timeText and dayText take date first. Both have the same
    // type, so a swapped pair would still compile.
    Calendar::Date now;
    Calendar::Date date;
    std::string inEnglish;
    std::string inGerman;
};

// 31 March is 6 days from now and still goes by its weekday. 1 April is 7 days away, a Wednesday
// like now, and gets its date. 24 March counts as -1 and takes the date form as well, without a
// year because both lie in 2026.
TEST(ComposerWording, WordsAMomentAheadByHowManyDaysAway) {
    // Wednesday 25 March 2026, 10:00; Berlin moves to summer time on Sunday the 29th.
    const auto now = berlinAt(2026, 3, 25, 10);
    const MomentCase cases[] = {
        {"later today", now, berlinAt(2026, 3, 25, 15, 30), "Today " + englishTime("3:30", "PM"), "Today 15:30"},
        {"tomorrow by its weekday", now, berlinAt(2026, 3, 26, 9), "Thu " + englishTime("9:00", "AM"), "Do 09:00"},
        {"six days ahead, across the clock change", now, berlinAt(2026, 3, 31, 9), "Tue " + englishTime("9:00", "AM"),
         "Di 09:00"},
        {"seven days ahead", now, berlinAt(2026, 4, 1, 9), "Apr 1, " + englishTime("9:00", "AM"), "1. Apr., 09:00"},
        {"another year", now, berlinAt(2027, 1, 5, 8, 15), "Jan 5, 2027, " + englishTime("8:15", "AM"),
         "5. Jan. 2027, 08:15"},
        {"an earlier day", now, berlinAt(2026, 3, 24, 9), "Mar 24, " + englishTime("9:00", "AM"), "24. März, 09:00"},
        // From just after midnight on the short day, 7 calendar days are 6 days and 23 hours.
        {"seven days counted on the calendar over a short day", berlinAt(2026, 3, 29, 0, 10),
         berlinAt(2026, 4, 5, 0, 5), "Apr 5, " + englishTime("12:05", "AM"), "5. Apr., 00:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerWording::timeText(c.date, c.now, kWordingBerlin, kWordingEnglish), c.inEnglish);
        EXPECT_EQ(ComposerWording::timeText(c.date, c.now, kWordingBerlin, kWordingGerman), c.inGerman);
    }
}

// 23:50 on 2 January is only 10 hours and 10 minutes before now, yet it counts as one day, because
// day numbers are subtracted and not hours. 9 January counts as -6 and reads "today".
TEST(ComposerWording, WordsADayBehindWithoutAYear) {
    // Sunday 3 January 2027.
    const auto now = berlinAt(2027, 1, 3, 10);
    const MomentCase cases[] = {
        {"earlier today", now, berlinAt(2027, 1, 3, 0, 5), "today", "today"},
        {"a future date", now, berlinAt(2027, 1, 9, 12), "today", "today"},
        {"yesterday by its weekday", now, berlinAt(2027, 1, 2, 23, 50), "Sat", "Sa"},
        {"six days ago across New Year", now, berlinAt(2026, 12, 28, 9), "Mon", "Mo"},
        {"seven days ago across New Year", now, berlinAt(2026, 12, 27, 9), "Dec 27", "27. Dez."},
        // Back from just after midnight, over the short day of 29 March.
        {"seven days counted on the calendar over a short day", berlinAt(2026, 4, 5, 0, 5),
         berlinAt(2026, 3, 29, 0, 10), "Mar 29", "29. März"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both locales share one calendar, so a case that fails in just one of them points to the
        // wording and not to the day count.
        EXPECT_EQ(ComposerWording::dayText(c.date, c.now, kWordingBerlin, kWordingEnglish), c.inEnglish);
        EXPECT_EQ(ComposerWording::dayText(c.date, c.now, kWordingBerlin, kWordingGerman), c.inGerman);
    }
}

TEST(ComposerWording, GivesEachFrictionEitherAFieldNoteOrACheck) {
    using Check = ComposerWording::Check;
    const struct {
        const char* name;
        SendFriction friction;
        std::optional<std::string> note;
        std::optional<Check> check;
    } cases[] = {
        {"invalid address", {SendFriction::InvalidAddress{"ann@"}}, "\u201cann@\u201d doesn\u2019t look like an address.",
         std::nullopt},
        {"attachments too large", {SendFriction::AttachmentsTooLarge{30'000'000, 25'000'000}},
         "The files are 30 MB. A mail can carry 25 MB.", std::nullopt},
        {"no recipients", {SendFriction::NoRecipients{}}, "Add someone to send to.", std::nullopt},
        {"missing attachment", {SendFriction::MissingAttachment{"attached"}}, std::nullopt,
         Check{"No file is attached.", "Your mail says \u201c" "attached" "\u201d.", "Send anyway", "Back to the draft"}},
        {"many recipients", {SendFriction::ManyRecipients{12}}, std::nullopt,
         Check{"This reply goes to 12 people.", std::nullopt, "Send to all 12", "Back to the draft"}},
        {"empty subject", {SendFriction::EmptySubject{}}, std::nullopt,
         Check{"Send without a subject?", std::nullopt, "Send anyway", "Add a subject"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = ComposerWording::fieldNote(c.friction, kWordingEnglish);
        const auto check = ComposerWording::check(c.friction);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(check, c.check);
        // Exactly one of the two must answer. A kind worded by both functions, or by neither,
        // would make these flags equal.
        EXPECT_NE(note.has_value(), check.has_value());
    }
}

TEST(ComposerWording, WritesCountdownsInPlainDigits) {
    EXPECT_EQ(ComposerWording::sendingIn(0), "Sending in 0 s");
    // English grouping would write 12,345, so this value shows that no locale takes part.
    EXPECT_EQ(ComposerWording::sendingIn(12345), "Sending in 12345 s");
    EXPECT_EQ(ComposerWording::sendingReceiptIn(3), "Sending receipt in 3 s");
}

TEST(ComposerWording, HashesAnAbsentDetailApartFromAnEmptyOne) {
    const ComposerWording::Check absent{"Title", std::nullopt, "Send", "Back"};
    const ComposerWording::Check empty{"Title", "", "Send", "Back"};
    EXPECT_NE(absent, empty);
    // Unequal values may in general share a hash, so the inequality above does not imply this one.
    // It holds because the absence of the detail itself goes into the hash.
    EXPECT_NE(std::hash<ComposerWording::Check>{}(absent), std::hash<ComposerWording::Check>{}(empty));
}

}  // namespace
}  // namespace velmo
