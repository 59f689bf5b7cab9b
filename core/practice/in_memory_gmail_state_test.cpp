/*
 * Tests the mailbox state directly, without a client or a network in between. Most cases load
 * messages without events, act on the state and read the resulting JSON back through the client's
 * own record types; a few compare the raw JSON, where the absence of a key matters. Expected
 * history numbers follow from the start at 1000, with one number for each loaded message. Messages
 * get the same fixed date unless a test sets another, so equal dates and the order by id come up
 * often.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_error.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/practice/in_memory_gmail_fixture.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using InMemoryGmailStateMessage = InMemoryGmail::Message;
using InMemoryGmailStateState = InMemoryGmail::State;
using InMemoryGmailStateStrings = std::vector<std::string>;

constexpr std::int64_t kInMemoryGmailStateDay = 86'400'000;
// A fixed present keeps the age limits independent of the clock of the machine that runs the
// tests.
constexpr std::int64_t kInMemoryGmailStateNow = detail::kFixtureDate;

InMemoryGmailStateMessage inMemoryGmailStateMessage(std::string id, std::string threadID, InMemoryGmailStateStrings labels = {"INBOX"}, std::int64_t date = kInMemoryGmailStateNow) {
    return detail::fixtureMessage(std::move(id), std::move(threadID), std::move(labels), date);
}

// A thread of one message per index, "t0007" with "t0007-m1", its date `index` minutes after
// a fixed moment, so that higher numbers are newer.
std::vector<InMemoryGmailStateMessage> numberedThreads(int count) {
    std::vector<InMemoryGmailStateMessage> messages;
    for (int i = 0; i < count; ++i) {
        char id[16];
        // The padding to four digits makes the order of the ids as text the same as their order as
        // numbers.
        std::snprintf(id, sizeof id, "t%04d", i);
        // The dates begin a day before the fixed present. With 250 threads the last lies 249
        // minutes later, still well short of it.
        messages.push_back(inMemoryGmailStateMessage(std::string(id) + "-m1", id, {"INBOX"}, kInMemoryGmailStateNow - kInMemoryGmailStateDay + i * 60'000));
    }
    return messages;
}

// Loads without events, so the history stays empty while the counter rises by one per message: the
// first gets 1001.
InMemoryGmailStateState loaded(std::vector<InMemoryGmailStateMessage> messages) {
    InMemoryGmailStateState state;
    for (auto& m : messages) state.insert(std::move(m), false);
    return state;
}

GmailListQuery inMemoryGmailStatePage(std::optional<std::string> token, std::optional<std::int64_t> maxResults = std::nullopt) {
    return GmailListQuery{.labelIDs = {}, .query = std::nullopt, .maxResults = maxResults, .pageToken = std::move(token)};
}

GmailListQuery search(std::string text) {
    return GmailListQuery{.labelIDs = {}, .query = std::move(text), .maxResults = std::nullopt, .pageToken = std::nullopt};
}

GmailListQuery withLabels(InMemoryGmailStateStrings labels, bool includeSpamTrash = false) {
    return GmailListQuery{.labelIDs = std::move(labels),
                          .query = std::nullopt,
                          .maxResults = std::nullopt,
                          .pageToken = std::nullopt,
                          .includeSpamTrash = includeSpamTrash};
}

// The records the live client reads from the state's objects.
template <class Record>
Record inMemoryGmailStateRead(const json& object) {
    return InMemoryGmail::decodeWireRecord<Record>(InMemoryGmail::jsonData(object));
}

InMemoryGmailStateStrings threadIDs(const InMemoryGmailStateState& state, const GmailListQuery& query, std::int64_t now = kInMemoryGmailStateNow) {
    const auto object = state.threadPageObject(query, now);
    InMemoryGmailStateStrings ids;
    // A refused listing becomes the single entry "invalid", so that it cannot pass for an empty
    // result in a comparison.
    if (!object) return {"invalid"};
    for (const auto& ref : inMemoryGmailStateRead<GmailThreadPage>(*object).threads.value_or(std::vector<GmailThreadRef>{})) {
        ids.push_back(ref.id);
    }
    return ids;
}

InMemoryGmailStateStrings messageIDs(const InMemoryGmailStateState& state, const GmailListQuery& query) {
    const auto object = state.messagePageObject(query);
    InMemoryGmailStateStrings ids;
    if (!object) return {"invalid"};
    for (const auto& ref : inMemoryGmailStateRead<GmailMessagePage>(*object).messages.value_or(std::vector<GmailMessageRef>{})) {
        ids.push_back(ref.id);
    }
    return ids;
}

std::string threadHistoryID(const InMemoryGmailStateState& state, const std::string& threadID) {
    // The thread must exist, as the optional is read without a check. The minimal format is enough
    // because the number belongs to the thread, not to its messages.
    return inMemoryGmailStateRead<GmailThread>(*state.threadObject(threadID, "minimal")).historyId.value_or("absent");
}

TEST(InMemoryGmailState, NewMailboxStartsAtHistory1000WithTwelveSystemLabelsAndNoMail) {
    const InMemoryGmailStateState state;
    const auto profile = inMemoryGmailStateRead<GmailProfile>(state.profileObject("ann@example.com"));
    EXPECT_EQ(profile, (GmailProfile{"ann@example.com", 0, 0, "1000"}));
    ASSERT_EQ(state.labels.size(), 12u);
    EXPECT_EQ(state.labels.front(), (InMemoryGmail::StoredLabel{"INBOX", "INBOX", "system"}));
    EXPECT_EQ(state.labels.back(), (InMemoryGmail::StoredLabel{"CATEGORY_SOCIAL", "CATEGORY_SOCIAL", "system"}));

    const auto threads = inMemoryGmailStateRead<GmailThreadPage>(*state.threadPageObject({}, kInMemoryGmailStateNow));
    EXPECT_EQ(threads.resultSizeEstimate, 0);
    EXPECT_FALSE(threads.nextPageToken.has_value());
    const auto messages = inMemoryGmailStateRead<GmailMessagePage>(*state.messagePageObject({}));
    EXPECT_EQ(messages.resultSizeEstimate, 0);
    EXPECT_FALSE(messages.nextPageToken.has_value());
    // Compares raw JSON to show that "history" is missing altogether. It also shows that a start
    // at 0 is accepted in a new mailbox.
    EXPECT_EQ(state.historyObject(0), (json{{"historyId", "1000"}}));
}

TEST(InMemoryGmailState, LoadingRecordsNoEventsAndADeliveryRecordsTheNextID) {
    InMemoryGmailStateState state = loaded(numberedThreads(40));
    // Forty messages take the numbers 1001 to 1040, although none of them left an event.
    EXPECT_EQ(state.historyID, 1040u);
    EXPECT_TRUE(state.history.empty());
    // "t0039" was loaded last, so it holds the latest number.
    EXPECT_EQ(threadHistoryID(state, "t0039"), "1040");

    // The new message joins the oldest thread and is recorded, which gives it 1041.
    state.insert(inMemoryGmailStateMessage("arrival-1", "t0000", {"INBOX", "UNREAD"}), true);
    EXPECT_EQ(state.historyID, 1041u);
    EXPECT_EQ(inMemoryGmailStateRead<GmailProfile>(state.profileObject("a@example.com")).historyId, "1041");

    // Asking from 1040 leaves out everything up to that number and returns the arrival alone.
    const auto inMemoryGmailStatePage = inMemoryGmailStateRead<GmailHistoryPage>(*state.historyObject(1040));
    ASSERT_TRUE(inMemoryGmailStatePage.history.has_value());
    ASSERT_EQ(inMemoryGmailStatePage.history->size(), 1u);
    const GmailHistoryRecord& record = inMemoryGmailStatePage.history->front();
    EXPECT_EQ(record.id, "1041");
    ASSERT_TRUE(record.messagesAdded.has_value());
    EXPECT_EQ(record.messagesAdded->front().message,
              (GmailMessageRef{"arrival-1", "t0000", InMemoryGmailStateStrings{"INBOX", "UNREAD"}}));
    EXPECT_EQ(inMemoryGmailStatePage.historyId, "1041");

    // From the current number on there is nothing to report, and the key is absent again.
    EXPECT_EQ(state.historyObject(1041), (json{{"historyId", "1041"}}));
    // Even from the very start there is one record, because loading wrote none.
    EXPECT_EQ(inMemoryGmailStateRead<GmailHistoryPage>(*state.historyObject(0)).history->size(), 1u);
}

TEST(InMemoryGmailState, LabelChangesRecordTheAdditionThenTheRemovalOfEachMessage) {
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t", {"INBOX", "UNREAD"}), inMemoryGmailStateMessage("m2", "t", {"INBOX"})});
    // "m1" already has UNREAD, so just STARRED is new there, while "m2" gets both labels. Both
    // lose INBOX.
    state.changeLabels("t", {"STARRED", "UNREAD"}, {"INBOX"});

    // Loading used 1001 and 1002, so the changes begin at 1003.
    const auto inMemoryGmailStatePage = inMemoryGmailStateRead<GmailHistoryPage>(*state.historyObject(1002));
    ASSERT_TRUE(inMemoryGmailStatePage.history.has_value());
    // Flattens additions and removals into one shape, so that their order can be checked in a
    // single comparison.
    struct Seen {
        std::string id, kind, messageID;
        InMemoryGmailStateStrings changed, current;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const auto& record : *inMemoryGmailStatePage.history) {
        // A record holds one kind of change, so the absence of an addition means that the removal
        // is there to be read.
        const bool added = record.labelsAdded.has_value();
        const auto& change = added ? record.labelsAdded->front() : record.labelsRemoved->front();
        seen.push_back({record.id, added ? "added" : "removed", change.message.id, change.labelIds.value_or(InMemoryGmailStateStrings{}),
                        change.message.labelIds.value_or(InMemoryGmailStateStrings{})});
    }
    // The last column is the label list right after that step: "m1" still shows INBOX at 1003 and
    // has lost it at 1004. Both steps of "m1" come before those of "m2".
    EXPECT_EQ(seen, (std::vector<Seen>{
                        {"1003", "added", "m1", {"STARRED"}, {"INBOX", "UNREAD", "STARRED"}},
                        {"1004", "removed", "m1", {"INBOX"}, {"UNREAD", "STARRED"}},
                        {"1005", "added", "m2", {"STARRED", "UNREAD"}, {"INBOX", "STARRED", "UNREAD"}},
                        {"1006", "removed", "m2", {"INBOX"}, {"STARRED", "UNREAD"}},
                    }));
    EXPECT_EQ(threadHistoryID(state, "t"), "1006");
}

TEST(InMemoryGmailState, ADeletionIsRecordedAndTheLastMessageTakesItsThreadAlong) {
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t", {"INBOX"}), inMemoryGmailStateMessage("m2", "t", {"INBOX"}),
                                            inMemoryGmailStateMessage("m3", "u", {"INBOX"})});
    // Loading ended at 1003, so this deletion is 1004 and the next one 1005. The repeated deletion
    // of "m3" fails and takes no number.
    EXPECT_TRUE(state.deleteMessage("m1"));
    EXPECT_TRUE(state.deleteMessage("m3"));
    EXPECT_FALSE(state.deleteMessage("m3"));
    EXPECT_EQ(state.threads, (std::map<std::string, InMemoryGmailStateStrings>{{"t", {"m2"}}}));
    // The thread moves on to the number of the deletion, though its remaining message did not
    // change.
    EXPECT_EQ(threadHistoryID(state, "t"), "1004");
    EXPECT_FALSE(state.threadObject("u", "minimal").has_value());

    const auto page = inMemoryGmailStateRead<GmailHistoryPage>(*state.historyObject(1003));
    ASSERT_TRUE(page.history.has_value());
    std::vector<GmailMessageRef> deleted;
    // value() throws for a record of another kind, so this line also checks that deletions are all
    // there is.
    for (const auto& record : *page.history) deleted.push_back(record.messagesDeleted.value().front().message);
    // A deletion names the message and its thread but carries no labels, hence the empty
    // optionals.
    EXPECT_EQ(deleted, (std::vector<GmailMessageRef>{{"m1", "t", std::nullopt}, {"m3", "u", std::nullopt}}));
}

TEST(InMemoryGmailState, AChangeThatChangesNothingRecordsNothing) {
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t", {"INBOX"}), inMemoryGmailStateMessage("m2", "t", {"INBOX", "UNREAD"})});
    // Both messages have INBOX already and neither has SPAM or TRASH, so neither step has anything
    // to do.
    state.changeLabels("t", {"INBOX"}, {"SPAM", "TRASH"});
    // An unknown thread is passed over silently and is not created.
    state.changeLabels("unknown", {"STARRED"}, {"INBOX"});
    EXPECT_TRUE(state.history.empty());
    EXPECT_EQ(state.historyID, 1002u);
    EXPECT_EQ(threadHistoryID(state, "t"), "1002");
}

TEST(InMemoryGmailState, PagesListingsByIndexTokens) {
    const InMemoryGmailStateState state = loaded(numberedThreads(250));
    // With no size given a page holds 100. Threads run from "t0249" down, so index 100 is "t0149"
    // and index 200 is "t0049", which leaves 50 on the last page and no next token.
    const struct {
        const char* name;
        std::optional<std::string> token;
        std::size_t size;
        std::optional<std::string> next;
        std::string first;
    } pages[] = {
        {"first", std::nullopt, 100, "page-100", "t0249"},
        {"second", "page-100", 100, "page-200", "t0149"},
        {"last", "page-200", 50, std::nullopt, "t0049"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const auto threads = inMemoryGmailStateRead<GmailThreadPage>(*state.threadPageObject(inMemoryGmailStatePage(p.token), kInMemoryGmailStateNow));
        ASSERT_EQ(threads.threads->size(), p.size);
        EXPECT_EQ(threads.threads->front().id, p.first);
        EXPECT_EQ(threads.nextPageToken, p.next);
        EXPECT_EQ(threads.resultSizeEstimate, 250);
        // There is one message per thread with the same date order, so the message pages must
        // match the thread pages.
        const auto messages = inMemoryGmailStateRead<GmailMessagePage>(*state.messagePageObject(inMemoryGmailStatePage(p.token)));
        ASSERT_EQ(messages.messages->size(), p.size);
        EXPECT_EQ(messages.messages->front().id, p.first + "-m1");
        EXPECT_EQ(messages.nextPageToken, p.next);
        EXPECT_EQ(messages.resultSizeEstimate, 250);
    }

    // An index equal to the count is still a valid page, an empty one. One more is refused, as the
    // next test shows.
    const auto end = inMemoryGmailStateRead<GmailThreadPage>(*state.threadPageObject(inMemoryGmailStatePage("page-250"), kInMemoryGmailStateNow));
    EXPECT_TRUE(end.threads->empty());
    EXPECT_FALSE(end.nextPageToken.has_value());
    // Index 240 of 250 is "t0009", and five rows reach down to "t0005".
    EXPECT_EQ(threadIDs(state, inMemoryGmailStatePage("page-240", 5)), (InMemoryGmailStateStrings{"t0009", "t0008", "t0007", "t0006", "t0005"}));
    // The same request checked on the slice itself: it ends at 245, and the next token continues
    // from there.
    EXPECT_EQ(InMemoryGmail::pageSlice(250, inMemoryGmailStatePage("page-240", 5)),
              (InMemoryGmail::PageSlice{240, 245, "page-245"}));
}

TEST(InMemoryGmailState, RefusesPageTokensAndSizesThatNameNoPage) {
    const InMemoryGmailStateState state = loaded(numberedThreads(250));
    const struct {
        const char* name;
        std::optional<std::string> token;
        std::optional<std::int64_t> maxResults;
    } cases[] = {
        {"past the end", "page-251", std::nullopt},
        {"prefix alone", "page-", std::nullopt},
        {"no prefix", "100", std::nullopt},
        {"other prefix", "next-100", std::nullopt},
        {"negative index", "page--1", std::nullopt},
        {"trailing text", "page-10x", std::nullopt},
        {"too large for any count", "page-99999999999999999999999", std::nullopt},
        // A size of zero would name the current page as the next one, forever.
        {"size zero", std::nullopt, 0},
        {"negative size", "page-100", -5},
    };
    // Both listings have to refuse a bad request, not just one of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(state.threadPageObject(inMemoryGmailStatePage(c.token, c.maxResults), kInMemoryGmailStateNow).has_value());
        EXPECT_FALSE(state.messagePageObject(inMemoryGmailStatePage(c.token, c.maxResults)).has_value());
    }
    // With nothing to list, index 0 is both the start and the end, so it is accepted and yields an
    // empty page without a next token.
    EXPECT_EQ(InMemoryGmail::pageSlice(0, inMemoryGmailStatePage("page-0", 1)), (InMemoryGmail::PageSlice{0, 0, std::nullopt}));
}

TEST(InMemoryGmailState, ListsThreadsNewestFirstWithTheSnippetOfTheNewestMessage) {
    // The numbers 1001 to 1006 follow the order of this list, not the dates. "d" receives its
    // newest message first and an older one after it.
    const InMemoryGmailStateState state = loaded({
        inMemoryGmailStateMessage("a1", "a", {"INBOX"}, kInMemoryGmailStateNow - 3 * kInMemoryGmailStateDay),
        inMemoryGmailStateMessage("b1", "b", {"INBOX"}, kInMemoryGmailStateNow - kInMemoryGmailStateDay),
        inMemoryGmailStateMessage("b2", "b", {"INBOX"}, kInMemoryGmailStateNow - kInMemoryGmailStateDay),  // same date: the first in thread order wins
        inMemoryGmailStateMessage("c1", "c", {"INBOX"}, kInMemoryGmailStateNow - kInMemoryGmailStateDay),
        inMemoryGmailStateMessage("d1", "d", {"INBOX"}, kInMemoryGmailStateNow),
        inMemoryGmailStateMessage("d0", "d", {"INBOX"}, kInMemoryGmailStateNow - 5 * kInMemoryGmailStateDay),
    });
    // The list is taken by value, because the page it comes from is a temporary.
    const auto threads = *inMemoryGmailStateRead<GmailThreadPage>(*state.threadPageObject({}, kInMemoryGmailStateNow)).threads;
    ASSERT_EQ(threads.size(), 4u);
    // The snippet follows the newest date and so comes from "d1", while the history number follows
    // the last insertion, "d0" at 1006.
    EXPECT_EQ(threads[0], (GmailThreadRef{"d", "snippet of d1", "1006"}));
    // "b" and "c" share a date, so their ids decide that "b" comes first. Its number is that of
    // "b2", though "b1" gives the snippet.
    EXPECT_EQ(threads[1], (GmailThreadRef{"b", "snippet of b1", "1003"}));
    EXPECT_EQ(threads[2].id, "c");
    EXPECT_EQ(threads[3], (GmailThreadRef{"a", "snippet of a1", "1001"}));
}

TEST(InMemoryGmailState, SpamAndTrashStayOutUnlessAskedFor) {
    // The dates are all equal, so the results below are in order of id.
    const InMemoryGmailStateState state = loaded({
        inMemoryGmailStateMessage("gone1", "gone", {"TRASH"}),
        inMemoryGmailStateMessage("spam1", "spam", {"SPAM", "UNREAD"}),
        inMemoryGmailStateMessage("mixed1", "mixed", {"TRASH"}),
        inMemoryGmailStateMessage("mixed2", "mixed", {"INBOX"}),
    });
    // "mixed" stays because one of its two messages is in the inbox; the other two threads have
    // none outside spam and trash.
    EXPECT_EQ(threadIDs(state, {}), InMemoryGmailStateStrings{"mixed"});
    EXPECT_EQ(threadIDs(state, withLabels({}, true)), (InMemoryGmailStateStrings{"gone", "mixed", "spam"}));
    // Messages are judged one by one, so "mixed1" is out even though its thread is listed.
    EXPECT_EQ(messageIDs(state, {}), (InMemoryGmailStateStrings{"mixed2"}));
    // Asking for the TRASH label finds messages here because spam and trash are included as well.
    EXPECT_EQ(messageIDs(state, withLabels({"TRASH"}, true)), (InMemoryGmailStateStrings{"gone1", "mixed1"}));
}

TEST(InMemoryGmailState, ThreadsMatchLabelsAcrossMessagesAndMessagesOnTheirOwn) {
    // "split" has the two labels on different messages, "both" has them on one. The dates fall by
    // a millisecond each, which fixes the order of the results.
    const InMemoryGmailStateState state = loaded({
        inMemoryGmailStateMessage("split1", "split", {"INBOX", "Label_1"}, kInMemoryGmailStateNow - 1),
        inMemoryGmailStateMessage("split2", "split", {"INBOX", "Label_2"}, kInMemoryGmailStateNow - 2),
        inMemoryGmailStateMessage("both1", "both", {"Label_1", "Label_2"}, kInMemoryGmailStateNow - 3),
        inMemoryGmailStateMessage("one1", "one", {"Label_1"}, kInMemoryGmailStateNow - 4),
    });
    EXPECT_EQ(threadIDs(state, withLabels({"Label_1", "Label_2"})), (InMemoryGmailStateStrings{"split", "both"}));
    // No single message of "split" has both labels, so the thread found above gives no message
    // here.
    EXPECT_EQ(messageIDs(state, withLabels({"Label_1", "Label_2"})), (InMemoryGmailStateStrings{"both1"}));
    EXPECT_EQ(messageIDs(state, withLabels({"Label_1"})), (InMemoryGmailStateStrings{"split1", "both1", "one1"}));
}

TEST(InMemoryGmailState, FiltersThreadsByAgeOnlyForNewerThanDays) {
    const InMemoryGmailStateState state = loaded({
        inMemoryGmailStateMessage("fresh1", "fresh", {"INBOX"}, kInMemoryGmailStateNow - 2 * kInMemoryGmailStateDay),
        inMemoryGmailStateMessage("old1", "old", {"INBOX"}, kInMemoryGmailStateNow - 10 * kInMemoryGmailStateDay),
        inMemoryGmailStateMessage("edge1", "edge", {"INBOX"}, kInMemoryGmailStateNow - 7 * kInMemoryGmailStateDay),
    });
    // Newest first: 2, 7 and 10 days old. This is what a query that filters nothing returns.
    const InMemoryGmailStateStrings all{"fresh", "edge", "old"};
    // "edge" lies exactly on the 7-day cutoff and is kept, as the limit is inclusive. Zero days
    // puts the cutoff at the present and a negative count puts it in the future, so nothing
    // remains. Day counts whose milliseconds overflow keep everything when positive and nothing
    // when negative.
    const struct {
        const char* query;
        InMemoryGmailStateStrings expected;
    } cases[] = {
        {"newer_than:7d", {"fresh", "edge"}},
        {"newer_than:+7d", {"fresh", "edge"}},
        {"newer_than:3d", {"fresh"}},
        {"newer_than:0d", {}},
        {"newer_than:-1d", {}},
        {"newer_than:xd", all},
        {"newer_than:7", all},
        {"newer_than:d", all},
        {"newer_than:7 d", all},
        {"newer_than:2w", all},
        {"in:inbox newer_than:1d", all},
        {"from:ann@example.com", all},
        {"newer_than:99999999999999999d", all},
        {"newer_than:9999999999999d", all},
        {"newer_than:-9999999999999d", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(threadIDs(state, search(c.query)), c.expected);
    }
}

TEST(InMemoryGmailState, FindsMessagesByTheirMessageID) {
    // Neither message is given a Message-ID here, so they are found by their id at the example
    // domain.
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t1"), inMemoryGmailStateMessage("m2", "t2")});
    EXPECT_EQ(messageIDs(state, search("rfc822msgid:m1@example.com")), (InMemoryGmailStateStrings{"m1"}));
    // The lookup takes the value as written: angle brackets are not stripped, and the next line
    // shows that case counts too.
    EXPECT_EQ(messageIDs(state, search("rfc822msgid:<m1@example.com>")), InMemoryGmailStateStrings{});
    EXPECT_EQ(messageIDs(state, search("rfc822msgid:M1@example.com")), InMemoryGmailStateStrings{});
    EXPECT_EQ(messageIDs(state, search("m1@example.com")), InMemoryGmailStateStrings{})
        << "a plain address is a phrase of its words, which no field holds in a row";

    // Once the message has a Message-ID of its own, the one derived from its id no longer finds
    // it.
    state.messages.at("m1").messageID = "CAF+1@mail.example.org";
    EXPECT_EQ(messageIDs(state, search("rfc822msgid:m1@example.com")), InMemoryGmailStateStrings{});
    EXPECT_EQ(messageIDs(state, search("rfc822msgid:CAF+1@mail.example.org")), (InMemoryGmailStateStrings{"m1"}));
}

TEST(InMemoryGmailState, ListsTheMessagesThatMatchEveryPartOfTheSearch) {
    // The two messages share words on purpose: "budget" is in the subject of one and in the text
    // of the other, so a query has to tell them apart by its remaining parts.
    InMemoryGmailStateMessage budget = inMemoryGmailStateMessage("m1", "t1", {"INBOX", "UNREAD"});
    budget.subject = "Quarterly budget";
    budget.text = "The numbers for the Lisbon offsite.";
    // The file name is what a search can find; "forecast" is one of its words, since the dot
    // splits it from "xlsx".
    budget.files = {InMemoryGmail::File{"forecast.xlsx", "application/octet-stream", "x", std::nullopt}};
    InMemoryGmailStateMessage lunch = inMemoryGmailStateMessage("m2", "t2");
    lunch.from = "Cleo Park <cleo@example.org>";
    // Ann is the recipient here and the sender of the other message, which separates "from:" from
    // "to:" for the same address.
    lunch.to = "Ann Lee <ann@example.com>";
    lunch.subject = "Lunch";
    lunch.text = "Budget aside, lunch at 12:30?";
    const InMemoryGmailStateState state = loaded({budget, lunch});
    // The dates are equal, so the ids set this order.
    const InMemoryGmailStateStrings both{"m1", "m2"};
    const InMemoryGmailStateStrings invalid{"invalid"};
    // "budg" fails because words match whole, and "lisbon lunch" because no one message holds
    // both. "12:30" is read as the words 12 and 30, since a key must begin with a letter. The
    // empty query sets no condition and lists everything. The entries marked invalid must be
    // refused, not answered with an empty list.
    const struct {
        const char* query;
        InMemoryGmailStateStrings expected;
    } cases[] = {
        {"budget", both},
        {"BUDGET lisbon", {"m1"}},
        {"lisbon lunch", {}},
        {"budg", {}},
        {"\"Lisbon offsite\"", {"m1"}},
        {"\"offsite Lisbon\"", {}},
        {"forecast", {"m1"}},
        {"from:cleo", {"m2"}},
        {"from:\"Cleo Park\"", {"m2"}},
        {"from:ann@example.com", {"m1"}},
        {"to:ann@example.com", {"m2"}},
        {"has:attachment", {"m1"}},
        {"is:unread budget", {"m1"}},
        {"is:unread lunch", {}},
        {"12:30", {"m2"}},
        {"", both},
        {"-budget", invalid},
        {"budget OR lunch", invalid},
        {"(budget)", invalid},
        {"\"budget", invalid},
        {"in:inbox", invalid},
        {"has:drive", invalid},
        {"label:work budget", invalid},
        {"from:", invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(messageIDs(state, search(c.query)), c.expected);
    }
}

TEST(InMemoryGmailState, CreatesRenamesAndCountsLabels) {
    // Thread "t2" has one message in the trash and one in the inbox, so it counts for both labels.
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t1", {"INBOX"}), inMemoryGmailStateMessage("m2", "t2", {"TRASH"}),
                          inMemoryGmailStateMessage("m3", "t2", {"INBOX"})});
    EXPECT_EQ(inMemoryGmailStateRead<GmailLabel>(*state.labelObject("INBOX")).threadsTotal, 2);
    EXPECT_EQ(inMemoryGmailStateRead<GmailLabel>(*state.labelObject("TRASH")),
              (GmailLabel{"TRASH", "TRASH", "system", std::nullopt, std::nullopt, 1}));
    EXPECT_FALSE(state.labelObject("Label_9").has_value());

    EXPECT_EQ(state.createLabel("Trips"), (InMemoryGmail::StoredLabel{"Label_1", "Trips", "user"}));
    EXPECT_FALSE(state.createLabel("Trips").has_value());
    // Creation compares names exactly, so a name that differs by case is a new label.
    EXPECT_EQ(state.createLabel("trips"), (InMemoryGmail::StoredLabel{"Label_2", "trips", "user"}));

    // Turns the exception into a value that can be compared; an empty result means that the rename
    // went through.
    const auto renameFailure = [&state](const std::string& id, const std::string& name) -> std::optional<GmailError> {
        try {
            (void)state.renameLabel(id, name);
        } catch (const GmailError& error) {
            return error;
        }
        return std::nullopt;
    };
    // Renaming ignores case: "TRIPS" collides with the "Trips" of Label_1, and "inbox" below with
    // a system label.
    EXPECT_EQ(renameFailure("Label_2", "TRIPS"), GmailError::api(409, "aborted", std::nullopt));
    EXPECT_EQ(renameFailure("Label_2", "inbox"), GmailError::api(409, "aborted", std::nullopt));
    EXPECT_EQ(renameFailure("Label_7", "Else"), GmailError::notFound());
    // This takes the name "trips" out of the way, so the next rename has just its own label to
    // compare with, which is skipped.
    EXPECT_EQ(state.renameLabel("Label_2", "TRIPS 2026"), (InMemoryGmail::StoredLabel{"Label_2", "TRIPS 2026", "user"}));
    EXPECT_EQ(state.renameLabel("Label_1", "TRIPS"), (InMemoryGmail::StoredLabel{"Label_1", "TRIPS", "user"}));
    // Twelve system labels and the two created here; refused requests left nothing behind.
    EXPECT_EQ(state.labels.size(), 14u);
}

TEST(InMemoryGmailState, DeletingALabelTakesItOffEveryMessageInTheHistory) {
    InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t1", {"INBOX"}), inMemoryGmailStateMessage("m2", "t2", {"INBOX"})});
    const std::string trips = state.addUserLabel("Trips");
    // Puts the label on one of the two threads, so that the deletion has one message to change and
    // one to leave alone.
    state.changeLabels("t1", {trips}, {});
    // Taken after the label was added, so the page below holds just what the deletion caused.
    const std::uint64_t before = state.historyID;

    EXPECT_TRUE(state.deleteLabel(trips));
    EXPECT_FALSE(state.deleteLabel(trips));
    const auto inMemoryGmailStatePage = inMemoryGmailStateRead<GmailHistoryPage>(*state.historyObject(before));
    ASSERT_EQ(inMemoryGmailStatePage.history->size(), 1u);
    // The record shows the labels after the removal, so INBOX is all that is left.
    EXPECT_EQ(inMemoryGmailStatePage.history->front().labelsRemoved->front().message, (GmailMessageRef{"m1", "t1", InMemoryGmailStateStrings{"INBOX"}}));
    EXPECT_EQ(state.messages.at("m2").labelIDs, (InMemoryGmailStateStrings{"INBOX"}));
    EXPECT_EQ(state.labels.size(), 12u);
    // The deleted label's number is not used again, even for the same name.
    EXPECT_EQ(state.addUserLabel("Trips"), "Label_2");
}

TEST(InMemoryGmailState, ProfileCountsTrashSpamAndSentMail) {
    // No message here is in the inbox, yet the totals are three messages in two threads: the
    // profile counts without filtering.
    const InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("m1", "t1", {"TRASH"}), inMemoryGmailStateMessage("m2", "t2", {"SPAM"}),
                                inMemoryGmailStateMessage("m3", "t2", {"SENT"})});
    EXPECT_EQ(inMemoryGmailStateRead<GmailProfile>(state.profileObject("ann@example.com")),
              (GmailProfile{"ann@example.com", 3, 2, "1003"}));
}

TEST(InMemoryGmailState, ThreadObjectListsMessagesOldestFirstInTheFormatAsked) {
    // "late" and "tie" have the same date and must keep their order of insertion, while "early"
    // was added second but is five milliseconds older.
    const InMemoryGmailStateState state = loaded({inMemoryGmailStateMessage("late", "t", {"INBOX"}, kInMemoryGmailStateNow), inMemoryGmailStateMessage("early", "t", {"INBOX"}, kInMemoryGmailStateNow - 5),
                                inMemoryGmailStateMessage("tie", "t", {"INBOX"}, kInMemoryGmailStateNow)});
    EXPECT_FALSE(state.threadObject("nope", "full").has_value());
    const json object = *state.threadObject("t", "full");
    // The snippet belongs to the listing of threads; the thread object has none at its top level.
    EXPECT_FALSE(object.contains("snippet"));
    const auto thread = inMemoryGmailStateRead<GmailThread>(object);
    ASSERT_EQ(thread.messages->size(), 3u);
    EXPECT_EQ(thread.historyId, "1003");
    EXPECT_EQ((InMemoryGmailStateStrings{thread.messages->at(0).id, thread.messages->at(1).id, thread.messages->at(2).id}),
              (InMemoryGmailStateStrings{"early", "late", "tie"}));
    // The full format brings a payload with a body, whereas the minimal one below leaves the
    // payload out.
    EXPECT_TRUE(thread.messages->front().payload->body.has_value());
    EXPECT_FALSE(inMemoryGmailStateRead<GmailThread>(*state.threadObject("t", "minimal")).messages->front().payload.has_value());
}

}  // namespace
}  // namespace velmo
