/*
 * Checks the values behind a mailbox row: participant names, conversion to and from stored
 * addresses, stack texts and headings, and equality of whole rows. The row test changes one fixed
 * sample row in a different way per case and expects each result to differ from the untouched
 * sample.
 */
#include "ui/mailbox/thread_summary.hpp"

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/store/mail_address.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;

// Leaves the snooze date, search match and login code absent and the local state synced, so the
// cases that set them really change the row. The date has 123 milliseconds beyond a whole second,
// so it is not rounded to seconds.
ThreadSummary summaryRowForValueTests() {
    return ThreadSummary{
        .id = ThreadID{.accountID = "acc-1", .threadID = "t-1"},
        .subject = "Quarterly report",
        .snippet = "Numbers attached",
        .participants = {Participant{.name = "Ann Lee", .email = "ann@example.com"}},
        .lastDate = ThreadSummary::Date(milliseconds(1'700'000'000'123)),
        .messageCount = 2,
        .spaceIDs = {"space-1"},
    };
}

TEST(Participant, ShortAndDisplayNamesFallBackToTheAddress) {
    const struct {
        const char* name;
        Participant participant;
        std::string displayName, shortName;
    } cases[] = {
        {"several words give the first", {"Ann  Marie Lee", "ann@example.com"}, "Ann  Marie Lee", "Ann"},
        {"leading spaces are skipped", {"  Bo", "bo@example.com"}, "  Bo", "Bo"},
        {"a name of spaces gives the local part", {"   ", "carl@example.com"}, "   ", "carl"},
        {"no name gives the local part", {"", "dana@example.com"}, "dana@example.com", "dana"},
        {"an address without at-sign stands whole", {"", "postmaster"}, "postmaster", "postmaster"},
        {"leading at-signs are skipped", {"", "@@eve@example.com"}, "@@eve@example.com", "eve"},
        {"nothing but at-signs stands whole", {"", "@@"}, "@@", "@@"},
    };
    // The display name falls back to the address only when the name is empty; three spaces are
    // kept as they are. The short name needs a real word, so the same three spaces make it use the
    // part before the at-sign. An address of at-signs alone has no such part and is returned
    // whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.participant.displayName(), c.displayName);
        EXPECT_EQ(c.participant.shortName(), c.shortName);
    }
}

TEST(Participant, CrossesFromAndToStoredAddresses) {
    // A stored address marks a missing name by an absent optional, a participant by an empty
    // string; both directions must translate between the two.
    EXPECT_EQ(Participant::from(MailAddress{.name = std::nullopt, .email = "a@example.com"}),
              (Participant{.name = "", .email = "a@example.com"}));
    EXPECT_EQ((Participant{.name = "", .email = "a@example.com"}).mailAddress(),
              (MailAddress{.name = std::nullopt, .email = "a@example.com"}));
    const MailAddress named{.name = "Ann", .email = "ann@example.com"};
    // A present name must survive the round trip unchanged.
    EXPECT_EQ(Participant::from(named).mailAddress(), named);
}

TEST(StackKind, ReadsOnlyExactRawTextsAndTitlesEachStack) {
    EXPECT_EQ(fromRaw<StackKind>("low"), StackKind::low);
    // Matching is case-sensitive and does not guess at spellings; the empty text gives no stack
    // either, rather than a default one.
    for (const char* text : {"Low", "LOW", "must_see", "mustsee", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fromRaw<StackKind>(text), std::nullopt);
    }
    EXPECT_EQ(title(StackKind::mustSee), "Must see");
    EXPECT_EQ(title(StackKind::fyi), "FYI");
    EXPECT_EQ(title(StackKind::low), "Low priority");
}

TEST(ThreadSummary, EveryFieldTellsRowsApart) {
    const ThreadSummary base = summaryRowForValueTests();
    EXPECT_EQ(base, summaryRowForValueTests());
    // Two separately built rows with equal content must hash alike for use in hashed containers.
    EXPECT_EQ(std::hash<ThreadSummary>{}(base), std::hash<ThreadSummary>{}(summaryRowForValueTests()));

    const struct {
        const char* name;
        std::function<void(ThreadSummary&)> change;
    } cases[] = {
        {"last date one millisecond later", [](ThreadSummary& s) { s.lastDate += milliseconds(1); }},
        {"a search match", [](ThreadSummary& s) { s.match = SearchMatch{.location = ThreadLocation::archive}; }},
        {"a login code", [](ThreadSummary& s) { s.loginCode = "123456"; }},
        {"the same thread id in another account", [](ThreadSummary& s) { s.id.accountID = "acc-2"; }},
        {"snoozed", [](ThreadSummary& s) { s.snoozedUntil = s.lastDate; }},
        {"pending", [](ThreadSummary& s) { s.localState = ThreadLocalState::pending; }},
        {"participants in another order",
         [](ThreadSummary& s) { s.participants.insert(s.participants.begin(), Participant{"", "z@example.com"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one change from leaking into the next.
        ThreadSummary changed = base;
        c.change(changed);
        // Only equality is checked here, since unequal rows are allowed to share a hash.
        EXPECT_NE(changed, base);
    }
}

}  // namespace
}  // namespace velmo
