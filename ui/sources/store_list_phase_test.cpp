/*
 * Checks the list phase at two levels. A table of cases feeds hand-made account facts to the pure
 * phase function, while the fixture tests insert account and thread rows and read them back
 * through the store, covering column mapping, row order and fallbacks for unknown texts. Each
 * fixture test writes its rows before it reads.
 */
#include "ui/sources/store_list_phase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

using ListPhaseAccount = StoreListPhase::Account;
constexpr auto kPhaseIdle = AccountSyncState::idle;
constexpr auto kPhaseError = AccountSyncState::error;
constexpr auto kPhaseReauth = AccountSyncState::needsReauth;
constexpr auto kPhaseInitial = AccountSyncState::initial;

TEST(StoreListPhase, DerivesThePhaseFromAccountsAndThreads) {
    // Rows with threads stored come first and turn on missing older mail; rows without threads
    // turn on missing inboxes. The mixed rows matter most, as they show that a failing account is
    // ignored while another one can still make progress.
    const struct {
        const char* name;
        std::vector<ListPhaseAccount> accounts;
        bool hasThreads;
        ListPhase expected;
    } cases[] = {
        {"threads, all mail everywhere", {{kPhaseIdle, true, true}}, true, ListPhase::ready(false)},
        {"threads, one account backfilling and one failing", {{kPhaseIdle, true, false}, {kPhaseReauth, true, false}},
         true, ListPhase::ready(true)},
        {"threads, only the failing account lacks all mail", {{kPhaseIdle, true, true}, {kPhaseReauth, true, false}},
         true, ListPhase::ready(false)},
        {"threads but no account", {}, true, ListPhase::ready(false)},
        {"no thread, no account", {}, false, ListPhase::ready(false)},
        {"no thread, every inbox stored", {{kPhaseIdle, true, false}}, false, ListPhase::ready(false)},
        {"no thread, inbox missing, in error", {{kPhaseError, false, false}}, false, ListPhase::failed()},
        {"no thread, inbox missing, first sync", {{kPhaseInitial, false, false}}, false, ListPhase::firstSync()},
        {"no thread, one failing and one syncing", {{kPhaseReauth, false, false}, {kPhaseIdle, false, false}}, false,
         ListPhase::firstSync()},
        {"no thread, failing ones only lack their inbox", {{kPhaseIdle, true, false}, {kPhaseError, false, false}},
         false, ListPhase::failed()},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreListPhase::phase(c.accounts, c.hasThreads), c.expected);
    }
}

class StoreListPhaseTest : public StoreFixture {
protected:
    // Null timestamps mean the pass has not finished; the reader only looks at whether they are
    // set, so values such as 10 and 20 are arbitrary. The state and error are plain text, which
    // lets a test store values the enums do not know.
    void addPhaseAccount(const std::string& id, const std::string& email, const std::string& state,
                         std::optional<std::int64_t> inboxAt, std::optional<std::int64_t> backfillAt,
                         std::optional<std::string> error) {
        write([&](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state, inbox_synced_at, backfill_done_at, sync_error) "
                       "VALUES (:id, :email, :state, :inbox, :backfill, :error)",
                       {{":id", id}, {":email", email}, {":state", state}, {":inbox", inboxAt},
                        {":backfill", backfillAt}, {":error", error}});
        });
    }
};

TEST_F(StoreListPhaseTest, ReadsAccountsInRowOrderWithUnknownTextsFallingBack) {
    // Inserted before "a" so that sorting by id or by email would fail the test.
    addPhaseAccount("z", "Zed@Example.com", "needsReauth", 10, std::nullopt, "dailyLimit");
    // Neither "someday" nor "teapot" is a known value, so the state must fall back to idle and the
    // issue to none. It also has its backfill set without an inbox, which would expose swapped
    // columns.
    addPhaseAccount("a", "ann@example.com", "someday", std::nullopt, 20, "teapot");
    // A step that could not reach Gmail leaves the state idle and says so in its error.
    addPhaseAccount("o", "olu@example.com", "idle", 10, std::nullopt, "offline");

    const auto accounts = read([](Connection& db) { return StoreListPhase::accounts(db); });

    // Stops the test here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(accounts.size(), 3u);
    EXPECT_EQ(accounts[0].first, (AccountSummary{"z", "Zed@Example.com", std::nullopt, kPhaseReauth, 0,
                                                 AccountSyncIssue::dailyLimit}));
    EXPECT_EQ(accounts[0].second, (ListPhaseAccount{kPhaseReauth, true, false}));
    EXPECT_EQ(accounts[1].first, (AccountSummary{"a", "ann@example.com", std::nullopt, kPhaseIdle, 0, std::nullopt}));
    EXPECT_EQ(accounts[1].second, (ListPhaseAccount{kPhaseIdle, false, true}));
    // The offline error leaves the issue empty and shows only in the last flag.
    EXPECT_EQ(accounts[2].first, (AccountSummary{"o", "olu@example.com", std::nullopt, kPhaseIdle, 0, std::nullopt, true}));
    EXPECT_FALSE(accounts[0].first.cannotReachGmail || accounts[1].first.cannotReachGmail);
}

TEST_F(StoreListPhaseTest, CurrentPhaseLooksAtStoredThreads) {
    // The inbox is stored but the backfill is not, and this one account serves both expectations:
    // without a thread the missing backfill does not count, so the phase is ready and not loading
    // more.
    addPhaseAccount("a", "ann@example.com", "idle", 10, std::nullopt, std::nullopt);
    EXPECT_EQ(read([](Connection& db) { return StoreListPhase::current(db); }), ListPhase::ready(false));

    write([](Connection& db) {
        db.execute("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
                   "has_attachment) VALUES ('a', 't1', 1, 1, 0, 1, 'fyi', 0)");
    });
    // Only the thread row has changed, yet the missing backfill now counts and the list reports
    // that it is loading more.
    EXPECT_EQ(read([](Connection& db) { return StoreListPhase::current(db); }), ListPhase::ready(true));
}

}  // namespace
}  // namespace velmo
