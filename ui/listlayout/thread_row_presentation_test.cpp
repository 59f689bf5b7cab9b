#include "ui/listlayout/thread_row_presentation.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Objects at namespace scope in one file are initialised from top to bottom. The moment below
// needs this calendar and the formatter needs all three, so the order must stay.
const Calendar kRowPresYork = *Calendar::gregorian("America/New_York", "en_US");
const Locale kRowPresEnglish = *Locale::named("en_US");
// Tuesday 19 March 2024, 10:00 in New York.
const Calendar::Date kRowPresNow = *kRowPresYork.dateFrom({2024, 3, 19, 10, 0, 0});
const RowTimeFormatter kRowPresTime(kRowPresNow, kRowPresYork, kRowPresEnglish);

// One participant and one message: the row then shows the full sender name and no message count.
// The account id "a1" is the key that the account label case looks up.
ThreadSummary rowPresThread() {
    ThreadSummary thread;
    thread.id = {"a1", "t1"};
    thread.subject = "Quarterly numbers";
    thread.snippet = "See attached";
    thread.participants = {{"Ann Lee", "ann@x.org"}};
    thread.lastDate = kRowPresNow - 3h;
    thread.messageCount = 1;
    return thread;
}

// Passes no account labels, as for a list of one account. The defaults stand for a list outside
// search with no known spaces.
ThreadRowPresentation rowPres(const ThreadSummary& thread, const std::map<std::string, std::string>& spaces = {},
                              const std::optional<std::string>& currentSpace = std::nullopt,
                              const std::vector<std::string>& terms = {}) {
    return ThreadRowPresentation(thread, spaces, kRowPresTime, currentSpace, {}, terms);
}

// Two or more participants are cut to their first words, and those past the second are only
// counted: five give 5 - 2 = "+3".
TEST(ThreadRowPresentation, SenderLineNamesUpToTwoAndCountsTheRest) {
    const std::vector<Participant> five = {{"Ann Lee", "a@x"}, {"Bob Stone", "b@x"}, {"C", "c@x"}, {"D", "d@x"},
                                           {"E", "e@x"}};
    const struct {
        const char* name;
        std::vector<Participant> participants;
        std::string expected;
    } cases[] = {
        {"none", {}, "Unknown sender"},
        {"empty name gives the address", {{"", "ann@x.org"}}, "ann@x.org"},
        {"one keeps the whole name", {{"Ann Lee", "a@x"}}, "Ann Lee"},
        {"two short names", {{"Ann Lee", "a@x"}, {"Bob Stone", "b@x"}}, "Ann, Bob"},
        {"five", five, "Ann, Bob +3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(senderLine(c.participants), c.expected);
    }
}

// A draft result wins over pending; pending and failed win over a snooze, and a snooze over the
// plain time. Muting is decided apart from the text: a failed thread that is also snoozed shows
// the failure and is still subdued.
TEST(ThreadRowPresentation, TrailingTextAndMutingFollowTheLocalStateThenTheSearchLocation) {
    using Trailing = ThreadRowPresentation::Trailing;
    const auto wake = kRowPresNow + 23h;  // Wednesday 9:00
    const struct {
        const char* name;
        ThreadLocalState state;
        bool snoozed;
        std::optional<ThreadLocation> location;
        Trailing expected;
        bool muted;
    } cases[] = {
        {"pending and snoozed", ThreadLocalState::pending, true, {}, Trailing::status("Syncing"), true},
        {"failed", ThreadLocalState::failed, false, {}, Trailing::failure("Not synced"), false},
        {"failed and snoozed", ThreadLocalState::failed, true, {}, Trailing::failure("Not synced"), true},
        {"synced", ThreadLocalState::synced, false, {}, Trailing::time(kRowPresTime.string(kRowPresNow - 3h)), false},
        {"snoozed", ThreadLocalState::synced, true, {}, Trailing::status("Until " + kRowPresTime.wakeString(wake)),
         true},
        {"scheduled result", ThreadLocalState::synced, false, ThreadLocation::scheduled,
         Trailing::status(kRowPresTime.wakeString(kRowPresNow - 3h)), false},
        {"draft result even while pending", ThreadLocalState::pending, false, ThreadLocation::drafts,
         Trailing::status("Draft"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh thread for each case, so a snooze or match set by one does not carry over to the
        // next.
        auto thread = rowPresThread();
        thread.localState = c.state;
        if (c.snoozed) thread.snoozedUntil = wake;
        if (c.location) thread.match = SearchMatch{*c.location};
        const auto row = rowPres(thread);
        EXPECT_EQ(row.trailing, c.expected);
        EXPECT_EQ(row.isMuted, c.muted);
        EXPECT_EQ(row.isSnoozed, c.snoozed);
        // A draft says "Draft" at its edge and names no location; a scheduled send does.
        EXPECT_EQ(row.location.has_value(), c.location == ThreadLocation::scheduled);
    }
}

// "home" is the current space and "gone" has no name, which leaves Work, Club and Trips: two
// become chips and the third is counted as hidden. The full list keeps the current space. Both
// follow the order of the thread's ids, not the map's sorted keys.
TEST(ThreadRowPresentation, ChipsLeaveOutTheCurrentAndUnknownSpaces) {
    auto thread = rowPresThread();
    thread.spaceIDs = {"work", "home", "gone", "club", "trips"};
    const std::map<std::string, std::string> spaces = {
        {"work", "Work"}, {"home", "Home"}, {"club", "Club"}, {"trips", "Trips"}};
    const auto row = rowPres(thread, spaces, "home");
    EXPECT_EQ(row.spaceChips, (std::vector<std::string>{"Work", "Club"}));
    EXPECT_EQ(row.hiddenSpaceCount, 1);
    EXPECT_EQ(row.allSpaceNames, (std::vector<std::string>{"Work", "Home", "Club", "Trips"}));
}

TEST(ThreadRowPresentation, SnippetSubjectAndHighlights) {
    auto thread = rowPresThread();
    thread.isLastFromMe = true;
    thread.subject = "";
    EXPECT_EQ(rowPres(thread).snippet, "You: See attached");
    EXPECT_EQ(rowPres(thread).subject, "No subject");

    // The match's own snippet replaces the thread's and takes no "You: ", though the last message
    // is still from me. Ranges end one past the match: "attached" starts at 4 and has 8 letters,
    // hence 4 to 12. The folded "ann" finds "Ann".
    thread.match = SearchMatch{ThreadLocation::archive, "the attached budget"};
    const auto found = rowPres(thread, {}, std::nullopt, {"attached", "subject", "ann"});
    EXPECT_EQ(found.snippet, "the attached budget");
    EXPECT_EQ(found.location, "Archived");
    EXPECT_TRUE(found.subjectMatches.empty());  // "No subject" is not the thread's text
    EXPECT_EQ(found.snippetMatches, (ThreadRowPresentation::Ranges{{4, 12}}));
    EXPECT_EQ(found.senderMatches, (ThreadRowPresentation::Ranges{{0, 3}}));
}

TEST(ThreadRowPresentation, OffersALoginCodeForFifteenMinutesAfterItsMessage) {
    auto thread = rowPresThread();
    thread.loginCode = "123456";
    // One second of the 900 is left, so the row still takes the code and its expiry lies one
    // second after the fixed moment.
    thread.lastDate = kRowPresNow - 899s;
    const auto fresh = rowPres(thread);
    ASSERT_EQ(fresh.loginCode, "123456");
    EXPECT_EQ(fresh.loginCodeExpiry, thread.lastDate + 900s);
    EXPECT_EQ(fresh.loginCodeChip(kRowPresNow), "Copy 123 456");
    // The expiry instant itself is already too late. A row outlives the moment it was built, so
    // the chip compares the time again on each call.
    EXPECT_EQ(fresh.loginCodeChip(thread.lastDate + 900s), std::nullopt);

    thread.lastDate = kRowPresNow - 900s;
    EXPECT_EQ(rowPres(thread).loginCode, std::nullopt);
    thread.lastDate = kRowPresNow + 300s;  // a sender's clock a little ahead
    EXPECT_EQ(rowPres(thread).loginCode, "123456");
    // The skew limit is inclusive: 300 seconds ahead is accepted, 301 is not.
    thread.lastDate = kRowPresNow + 301s;
    EXPECT_EQ(rowPres(thread).loginCode, std::nullopt);
}

// "+1" counts the third participant, who is "Me", while the separate "me" comes from the flag;
// neither replaces the other.
TEST(ThreadRowPresentation, SpeaksTheRowAsOneSentence) {
    auto thread = rowPresThread();
    thread.participants = {{"Ann Lee", "a@x"}, {"Bob Stone", "b@x"}, {"Me", "me@x"}};
    thread.includesMe = true;
    thread.messageCount = 3;
    thread.isUnread = true;
    thread.spaceIDs = {"work"};
    thread.snoozedUntil = *kRowPresYork.dateFrom({2024, 3, 23, 9, 0, 0});
    const auto row = rowPres(thread, {{"work", "Work"}});
    EXPECT_EQ(row.accessibilityLabel(), "Ann, Bob +1, me, Quarterly numbers, 3 messages, Unread, In Work, Snoozed, Until " +
                                            kRowPresTime.wakeString(*thread.snoozedUntil));
    EXPECT_EQ(row.messageCount, 3);

    // Built directly because the helper always passes empty account labels.
    auto labelled = ThreadRowPresentation(rowPresThread(), {}, kRowPresTime, std::nullopt, {{"a1", "Work"}}, {});
    EXPECT_EQ(labelled.account, "Work");
    EXPECT_EQ(labelled.messageCount, std::nullopt);
    EXPECT_NE(labelled.accessibilityLabel().find(", Account Work, "), std::string::npos);
}

TEST(ThreadRowGeometry, DividesTheRowForBothDensities) {
    using Span = ThreadRowGeometry::Span;
    // Text ends at 600 - 24 = 576 and the time starts at 576 - 50 = 526. The sender takes its
    // maximum of 148 from 32, to 180; the subject lies between gaps of 12, from 192 to 514.
    const ThreadRowGeometry compact({600, 36}, Layout::RowDensity::compact, 50);
    EXPECT_EQ(compact.text, Span(32, 576));
    EXPECT_EQ(compact.time, Span(526, 576));
    EXPECT_EQ(compact.sender, Span(32, 180));
    EXPECT_EQ(compact.subjectLine, Span(192, 514));
    EXPECT_EQ(compact.cardRect, (Rect{{8, 2}, {584, 32}}));

    // The time starts at 576 - 44 = 532 and the sender ends a gap earlier, at 520. The subject has
    // a line of its own and so runs the full text width.
    const ThreadRowGeometry twoLine({600, 64}, Layout::RowDensity::twoLine, 30);  // the time keeps 44
    EXPECT_EQ(twoLine.time, Span(532, 576));
    EXPECT_EQ(twoLine.sender, Span(32, 520));
    EXPECT_EQ(twoLine.subjectLine, Span(32, 576));

    for (const auto density : {Layout::RowDensity::compact, Layout::RowDensity::twoLine}) {
        // Text would run from 32 to 50 - 24 = 26; the span lifts its end to its start, giving
        // width 0 instead of -6.
        const ThreadRowGeometry narrow({50, 36}, density, 50);
        for (const auto& span : {narrow.text, narrow.time, narrow.sender, narrow.subjectLine}) {
            EXPECT_EQ(span.width(), 0);
        }
    }
}

using RowPresLine = std::string;
using RowPresCut = RowLineCut::Cut<RowPresLine>;

// A typesetter whose glyphs are 10 points wide and which overshoots each truncation by `over`.
RowLineCut::Truncate<RowPresLine> rowPresTruncator(double over, int* calls) {
    // The counter is held by pointer, so the caller's int must outlive the returned function.
    // Calls that yield no line count too.
    return [over, calls](const RowPresLine& line, double width, const RowPresLine& token) -> std::optional<RowPresCut> {
        ++*calls;
        // Room for the token is taken off first and part glyphs are dropped: width 55 gives 5.5 -
        // 1 = 4.5, so 4 are kept. The floor of zero keeps a negative number out of the unsigned
        // cast.
        const auto keep = static_cast<std::size_t>(std::max(0.0, width / 10 - static_cast<double>(token.size())));
        if (keep == 0) return std::nullopt;
        const auto text = line.substr(0, keep) + token;
        return RowPresCut{text, static_cast<double>(text.size()) * 10 + over};
    };
}

TEST(RowLineCut, EndsWithinTheWidthOrFallsBackToTheToken) {
    const RowPresCut line{"abcdefghij", 100};
    const RowPresCut token{"~", 10};
    int calls = 0;
    // A width equal to the line's counts as fitting, so the typesetter is not asked.
    EXPECT_EQ(RowLineCut::cut(line, 100.0, token, rowPresTruncator(0, &calls))->line, "abcdefghij");
    EXPECT_EQ(calls, 0);

    const auto exact = RowLineCut::cut(line, 55.0, token, rowPresTruncator(0, &calls));
    EXPECT_EQ(exact->line, "abcd~");

    calls = 0;  // overshooting by 7 points: the second aim is lower by 7.5
    // The first try keeps five letters and measures 60 + 7 = 67. The aim drops to 60 - 7.5 = 52.5,
    // which keeps four letters and measures 57.
    const auto overshot = RowLineCut::cut(line, 60.0, token, rowPresTruncator(7, &calls));
    ASSERT_TRUE(overshot);
    EXPECT_LE(overshot->width, 60);
    EXPECT_EQ(overshot->line, "abcd~");
    EXPECT_EQ(calls, 2);

    calls = 0;  // never within the width: four attempts at most, then the token
    // The first result is 1060 wide, which takes the aim from 60 to -940.5 and ends the loop after
    // one call. The token, 10 wide, then fits.
    const auto token_only = RowLineCut::cut(line, 60.0, token, rowPresTruncator(1000, &calls));
    EXPECT_EQ(token_only->line, "~");
    EXPECT_LE(calls, 4);

    // At width 0 no truncation is tried; at 5 the typesetter returns none. The token is too wide
    // for both, so nothing is left to draw.
    EXPECT_FALSE(RowLineCut::cut(line, 0.0, token, rowPresTruncator(0, &calls)));
    EXPECT_FALSE(RowLineCut::cut(line, 5.0, token, rowPresTruncator(0, &calls)));
}

}  // namespace
}  // namespace velmo
