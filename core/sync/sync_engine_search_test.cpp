// Gmail's search through the engine, against the loopback fake Gmail with a real SQLite file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/queries/mail_search.hpp"
#include "core/store/system_labels.hpp"
#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kEngineSearchList = "/gmail/v1/users/me/messages";
constexpr const char* kEngineSearchThreads = "/gmail/v1/users/me/threads/";

// The sample goes into the fake mailbox, not the store, so each test begins with no stored thread.
// Setting inbox_synced_at gets searches past the notReady check.
class SyncEngineSearchTest : public detail::FakeGmailEngineFixture {
protected:
    SyncEngineSearchTest() {
        server.mailbox().addSample();  // t1 (lunch, two messages), t2 (floor plan), t3 (invoice)
        makeEngine();
        writeSql("UPDATE account SET inbox_synced_at = 1");
    }

    std::vector<std::string> searchGmail(const std::string& text, std::int64_t limit) {
        return run(engine->search(SearchQuery(text), limit));
    }
    // Sorted by id, so a comparison does not depend on the order in which threads were written.
    std::vector<std::string> storedThreads() { return texts("SELECT id FROM thread ORDER BY id"); }
};

TEST_F(SyncEngineSearchTest, StoresTheThreadsItLacksBeforeGivingEveryIdInGmailsOrder) {
    // Puts one of the three sample threads in the store first, so the search meets both a known
    // thread and unknown ones.
    run(engine->storeThreads({{"t1"}}, account(), SyncPriority::sync));
    ASSERT_THAT(storedThreads(), ElementsAre("t1"));
    const auto fetchesOf = [this](const std::string& threadID) {
        return asked("GET", std::string(kEngineSearchThreads) + threadID);
    };
    // The base for the counts below: this one fetch came from storeThreads, and the search must
    // not add to it.
    ASSERT_EQ(fetchesOf("t1"), 1);

    EXPECT_THAT(searchGmail("example", 10), ElementsAre("t3", "t2", "t1")) << "newest first, as Gmail lists them";
    EXPECT_THAT(storedThreads(), ElementsAre("t1", "t2", "t3"));
    EXPECT_EQ(fetchesOf("t1"), 1) << "a stored thread is not fetched again";
    EXPECT_EQ(fetchesOf("t2"), 1);
    EXPECT_EQ(asked("GET", kEngineSearchList), 1);

    // Both matches are stored by now, so the list of unknown threads is empty and the search costs
    // one list request, the second in all.
    EXPECT_THAT(searchGmail("is:unread", 10), ElementsAre("t3", "t1")) << "unread alone is a query";
    EXPECT_EQ(asked("GET", kEngineSearchList), 2);
    EXPECT_EQ(fetchesOf("t3"), 1) << "all stored: no thread fetch";
}

TEST_F(SyncEngineSearchTest, AnEmptyQueryOrNoLimitAsksNothing) {
    // An account waiting for a sign-in would fail any read of it: these never read it.
    writeSql("UPDATE account SET sync_state = 'needsReauth'");
    // The first call ends at the empty query, the other two at the limit check, 0 and -5 both
    // being at most 0.
    EXPECT_THAT(searchGmail("", 10), IsEmpty());
    EXPECT_THAT(searchGmail("invoice", 0), IsEmpty());
    EXPECT_THAT(searchGmail("invoice", -5), IsEmpty());
    EXPECT_TRUE(server.requests().empty());
    // The control for the three calls above: with a query and a limit the same account is read,
    // and the read throws.
    EXPECT_THROW(searchGmail("invoice", 10), SyncError);
}

TEST_F(SyncEngineSearchTest, WaitsForTheFirstInboxPass) {
    // Takes back the time the fixture set, which puts the account before its first inbox pass.
    writeSql("UPDATE account SET inbox_synced_at = NULL");
    try {
        (void)searchGmail("invoice", 10);
        ADD_FAILURE() << "searched before the first inbox pass";
    } catch (const SyncError& error) {
        EXPECT_EQ(error.which(), SyncError::Case::notReady);
    }
    // The check for the inbox pass comes before searchThreads, so Gmail is never asked.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(number("SELECT sync_error IS NULL AND sync_state = 'idle' FROM account"), 1)
        << "a search records nothing on the account row";
}

TEST_F(SyncEngineSearchTest, TheMailSearchReadsWhatTheEngineStored) {
    // The store holds no thread here, so a hit can only come from the engine fetching t3 and
    // storing it before the mail search reads it.
    const MailSearch search(store, SystemLabels::gmail(), {engine}, [] { return Timestamp{kNow}; });
    SearchOptions options;
    options.limit = 10;
    // Makes the mail search ask the engine, which the two remote flags checked below depend on.
    options.remote = SearchOptions::Remote::always;
    const SearchResults results = run(search.search(std::string("invoice"), options));
    ASSERT_EQ(results.hits.size(), 1U);
    EXPECT_EQ(results.hits[0].thread.id, "t3");
    EXPECT_FALSE(results.hits[0].isLocalMatch) << "nothing was stored before the search";
    EXPECT_TRUE(results.includesRemote);
    EXPECT_FALSE(results.remoteFailed);
}

}  // namespace
}  // namespace velmo
