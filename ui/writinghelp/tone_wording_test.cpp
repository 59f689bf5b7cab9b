/*
 * Pins the exact sentences ToneWording builds: the counted ones at their singular, plural and zero
 * edges, the learned line across a time zone boundary, and the failure text phase by phase. The
 * failure texts are compared as optionals, so "no text" and "empty text" count as different
 * results. A change of wording in WritingHelpWording can fail these tests too, because failure()
 * passes failed phases on to it.
 */
#include "ui/writinghelp/tone_wording.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

using WordedPhase = ToneProfileModel::Phase;

TEST(ToneWording, CountsAreWrittenAsPlainDigits) {
    EXPECT_EQ(ToneWording::sendNotice(0), "Needs sent mail on this computer. Nothing is sent.");
    EXPECT_EQ(ToneWording::sendNotice(1),
              "Sends your last sent mail, without quotes or addresses, to Anthropic once.");
    EXPECT_EQ(ToneWording::sendNotice(50),
              "Sends your last 50 sent mails, without quotes or addresses, to Anthropic once.");
    // 1200 is the case that would show a grouping separator: "1,200" would fail here, while 50
    // reads the same either way.
    EXPECT_EQ(ToneWording::sendNotice(1200),
              "Sends your last 1200 sent mails, without quotes or addresses, to Anthropic once.");
    // At 0 the count is left out entirely; from 1 upwards it is appended, as with 350.
    EXPECT_EQ(ToneWording::progress(0), "Reading your mails");
    EXPECT_EQ(ToneWording::progress(350), "Reading your mails, 350 characters so far");
}

TEST(ToneWording, TheLearnedLineNamesTheDayAndOneMailOrTheCount) {
    // New York is five hours behind UTC in December, so the instant built below, 04:30 UTC on the
    // 30th, falls at 23:30 on the 29th. A formatter that ignored the calendar's zone would print
    // Dec 30.
    const Calendar york = *Calendar::gregorian("America/New_York", "en_US");
    const Locale english = *Locale::named("en_US");
    // 2026-12-29 23:30 in New York is already the 30th in UTC: the day is the calendar's.
    const auto on = std::chrono::sys_days{std::chrono::December / 30 / 2026} + std::chrono::hours(4) +
                    std::chrono::minutes(30);
    EXPECT_EQ(ToneWording::learnedLine(on, 1, york, english), "Learned on Dec 29, 2026 from one mail");
    // Zero is not treated like one: it goes through the plural branch with its digit.
    EXPECT_EQ(ToneWording::learnedLine(on, 0, york, english), "Learned on Dec 29, 2026 from 0 mails");
    EXPECT_EQ(ToneWording::learnedLine(on, 12, york, english), "Learned on Dec 29, 2026 from 12 mails");
}

TEST(ToneWording, EachPhaseHasItsFailureText) {
    using Case = AssistError::Case;
    // Each row pairs a phase with the whole text expected for it. The numbers given to
    // rateLimited, server, network and keyUnavailable appear in none of the expected sentences,
    // and server(503) and network(-1001) share one text. Both incomplete reasons are listed to
    // show that the reason does not alter the sentence.
    const struct {
        WordedPhase phase;
        std::optional<std::string> text;
    } cases[] = {
        {WordedPhase::learning(0), std::nullopt},
        {WordedPhase::idle(), std::nullopt},
        {WordedPhase::incomplete(AssistIncomplete::outputLimit), "The answer was cut short, so nothing was changed. Try again."},
        {WordedPhase::incomplete(AssistIncomplete::noSuggestion), "The answer was cut short, so nothing was changed. Try again."},
        {WordedPhase::nothingToLearn(), "No sent mail with your own words is on this computer yet."},
        {WordedPhase::declined(), "Anthropic declined to describe the tone. Nothing was changed."},
        {WordedPhase::unavailable(), "Turn on the writing help to learn your tone."},
        {WordedPhase::failed(AssistError::invalidRequest("bad")), "The answer didn\u2019t come back in a usable form. Try again."},
        {WordedPhase::failed(AssistError::rateLimited(std::chrono::seconds(3))), "Anthropic is busy right now. Try again in a moment."},
        {WordedPhase::failed(AssistError::server(503)), "Couldn\u2019t reach Anthropic. Try again."},
        {WordedPhase::failed(AssistError::network(-1001)), "Couldn\u2019t reach Anthropic. Try again."},
        {WordedPhase::failed(AssistError(Case::emptyInput)), "Write a few words first, or say what the mail should say."},
        {WordedPhase::failed(AssistError(Case::billing)), "The writing help isn\u2019t available right now. Try again later."},
        {WordedPhase::failed(AssistError(Case::requestTooLarge)), "This conversation is too long to send in full."},
        {WordedPhase::failed(AssistError(Case::offline)), "You\u2019re offline. Rewrite needs a connection."},
        {WordedPhase::failed(AssistError(Case::memoryUnavailable)), "Couldn\u2019t read your writing notes. Try again."},
        {WordedPhase::failed(AssistError(Case::cancelled)), ""},
        {WordedPhase::failed(AssistError(Case::notSignedIn)),
         "Rewrite needs a signed-in Google account. Sign in again in Settings."},
        {WordedPhase::failed(AssistError(Case::relayUnauthorized)),
         "Velmo\u2019s relay didn\u2019t accept this computer. Signing in again in Settings may help."},
        {WordedPhase::failed(AssistError(Case::dailyLimitReached)), "Rewrite reached today\u2019s limit. It\u2019s back tomorrow."},
        {WordedPhase::failed(AssistError::keyUnavailable(-25300)),
         "Couldn\u2019t read the writing help\u2019s key from the keyring. Try again."},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message by its expected text; rows that expect no text are
        // labelled "none", since an empty optional has nothing to print.
        SCOPED_TRACE(c.text.value_or("none"));
        // Compares optional with optional: the cancelled row must yield a present empty string,
        // while learning and idle must yield nullopt.
        EXPECT_EQ(ToneWording::failure(c.phase), c.text);
    }
}

}  // namespace
}  // namespace velmo
