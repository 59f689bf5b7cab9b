/*
 * Pins the exact wording of the notification texts, mostly through tables of named cases compared
 * with full expected strings. The locale and calendar are passed explicitly where a function takes
 * them, so results don't depend on the settings of the machine. The clipping, naming and counting
 * rules are tested alone first, then again as parts of the thread texts and the notices about
 * outgoing mail.
 */
#include "core/notifications/notification_wording.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/notifications/notifiable_thread.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

namespace Wording = NotificationWording;

// The functions default to the user's current locale, so the tests pass this one to keep "1,234"
// from changing with the machine.
const Locale kEnglish = *Locale::named("en_US");

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The table sits on both sides of the limit: 140 characters pass unchanged, 141 are cut. It also
// covers limits of 1, 0 and below, where there is room for the ellipsis alone or for nothing.
TEST(NotificationWording, ClipsPastTheLimitToOneCharacterLessAndAnEllipsis) {
    // Three emoji held together by two zero-width joiners: five code points and 18 bytes in UTF-8.
    // Counting either of those in place of grapheme clusters would clip the case with 139 letters
    // before it, which has to stay whole.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character
    const struct {
        const char* name;
        std::string text;
        std::optional<int> limit;
        std::string expected;
    } cases[] = {
        {"140 characters stay", repeated("a", 140), 140, repeated("a", 140)},
        {"141 become 139 and an ellipsis", repeated("a", 141), 140, repeated("a", 139) + "…"},
        {"a space before the cut is removed", repeated("a", 138) + " bb", 140, repeated("a", 138) + "…"},
        {"an emoji counts one", repeated("a", 139) + family, 140, repeated("a", 139) + family},
        {"an emoji at the cut is kept whole", repeated("a", 138) + family + "bb", 140,
         repeated("a", 138) + family + "…"},
        {"collapsed before counting", "  " + repeated("a", 70) + " \n\t " + repeated("b", 69) + "  ", 140,
         repeated("a", 70) + " " + repeated("b", 69)},
        {"no limit only collapses", " Hello\u00A0\u2003 world\r\n", std::nullopt, "Hello world"},
        {"a limit of one leaves the ellipsis", "ab", 1, "…"},
        {"a limit of zero gives the empty text", "ab", 0, ""},
        {"a negative limit gives the empty text", "ab", -5, ""},
        {"empty text with a limit of zero", "", 0, ""},
        {"white space only", " \n\t\u3000", 140, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clipped = Wording::clipped(c.text, c.limit);
        EXPECT_EQ(clipped, c.expected);
        // Checks the promise itself, apart from the expected strings: the ellipsis counts towards
        // the limit, and a negative limit allows nothing, like 0.
        if (c.limit) EXPECT_LE(graphemeCount(clipped), static_cast<std::size_t>(std::max(*c.limit, 0)));
    }
}

TEST(NotificationWording, NamesTheSenderByCollapsedNameElseAddress) {
    EXPECT_EQ(Wording::senderName(std::nullopt), std::nullopt);
    EXPECT_EQ(Wording::senderName(MailAddress{.name = "  Ann \n  Lee ", .email = "ann@x"}), "Ann Lee");
    // A no-break space is white space too, so this name is blank and the address takes over. Its
    // capitals and trailing space must come back untouched.
    EXPECT_EQ(Wording::senderName(MailAddress{.name = " \u00A0 ", .email = "Ann@X "}), "Ann@X ");
    EXPECT_EQ(Wording::senderName(MailAddress{.name = std::nullopt, .email = "ann@x"}), "ann@x");
}

TEST(NotificationWording, WritesAThreadWithItsContentOrOnlyItsGroup) {
    // The subject holds a line break and the preview a tab, so the expected texts also show that
    // both are collapsed.
    const NotifiableThread thread{.ref = {"a", "t"},
                                  .subject = " Lunch\n plans ",
                                  .sender = MailAddress{.name = "Ann", .email = "ann@x"},
                                  .preview = "See you\tat noon",
                                  .summaryLine = "Ann asks about lunch"};
    NotifiableThread bare = thread;
    // The subject is blank while the other fields are missing, so both ways of having no content
    // must lead to the fallback words.
    bare.subject = "  ";
    bare.sender.reset();
    bare.preview.reset();
    bare.summaryLine.reset();
    NotifiableThread blankSummary = thread;
    // Only the summary line differs from the full thread, so finding the preview in the body
    // proves the fallback.
    blankSummary.summaryLine = " \n ";
    const auto work = NotificationGroup::of({.id = "w", .name = "Work"});
    const auto all = NotificationGroup::all();
    const struct {
        const char* name;
        const NotifiableThread& thread;
        const NotificationGroup& group;
        bool showsContent, usesSummary;
        NotificationText expected;
    } cases[] = {
        {"the preview", thread, all, true, false, {"Ann", "Lunch plans", "See you at noon"}},
        {"the summary line", thread, all, true, true, {"Ann", "Lunch plans", "Ann asks about lunch"}},
        {"a blank summary line falls back to the preview",
         blankSummary,
         all,
         true,
         true,
         {"Ann", "Lunch plans", "See you at noon"}},
        {"nothing to show", bare, all, true, true, {"New mail", "No subject", ""}},
        {"hidden content in a space", thread, work, false, true, {"New mail", std::nullopt, "Work"}},
        {"hidden content of all mail", thread, all, false, true, {"New mail", std::nullopt, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole texts are compared, so an empty subtitle doesn't pass for an absent one.
        EXPECT_EQ(Wording::threadText(c.thread, c.group, c.showsContent, c.usesSummary), c.expected);
    }
}

TEST(NotificationWording, CountsNewThreadsInTheLocalesDigits) {
    // The spaces around the name are deliberate: it goes into the line uncollapsed, which is why
    // the expected texts have two spaces after "in".
    const NotificationSpace work{.id = "w", .name = " Work "};
    EXPECT_EQ(Wording::newThreadsLine(1, std::nullopt, kEnglish), "1 new thread");
    EXPECT_EQ(Wording::newThreadsLine(0, std::nullopt, kEnglish), "0 new threads");
    EXPECT_EQ(Wording::newThreadsLine(4, std::nullopt, kEnglish), "4 new threads");
    EXPECT_EQ(Wording::newThreadsLine(1, work, kEnglish), "1 new thread in  Work ");
    EXPECT_EQ(Wording::newThreadsLine(1234, work, kEnglish), "1,234 new threads in  Work ");
    // Only the grouping mark follows the locale; the words stay English.
    EXPECT_EQ(Wording::newThreadsLine(1234, std::nullopt, *Locale::named("de_DE")), "1.234 new threads");
}

TEST(NotificationWording, WritesAtMostTwoNames) {
    const struct {
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "A and B"},
        {{"A", "B", "C"}, "A, B and 1 other"},
        {{"A", "B", "C", "D"}, "A, B and 2 others"},
        {{"A", "B", "C", "D", "E"}, "A, B and 3 others"},
    };
    // The number of names identifies the failing case, as these have no labels.
    for (const auto& c : cases) EXPECT_EQ(Wording::namesLine(c.names, kEnglish), c.expected) << c.names.size();
    // Two names are written out and 1,234 are left, just enough to show that the number of others
    // is grouped by locale as well.
    const std::vector<std::string> many(1236, "N");
    EXPECT_EQ(Wording::namesLine(many, *Locale::named("de_DE")), "N, N and 1.234 others");
}

TEST(NotificationWording, NamesRecipientsInOrderWithRepeats) {
    // The third recipient repeats the first and must still be counted: dropping repeats would
    // leave two names and no "1 other". The second has a blank name and appears by address.
    const std::vector<MailAddress> recipients{
        {.name = " Bo  Li ", .email = "bo@x"}, {.name = "   ", .email = "cy@x"}, {.name = " Bo  Li ", .email = "bo@x"}};
    EXPECT_EQ(Wording::recipientsLine(recipients, kEnglish), "Bo Li, cy@x and 1 other");
    EXPECT_EQ(Wording::recipientsLine({}, kEnglish), "");
}

// The same instant reads 9:15 in Berlin and 8:15 in UTC, so the hour has to come from the calendar
// passed in, not from the machine's zone.
TEST(NotificationWording, TellsTheClockTimeInTheCalendarsZone) {
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin");
    const Calendar utc = *Calendar::gregorian("UTC");
    EXPECT_EQ(Wording::clockTime(Timestamp{1768464900000}, berlin), "9:15");   // 08:15 UTC in winter
    // Just past midnight the hour is a bare 0 and the minutes are padded, two rules that a later
    // hour such as 9:15 would not show.
    EXPECT_EQ(Wording::clockTime(Timestamp{1768431900000}, berlin), "0:05");   // 23:05 UTC the day before
    // This instant is 21:59:59 UTC, two hours behind Berlin in summer. The seconds are dropped,
    // not rounded, or the result would be 0:00.
    EXPECT_EQ(Wording::clockTime(Timestamp{1782943199000}, berlin), "23:59");  // summer time
    EXPECT_EQ(Wording::clockTime(Timestamp{1768464900000}, utc), "8:15");
    EXPECT_EQ(Wording::clockTime(Timestamp{0}, utc), "0:00");
}

TEST(NotificationWording, WritesTheOutgoingNotices) {
    // One recipient has a name and the other only an address, so each line naming them shows both
    // forms.
    const std::vector<MailAddress> two{{.name = "Ann", .email = "ann@x"}, {.name = std::nullopt, .email = "bo@x"}};
    // The notices clip at the policy's own text limit, not at one given here. The expected 139
    // letters and ellipsis hold only while that limit is 140, so changing it means changing this
    // case.
    const std::string longSubject = repeated("s", 141);
    const Calendar utc = *Calendar::gregorian("UTC");
    const Timestamp lateAt{1768464900000};  // 08:15 UTC
    const struct {
        const char* name;
        // The texts are made while the table is being built, before the loop sets its trace, so an
        // exception from a wording function would appear without the case's name.
        NotificationText text, expected;
    } cases[] = {
        {"send failure",
         Wording::sendFailureText(two, " Q3\nreport ", true, kEnglish),
         {"Couldn\u2019t send. Try again", "To Ann and bo@x", "Q3 report"}},
        {"send failure without recipients or subject",
         Wording::sendFailureText({}, "  ", true, kEnglish),
         {"Couldn\u2019t send. Try again", std::nullopt, "No subject"}},
        {"send failure with a long subject",
         Wording::sendFailureText(two, longSubject, true, kEnglish),
         {"Couldn\u2019t send. Try again", "To Ann and bo@x", repeated("s", 139) + "…"}},
        {"send failure hidden",
         Wording::sendFailureText(two, "Q3", false, kEnglish),
         {"Couldn\u2019t send. Try again", std::nullopt, ""}},
        {"no reply",
         Wording::noReplyText(two, "Q3", true, kEnglish),
         {"No reply from Ann and bo@x", std::nullopt, "Q3"}},
        {"no reply without recipients",
         Wording::noReplyText({}, "", true, kEnglish),
         {"No reply yet", std::nullopt, "No subject"}},
        {"no reply hidden", Wording::noReplyText(two, "Q3", false, kEnglish), {"No reply yet", std::nullopt, ""}},
        {"scheduled mail on time",
         Wording::scheduledSentText(two, "Q3", std::nullopt, utc, true, kEnglish),
         {"Sent to Ann and bo@x", std::nullopt, "Q3"}},
        {"scheduled mail on time without recipients",
         Wording::scheduledSentText({}, "Q3", std::nullopt, utc, true, kEnglish),
         {"Scheduled mail sent", std::nullopt, "Q3"}},
        {"scheduled mail on time hidden",
         Wording::scheduledSentText(two, "Q3", std::nullopt, utc, false, kEnglish),
         {"Scheduled mail sent", std::nullopt, ""}},
        {"scheduled mail late",
         Wording::scheduledSentText(two, "", lateAt, utc, true, kEnglish),
         {"Sent late, at 8:15", "To Ann and bo@x", "No subject"}},
        {"scheduled mail late without recipients",
         Wording::scheduledSentText({}, "Q3", lateAt, utc, true, kEnglish),
         {"Sent late, at 8:15", std::nullopt, "Q3"}},
        {"scheduled mail late hidden keeps the time",
         Wording::scheduledSentText(two, "Q3", lateAt, utc, false, kEnglish),
         {"Sent late, at 8:15", std::nullopt, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

}  // namespace
}  // namespace velmo
