/*
 * Runs StoreSearchFetch::load on a small mail store and checks the rows, flags and snapshot it
 * yields. The fixture adds account "a" before each test; a test then writes its threads with
 * addThreads and searches through the load helper, which fixes the time and leaves marks out.
 * Between them the tests cover the row cap, the rules for provider threads, excerpts, searches
 * that stop early, and the snapshot.
 */
#include "ui/sources/store_search_fetch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kFetchNow = 1'793'534'400'000;
// The same instant as kFetchNow in the type load takes; the rows' dates are written as
// milliseconds.
const StoreSearchFetch::Date kFetchNowDate{std::chrono::milliseconds(kFetchNow)};

// One thread with one message; the defaults make it an inbox thread of account "a", dated now,
// with no body. The tests use designated initializers, which must follow the order of the fields,
// so moving a field breaks them.
struct FetchThread {
    std::string account = "a";
    std::string id;
    std::string subject;
    std::int64_t date = kFetchNow;
    std::string body{};
    std::vector<std::string> labels{};
    std::vector<std::string> spaces{};
    bool inInbox = true;
    std::string participants = "[]";
    // Goes into the full-text row only, while participants goes into the thread's row. A test that
    // wants a sender both found and shown has to set both.
    std::string sender{};
};

// Padding to three digits makes string order match number order: 7 after "r" gives "r007", which
// sorts before "r010".
std::string numbered(const char* prefix, int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%03d", prefix, i);
    return text;
}

// Looks at the thread id alone, not the account. The reference points into `fetch`, which must
// outlive it; a missing row throws, so the test fails with the id in its message.
const ThreadSummary& rowOf(const StoreSearchFetch& fetch, const std::string& threadID) {
    const auto found = std::ranges::find(fetch.rows, threadID, [](const ThreadSummary& row) { return row.id.threadID; });
    if (found == fetch.rows.end()) throw std::runtime_error("no row " + threadID);
    return *found;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> threadIDs(const std::vector<ThreadSummary>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id.threadID);
    return ids;
}

class StoreSearchFetchTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a", "ann@example.com"); }

    // Each thread with one loaded message, its body when given, and its full-text row.
    void addThreads(const std::vector<FetchThread>& threads) {
        write([&](Connection& db) {
            for (const FetchThread& t : threads) {
                // The snippet is stored empty, so a row can show a search word only through its
                // subject or participants.
                db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, "
                           "message_count, is_unread, in_inbox, stack, has_attachment) "
                           "VALUES (:account, :id, :subject, '', :participants, :date, 1, 0, :inbox, 'mustSee', 0)",
                           {{":account", t.account},
                            {":id", t.id},
                            {":subject", t.subject},
                            {":participants", t.participants},
                            {":date", t.date},
                            {":inbox", std::int64_t{t.inInbox}}});
                const std::string message = t.id + "-m";
                db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) "
                           "VALUES (:account, :message, :id, :date, 'loaded')",
                           {{":account", t.account}, {":message", message}, {":id", t.id}, {":date", t.date}});
                // Read right after the message's insert, since a later insert, such as the body's,
                // would change it. The full-text row is stored under the message's rowid.
                const std::int64_t rowID = db.lastInsertRowid();
                // Without a body no message_body row is written, although the message is still
                // marked as loaded.
                if (!t.body.empty()) {
                    db.execute("INSERT INTO message_body (account_id, message_id, text) VALUES (:account, :message, :body)",
                               {{":account", t.account}, {":message", message}, {":body", t.body}});
                }
                db.execute("INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) "
                           "VALUES (:rowid, :subject, :sender, :body, :account, :id, :message)",
                           {{":rowid", rowID},
                            {":subject", t.subject},
                            {":sender", t.sender},
                            {":body", t.body},
                            {":account", t.account},
                            {":id", t.id},
                            {":message", message}});
                for (const std::string& label : t.labels) {
                    db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES (:a, :t, :l)",
                               {{":a", t.account}, {":t", t.id}, {":l", label}});
                }
                // The space row repeats the thread's inbox flag and date, so both tables agree.
                for (const std::string& space : t.spaces) {
                    db.execute("INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, "
                               "last_date, is_unread) VALUES (:a, :t, :s, :inbox, 'mustSee', :date, 0)",
                               {{":a", t.account},
                                {":t", t.id},
                                {":s", space},
                                {":inbox", std::int64_t{t.inInbox}},
                                {":date", t.date}});
                }
            }
        });
    }

    // Searches all mail of every account unless told otherwise. Marks are not loaded, so a test
    // that needs them puts them into the result itself.
    StoreSearchFetch load(const std::string& text, StoreSearchFetch::ProviderAnswer answer = {},
                          ThreadQuery query = {}, SearchScope scope = SearchScope::allMail()) {
        return read([&](Connection& db) {
            return StoreSearchFetch::load(db, query, text, scope, ActionLabels::gmail(), answer, false, kFetchNowDate);
        });
    }
};

TEST_F(StoreSearchFetchTest, MoreThan200HitsAreCutAndLeaveNoRoomForTheProvider) {
    std::vector<FetchThread> threads;
    // 201 hits is the smallest number that sets isTruncated. Each is a millisecond older than the
    // one before.
    for (int i = 0; i < 201; ++i) threads.push_back({.id = numbered("r", i), .subject = "Report", .date = kFetchNow - i});
    // Newer than every report and named in the provider's answer, but without the search word:
    // only the lack of room can keep it out.
    threads.push_back({.id = "elsewhere", .subject = "Lunch", .date = kFetchNow + 1});
    addThreads(threads);

    const auto fetch = load("report", {.version = 1, .threads = {{"a", "elsewhere"}}});
    EXPECT_TRUE(fetch.isTruncated);
    ASSERT_EQ(fetch.rows.size(), 200U);
    EXPECT_TRUE(std::ranges::none_of(fetch.rows, [](const ThreadSummary& row) { return row.match->isFromProvider; }));
    // The version is taken over even when no provider thread became a row.
    EXPECT_EQ(fetch.providerVersion, 1);
    EXPECT_FALSE(fetch.isMailboxComplete);  // the account has not finished its backfill
}

TEST_F(StoreSearchFetchTest, TheProviderFillsOnlyTheRoomLeftWithItsNewestThreads) {
    std::vector<FetchThread> threads;
    // One row short of the cap, so exactly one provider thread fits.
    for (int i = 0; i < 199; ++i) threads.push_back({.id = numbered("r", i), .subject = "Report", .date = kFetchNow - i});
    StoreSearchFetch::ProviderAnswer answer{.version = 2, .threads = {}};
    for (int i = 0; i < 5; ++i) {
        // The dates rise with the number, so g004 is the newest although the answer names it after
        // the others.
        threads.push_back({.id = numbered("g", i), .subject = "Lunch", .date = kFetchNow - 1000 + i});
        answer.threads.push_back({"a", numbered("g", i)});
    }
    answer.threads.push_back({"a", "r000"});  // found by both: stays a local row
    addThreads(threads);

    const auto fetch = load("report", answer);
    EXPECT_FALSE(fetch.isTruncated);
    ASSERT_EQ(fetch.rows.size(), 200U);
    const ThreadSummary& last = fetch.rows.back();
    EXPECT_EQ(last.id.threadID, "g004");
    EXPECT_TRUE(last.match->isFromProvider);
    EXPECT_EQ(last.match->excerpt, std::nullopt);
    // The count is 1 because g004 took the only place and r000, found by both, was left out of the
    // provider's rows.
    EXPECT_EQ(std::ranges::count_if(fetch.rows, [](const ThreadSummary& row) { return row.match->isFromProvider; }),
              1);
}

TEST_F(StoreSearchFetchTest, ProviderThreadsOutsideTheSearchNeverBecomeRows) {
    addAccount("b", "bo@example.com");
    // The space has to be stored for "in:Work" to resolve to s1; otherwise Work would be an
    // unknown place and no search would run.
    write([](Connection& db) { db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0)"); });
    addThreads({
        {.id = "local", .subject = "Report", .spaces = {"s1"}},
        {.id = "trashed", .subject = "Lunch", .labels = {"TRASH"}, .spaces = {"s1"}},
        {.account = "b", .id = "other", .subject = "Lunch", .spaces = {"s1"}},
        {.id = "outside", .subject = "Lunch"},
        {.id = "p2", .subject = "Lunch", .date = kFetchNow - 5, .spaces = {"s1"}},
        {.id = "p1", .subject = "Lunch", .date = kFetchNow - 5, .spaces = {"s1"}},
    });
    // Four of these must drop out, each for its own reason: "trashed" has the trash label,
    // "missing" is not stored, "outside" is not in the space, and "other" belongs to an account
    // the query leaves out.
    const StoreSearchFetch::ProviderAnswer answer{
        .version = 1,
        .threads = {{"a", "trashed"}, {"a", "missing"}, {"a", "outside"}, {"a", "p2"}, {"a", "p1"}, {"b", "other"}}};

    const auto fetch = load("report in:Work", answer, ThreadQuery{.accountID = "a"});
    EXPECT_EQ(fetch.accountIDs, std::vector<std::string>{"a"});
    EXPECT_EQ(fetch.resolved.spaceIDs, std::vector<std::string>{"s1"});
    EXPECT_EQ(threadIDs(fetch.rows), (std::vector<std::string>{"local", "p1", "p2"}));

    // An account the store does not know covers nothing, so no provider thread is kept.
    const auto unknown = load("report", answer, ThreadQuery{.accountID = "zz"});
    EXPECT_TRUE(unknown.accountIDs.empty());
    EXPECT_TRUE(std::ranges::none_of(unknown.rows, [](const ThreadSummary& row) { return row.match->isFromProvider; }));
}

TEST_F(StoreSearchFetchTest, RowsShowAnExcerptOnlyWhenNothingElseShowsTheWord) {
    // "budget" starts at unit 48, so the 40 units before it begin inside "team,". The first space
    // there is at 11, and the piece starts at "here". After the word, 110 units reach exactly to
    // the end of "Bring", where the text is cut.
    const std::string body = "Hello team, here is the plan for next week: the budget stays as agreed, travel is "
                             "booked and the room is reserved for the whole afternoon session on Thursday. Bring your notes.";
    addThreads({
        {.id = "subject", .subject = "Budget review", .date = kFetchNow, .body = "The budget, again."},
        {.id = "body", .subject = "Lunch", .date = kFetchNow - 1, .body = body, .inInbox = false},
        {.id = "person",
         .subject = "Hello",
         .date = kFetchNow - 2,
         .body = "nothing to see",
         .participants = R"([{"name":"Budget Office","email":"office@example.com"}])",
         .sender = "Budget Office office@example.com"},
    });

    const auto fetch = load("budget");
    ASSERT_EQ(fetch.rows.size(), 3U);
    EXPECT_EQ(rowOf(fetch, "subject").match->excerpt, std::nullopt);
    EXPECT_EQ(rowOf(fetch, "subject").match->location, ThreadLocation::inbox);
    EXPECT_EQ(rowOf(fetch, "body").match->excerpt, "…here is the plan for next week: the budget stays as agreed, travel is booked "
                                            "and the room is reserved for the whole afternoon session on Thursday. "
                                            "Bring…");
    // Not in the inbox, not snoozed and without the trash label, which leaves the archive.
    EXPECT_EQ(rowOf(fetch, "body").match->location, ThreadLocation::archive);
    EXPECT_EQ(rowOf(fetch, "person").match->excerpt, std::nullopt);

    // A search of filters alone has no words to excerpt.
    EXPECT_EQ(load("from:office").rows.at(0).match->excerpt, std::nullopt);
}

TEST_F(StoreSearchFetchTest, NothingToSearchForRunsNoSearch) {
    addThreads({{.id = "t", .subject = "Report"}});
    const struct {
        const char* text;
        // The first two texts hold no criterion. The third has one, but its unknown place stops
        // the search as well.
        std::vector<std::string> unknownPlaces;
    } cases[] = {{"", {}}, {"   ", {}}, {"report in:Nowhere", {"Nowhere"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The answer names a stored thread, which shows that load returns before provider rows are
        // added too.
        const auto fetch = load(c.text, {.version = 1, .threads = {{"a", "t"}}});
        EXPECT_TRUE(fetch.rows.empty());
        // The default, kept because no search ran; a search on this same account reports false, as
        // the test of the cap shows.
        EXPECT_TRUE(fetch.isMailboxComplete);
        EXPECT_EQ(fetch.unknownPlaces, c.unknownPlaces);
        EXPECT_FALSE(fetch.canAskProvider());
    }
}

TEST_F(StoreSearchFetchTest, TheSnapshotHoldsOneResultsSectionAndTheRowsLocalState) {
    addThreads({{.id = "t1", .subject = "Report"}, {.id = "t2", .subject = "Report", .date = kFetchNow - 1}});
    auto fetch = load("report");
    // The two marks lie on either side of the 1.5 s limit: 2 s old shows as pending, 1 s old does
    // not yet.
    fetch.marks.marks[ThreadID{"a", "t1"}] = {.waitingSince = kFetchNowDate - std::chrono::seconds(2)};
    fetch.marks.marks[ThreadID{"a", "t2"}] = {.waitingSince = kFetchNowDate - std::chrono::seconds(1)};

    const auto snapshot = fetch.snapshot(ThreadQuery{}, SearchSummary::Provider::searching, kFetchNowDate);
    ASSERT_EQ(snapshot.sections.size(), 1U);
    EXPECT_EQ(snapshot.sections[0].title, "Results");
    EXPECT_EQ(snapshot.sections[0].id, ThreadSection::ID::results());
    for (const ThreadSummary& row : snapshot.sections[0].threads.toVector()) {
        SCOPED_TRACE(row.id.threadID);
        // t2's action is younger than 1.5 s.
        EXPECT_EQ(row.localState, row.id.threadID == "t1" ? ThreadLocalState::pending : ThreadLocalState::synced);
    }
    // Stops the test here if there is no summary, as the lines below dereference it.
    ASSERT_TRUE(snapshot.search);
    EXPECT_EQ(snapshot.search->terms, std::vector<std::string>{"report"});
    // A term searched over all mail can be put to Gmail, so the state passed in comes through
    // unchanged.
    EXPECT_EQ(snapshot.search->provider, SearchSummary::Provider::searching);

    // Sent mail is searched locally only, and nothing found gives no section.
    const auto sent = load("nothing-like-it", {}, {}, SearchScope::sent())
                          .snapshot(ThreadQuery{}, SearchSummary::Provider::searching, kFetchNowDate);
    EXPECT_TRUE(sent.sections.empty());
    EXPECT_EQ(sent.search->provider, SearchSummary::Provider::unavailable);
}

}  // namespace
}  // namespace velmo
