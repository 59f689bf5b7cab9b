/*
 * Checks the exact strings ThreadWording produces against a fixed New York calendar and US English
 * locale. Most expectations go through one shared wording set at a minute past midnight, while the
 * date cases build a wording for each moment, because the moment is fixed at construction. Small
 * builders supply dates, participants and messages, and each test then sets only the fields it
 * needs. The tabled tests open a SCOPED_TRACE per row, so a failure names the row it came from.
 */
#include "ui/reading/thread_wording.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// New York keeps its clocks changing, so the tests see that days follow the calendar's zone.
const Calendar kWordingYork = *Calendar::gregorian("America/New_York", "en_US");
// The calendar and the locale must stay above kWording: constants at namespace scope in one file
// are initialized in the order they are written, and kWording is built from both.
const Locale kWordingUS = *Locale::named("en_US");

// ICU 72 writes a narrow no-break space between the time and the day period in English.
std::string clock(const char* time, const char* period) { return std::string(time) + "\u202f" + period; }

// Reads its arguments as New York wall-clock time, with seconds at zero. Leaving out hour and
// minute gives midnight at the start of that day.
ThreadWording::Date wordingDate(int year, int month, int day, int hour = 0, int minute = 0) {
    return *kWordingYork.dateFrom({year, month, day, hour, minute, 0});
}

ThreadWording wordingAt(ThreadWording::Date now) {
    return ThreadWording(now, kWordingYork, kWordingUS, {"Me@Example.com"});
}

// At 00:01, a message from 23:59 is two minutes old and yet belongs to yesterday. The year 2024
// also decides which dates below are written with their year.
const ThreadWording kWording = wordingAt(wordingDate(2024, 3, 21, 0, 1));

Participant person(std::string name, std::string email) { return {std::move(name), std::move(email)}; }

// Position 3 gives the id "m3" to both the message and its summary. Date, preview and unread state
// keep their defaults until a test sets them, and isFromMe is passed separately from the sender's
// address.
ThreadMessage wordingMessage(int position, std::optional<Participant> from, MessageMode mode = MessageMode::conversation,
                      bool isFromMe = false) {
    ThreadMessage result;
    result.id = "m" + std::to_string(position);
    result.position = position;
    result.summary.id = result.id;
    result.summary.from = std::move(from);
    result.summary.isFromMe = isFromMe;
    result.mode = mode;
    return result;
}

TEST(ThreadWording, LabelsTheReplyButtonAfterTheNewestOtherSender) {
    const auto dudu = person("Dudu Berg", "dudu.berg@example.com");
    const auto bare = person("", "dudu.berg@example.com");
    const auto me = wordingMessage(9, person("Me", "me@example.com"), MessageMode::conversation, true);
    // The third row shows that the search ends at the newest message not from the user: its sender
    // is missing, so the label is plain "Reply" and does not fall back to the older message from
    // Dudu. The mode changes the wording for one and the same person, "Dudu" in a conversation and
    // "Dudu Berg" in a document.
    const struct {
        const char* name;
        std::vector<ThreadMessage> messages;
        const char* expected;
    } cases[] = {
        {"all from me", {me, me}, "Reply"},
        {"no messages", {}, "Reply"},
        {"the newest other sender has no address", {wordingMessage(1, dudu), wordingMessage(2, std::nullopt), me}, "Reply"},
        {"conversation: first word of the name", {wordingMessage(1, dudu), me}, "Reply to Dudu"},
        {"conversation without a name: the local part", {wordingMessage(1, bare)}, "Reply to dudu.berg"},
        {"document: the full name", {wordingMessage(1, dudu, MessageMode::document)}, "Reply to Dudu Berg"},
        {"document without a name: the address", {wordingMessage(1, bare, MessageMode::document)},
         "Reply to dudu.berg@example.com"},
        {"the newest other sender wins", {wordingMessage(1, dudu), wordingMessage(2, person("Ann Lee", "ann@example.com")), me},
         "Reply to Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kWording.replyLabel(c.messages), c.expected);
    }
}

TEST(ThreadWording, ListsParticipantsCountingOnlyThoseBeyondSix) {
    const auto people = [](int count) {
        std::vector<Participant> result;
        for (int index = 0; index < count; ++index) {
            result.push_back(person(std::string(1, static_cast<char>('A' + index)), "p" + std::to_string(index) + "@x.org"));
        }
        return result;
    };
    // "me" does not use up one of the six places: eight people and the user give A to F, then
    // "me", then 8 - 6 = 2 more. The comma before "and" belongs to the locale's list of up to six
    // names; the "and 1 more" form has none.
    const struct {
        const char* name;
        std::vector<Participant> participants;
        bool includesMe;
        const char* expected;
    } cases[] = {
        {"six: the and-list", people(6), false, "A, B, C, D, E, and F"},
        {"seven", people(7), false, "A, B, C, D, E, F and 1 more"},
        {"eight and the user", people(8), true, "A, B, C, D, E, F, me and 2 more"},
        {"two and the user", people(2), true, "A, B, and me"},
        {"only the user", {}, true, "me"},
        {"nobody", {}, false, "Unknown sender"},
        {"a nameless participant by address", {person("", "zed@x.org")}, false, "zed@x.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadSummary thread;
        thread.participants = c.participants;
        thread.includesMe = c.includesMe;
        EXPECT_EQ(kWording.participantsLine(thread), c.expected);
    }
}

TEST(ThreadWording, WritesRecipientsShortAndInFull) {
    // Three in To, one in Cc and one in Bcc make five, so the first three are written and 5 - 3 =
    // 2 are counted. The second person becomes "me" through the address, although the name given
    // is "Myself".
    MessageSummary five;
    five.to = {person("Ann", "ann@x.org"), person("Myself", "ME@EXAMPLE.COM"), person("", "cy@x.org")};
    five.cc = {person("Dee", "dee@x.org")};
    five.bcc = {person("Eve", "eve@x.org")};
    EXPECT_EQ(kWording.recipientsLine(five), "To: Ann, me, cy@x.org and 2 more");
    EXPECT_TRUE(kWording.hasRecipients(five));

    // Exactly three people fit without a count, so the line is a plain and-list. It starts with
    // "To: " even though the To list is empty, while the expanded groups keep the real labels and
    // leave the empty To out.
    MessageSummary three;
    three.cc = {person("Ann", "ann@x.org")};
    three.bcc = {person("Bo", "bo@x.org"), person("", "cy@x.org")};
    EXPECT_EQ(kWording.recipientsLine(three), "To: Ann, Bo, and cy@x.org");
    EXPECT_EQ(kWording.recipientGroups(three),
              (std::vector<ThreadWording::RecipientGroup>{{"Cc", "Ann <ann@x.org>"}, {"Bcc", "Bo <bo@x.org>, cy@x.org"}}));
    EXPECT_EQ(kWording.recipientLists(three),
              (std::vector<ThreadWording::RecipientList>{{"Cc", three.cc}, {"Bcc", three.bcc}}));

    // With no recipients the short line still says something, whereas the expanded groups are
    // empty.
    const MessageSummary none;
    EXPECT_EQ(kWording.recipientsLine(none), "To: nobody listed");
    EXPECT_FALSE(kWording.hasRecipients(none));
    EXPECT_TRUE(kWording.recipientGroups(none).empty());
    EXPECT_TRUE(kWording.recipientLists(none).empty());
}

TEST(ThreadWording, NamesTheSender) {
    MessageSummary named;
    named.from = person("Ann Lee", "ann@x.org");
    EXPECT_EQ(kWording.senderName(named), "Ann Lee");
    EXPECT_EQ(kWording.senderAddress(named), "ann@x.org");

    // Without a name the address already serves as the name, so returning it again from
    // senderAddress would show it twice.
    MessageSummary bare;
    bare.from = person("", "ann@x.org");
    EXPECT_EQ(kWording.senderName(bare), "ann@x.org");
    EXPECT_EQ(kWording.senderAddress(bare), std::nullopt);

    EXPECT_EQ(kWording.senderName(MessageSummary{}), "Unknown sender");
    EXPECT_EQ(kWording.senderAddress(MessageSummary{}), std::nullopt);
}

TEST(ThreadWording, DatesMessagesByTheirDay) {
    // One instant is read from several moments, so only the reader's day changes the result.
    const auto lateYesterday = wordingDate(2024, 3, 20, 23, 59);
    // Days are compared by calendar date, not by hours passed. In the last row the clocks go
    // forward on March 10, so the two moments lie 45.5 hours apart, and the message still counts
    // as yesterday's.
    const struct {
        const char* name;
        ThreadWording::Date now;
        ThreadWording::Date date;
        std::string expected;
    } cases[] = {
        {"23:59 yesterday read at 00:01", wordingDate(2024, 3, 21, 0, 1), lateYesterday, "Yesterday, " + clock("11:59", "PM")},
        {"the same read two days later", wordingDate(2024, 3, 22, 0, 1), lateYesterday, "Mar 20, " + clock("11:59", "PM")},
        {"three days ago: no weekday", wordingDate(2024, 3, 23, 12), lateYesterday, "Mar 20, " + clock("11:59", "PM")},
        {"today", wordingDate(2024, 3, 21, 18), wordingDate(2024, 3, 21, 15, 5), clock("3:05", "PM")},
        {"later today is still today", wordingDate(2024, 3, 21, 8), wordingDate(2024, 3, 21, 15, 5), clock("3:05", "PM")},
        {"tomorrow is dated", wordingDate(2024, 3, 21, 18), wordingDate(2024, 3, 22, 9), "Mar 22, " + clock("9:00", "AM")},
        {"another year adds it", wordingDate(2024, 1, 2, 9), wordingDate(2023, 3, 5, 15, 5), "Mar 5, 2023, " + clock("3:05", "PM")},
        {"yesterday across the clock change", wordingDate(2024, 3, 10, 23), wordingDate(2024, 3, 9, 0, 30), "Yesterday, " + clock("12:30", "AM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordingAt(c.now).messageDate(c.date), c.expected);
    }
    EXPECT_EQ(kWording.longDate(wordingDate(2024, 3, 5, 15)), "March 5");
    EXPECT_EQ(kWording.longDate(wordingDate(2023, 3, 5, 15)), "March 5, 2023");

    // Only the locale differs here; the calendar is still the one made with en_US. The clock turns
    // to 24 hours and the month to German, but the word "Yesterday" stays English.
    const ThreadWording german(wordingDate(2024, 3, 21, 0, 1), kWordingYork, *Locale::named("de_DE"), {});
    EXPECT_EQ(german.messageDate(lateYesterday), "Yesterday, 23:59");
    EXPECT_EQ(german.longDate(wordingDate(2024, 3, 5, 15)), "5. März");
}

TEST(ThreadWording, CountsMessagesAndSizesFiles) {
    EXPECT_EQ(kWording.earlierMessages(1), "1 earlier message");
    EXPECT_EQ(kWording.earlierMessages(3), "3 earlier messages");
    EXPECT_EQ(kWording.messages(1), "1 message");
    // The count is grouped by the locale here, unlike the totals in the message map's spoken
    // lines.
    EXPECT_EQ(kWording.messages(1234), "1,234 messages");

    EXPECT_EQ(kWording.fileSize(std::nullopt), std::nullopt);
    EXPECT_EQ(kWording.fileSize(0), "Zero kB");
    // Units are decimal: 2,000,000 bytes are exactly 2 MB, which steps of 1024 would not give.
    EXPECT_EQ(kWording.fileSize(2'000'000), "2 MB");
}

TEST(ThreadWording, WordsTheMessageMap) {
    const auto ann = person("Ann Lee", "ann@x.org");
    // Positions 3 to 5 share a sender and date and differ in their previews, so "Preview 3" below
    // can only come from the first message.
    std::vector<ThreadMessage> run;
    for (int position = 3; position <= 5; ++position) {
        auto item = wordingMessage(position, ann);
        item.summary.date = wordingDate(2024, 3, 20, 23, 59);
        item.preview = "Preview " + std::to_string(position);
        run.push_back(std::move(item));
    }
    // The middle message is the unread one, so "Unread" appears only if the whole run is examined
    // and not just its first message.
    run[1].summary.isUnread = true;
    const std::string when = "Yesterday, " + clock("11:59", "PM");

    EXPECT_EQ(kWording.mapLine(run, 9), (ThreadWording::MapLine{"Messages 3 to 5 of 9", "Ann Lee, " + when}));
    EXPECT_EQ(kWording.mapLineAccessibility(run, 9), "Messages 3 to 5 of 9, Ann Lee, March 20, Unread");

    // The span views the first element of run without copying it, so run must not grow or go away
    // while it is used. That message is read, hence no "Unread".
    const std::span<const ThreadMessage> single(run.data(), 1);
    EXPECT_EQ(kWording.mapLine(single, 1234), (ThreadWording::MapLine{"Ann Lee, " + when, "Preview 3"}));
    EXPECT_EQ(kWording.mapLineAccessibility(single, 1234), "Message 3 of 1234, Ann Lee, March 20");

    // An empty run gives empty text; there is no first message to take a sender or date from.
    EXPECT_EQ(kWording.mapLine({}, 9), ThreadWording::MapLine{});
    EXPECT_EQ(kWording.mapLineAccessibility({}, 9), "");
}

TEST(ThreadWording, ExplainsAMissingBody) {
    // Loading and failed keep their own notices even when offline. Being offline changes the text
    // for a body in state none, and online that state reads the same as loaded.
    const struct {
        MessageBodyState state;
        bool isOffline;
        const char* expected;
    } cases[] = {
        {MessageBodyState::loading, true, "Loading this message."},
        {MessageBodyState::failed, true, "Couldn\u2019t load this message."},
        {MessageBodyState::none, true, "You\u2019re offline. This message will load when you\u2019re back."},
        {MessageBodyState::loaded, false, "The rest of this message isn\u2019t on this computer yet."},
        {MessageBodyState::none, false, "The rest of this message isn\u2019t on this computer yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ThreadWording::bodyNotice(c.state, c.isOffline), c.expected);
    }
}

TEST(ThreadWording, DropsReplyPrefixesFromTheSubject) {
    // Stripping stops at the first part that is not a reply prefix, so "Re: Fwd: Re: Budget" keeps
    // its inner "Re:". Tabs and wide spaces are trimmed at the subject's ends, but a tab right
    // after a removed prefix stays. "Ready to go" survives because a prefix needs its colon.
    const struct {
        const char* subject;
        const char* expected;
    } cases[] = {
        {"RE: AW: Antw: Budget", "Budget"},
        {"Re:   sv:AW:  Budget", "Budget"},
        {"Re:", "No subject"},
        {"  \t", "No subject"},
        {"", "No subject"},
        {"Fwd: Budget", "Fwd: Budget"},
        {"Re: Fwd: Re: Budget", "Fwd: Re: Budget"},
        {"  Re:Budget", "Budget"},
        {"\u00a0Re: Budget\u2003", "Budget"},
        {"Re:\tBudget", "\tBudget"},
        {"Ready to go", "Ready to go"},
        {"Re: budget Q3", "budget Q3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_EQ(ThreadWording::displaySubject(c.subject), c.expected);
    }
}

}  // namespace
}  // namespace velmo
