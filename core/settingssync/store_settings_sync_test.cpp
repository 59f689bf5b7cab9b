/*
 * Runs the settings-sync target against a fixture database and checks the saved mirror, the tables
 * and the nudges. Rounds take documents built as another device's and block until done. Nudge
 * tests poll a stream on an io_context of their own, which tells a waiting element from none
 * without sleeping.
 */
#include "core/settingssync/store_settings_sync.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/sync_mirror.hpp"
#include "core/settingssync/sync_mirror_storage.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// A fixed time for the rounds, so that results do not depend on the clock.
constexpr std::int64_t kStoreTargetNow = 1'767'225'600'000;

asio::awaitable<void> storeTargetNext(AsyncStream<std::monostate>& stream, bool& arrived) {
    arrived = (co_await stream.next()).has_value();
}

// Entries carry stamp 100 and device mac-b, while round() runs as mac-a, so they arrive as another
// device's work.
SyncDocument storeTargetDocument(std::map<std::string, std::optional<std::string>> values) {
    SyncDocument document;
    for (auto& [key, value] : values) document.entries.emplace(key, SyncEntry{.stamp = 100, .device = "mac-b", .value = std::move(value)});
    return document;
}

// Account a1 (ann@example.com) with thread t1, and space s1 "Team".
class StoreSettingsSyncTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            db.execute(
                "INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment) "
                "VALUES ('a1', 't1', 5, 0, 0, 1, 'low', 0)");
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Team', 'mail', 0)");
        });
    }

    std::map<std::string, SyncDocument> round(std::map<std::string, SyncDocument> cloud, bool full = false) {
        return blockOn(AsyncRuntime::shared().workers(), target.round(std::move(cloud), full, kStoreTargetNow, "mac-a", {}));
    }
    SyncMirror mirror() {
        return read([](Connection& db) { return loadMirror(db); });
    }
    // Gives -1 when the query yields no number, which no expected count equals.
    std::int64_t count(const char* sql) {
        return read([sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
    // Whether an element waits now; a stream that has none is given an explicit nudge, which
    // must reach it, so that nothing is left parked.
    bool nudgeWaiting(AsyncStream<std::monostate>& stream) {
        asio::io_context io;
        bool arrived = false;
        asio::co_spawn(io, storeTargetNext(stream, arrived), asio::detached);
        // poll() runs only what is ready: without an element the coroutine stays suspended and
        // `arrived` stays false.
        io.poll();
        if (arrived) return true;
        // The suspended coroutine refers to `arrived` and `io`, so it has to finish before they go
        // out of scope. The nudge gives it an element and run() drives it to its end. Either way
        // the element is taken, and the stream is empty again for the next check.
        target.nudge();
        io.run();
        EXPECT_TRUE(arrived) << "an explicit nudge did not reach the stream";
        return false;
    }

    // The name the target itself builds for account a1: the kind, a dot and the entry key of the
    // address.
    std::string exceptions = "exceptions." + SettingsSyncKey::entryKey("ann@example.com");
    // Accepts "mail", the icon used by the spaces in these tests, so the fallback does not come
    // into play.
    StoreSettingsSync target{store, SystemLabels::gmail(), SyncSpaceIcons{.names = {"label", "mail"}, .fallback = "label"}};
};

// Handling goes by the form of the name alone: "exceptions.abc" passes without an account that has
// that key. A per-account kind needs something after its dot, and a shared kind must have no dot.
// Names that are refused still report the standard policy.
TEST_F(StoreSettingsSyncTest, HandlesItsSevenKindsWithTheirPolicies) {
    const struct {
        const char* name;
        bool handled;
        SyncDocumentPolicy policy;
    } cases[] = {
        {"spaces", true, SyncDocumentPolicy::standard},
        {"senders", true, SyncDocumentPolicy::small},
        {"exceptions.abc", true, SyncDocumentPolicy::small},
        {"labels.00000000000000000000", true, SyncDocumentPolicy::standard},
        {"snoozes.abc", true, SyncDocumentPolicy::small},
        {"threads.abc", true, SyncDocumentPolicy::small},
        {"notes.abc", true, SyncDocumentPolicy::standard},
        {"spaces.abc", false, SyncDocumentPolicy::standard},
        {"labels", false, SyncDocumentPolicy::standard},
        {"labels.", false, SyncDocumentPolicy::standard},
        {"settings", false, SyncDocumentPolicy::standard},
        {"", false, SyncDocumentPolicy::standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(target.handles(c.name), c.handled);
        EXPECT_EQ(target.policy(c.name), c.policy);
    }
}

TEST_F(StoreSettingsSyncTest, AFirstRoundTakesInTheLocalStateAndReturnsWhatToPush) {
    const auto pushed = round({}, true);
    // Seven documents are named here, two shared and five for a1, but only "spaces" has local
    // content, so it alone is pushed.
    ASSERT_EQ(pushed.size(), 1u);
    const SyncEntry& space = pushed.at("spaces").entries.at("s1");
    // State found on the first round gets the bootstrap stamp, not the time of the round.
    EXPECT_EQ(space.stamp, SyncReconciler::bootstrapStamp);
    // Space s1 has no colour and no rules, so "c" is left out while "r" stays as an empty array.
    EXPECT_EQ(space.value, R"({"i":"mail","n":"Team","o":0,"r":[]})");
    EXPECT_TRUE(mirror().isBootstrapped);
    EXPECT_EQ(mirror().documents, pushed);
}

TEST_F(StoreSettingsSyncTest, AnExceptionWhoseSpaceArrivesInTheSameRoundIsApplied) {
    round({});
    // The map orders "exceptions..." before "spaces", so the exception can come up while s9 does
    // not exist yet. It must still be applied within this round and not be left pending.
    round({{"spaces", storeTargetDocument({{"s9", R"({"i":"mail","n":"Trips","o":1,"r":[]})"}})},
           {exceptions, storeTargetDocument({{"t1 s9", "1"}})}});
    EXPECT_EQ(count("SELECT COUNT(*) FROM space_exception WHERE space_id = 's9' AND thread_id = 't1'"), 1);
    EXPECT_TRUE(mirror().pending.empty());
}

// The trigger makes storing the sender's override fail, so the round throws. The mirror must then
// equal the one saved before, and space s9 must be gone although its own document was sound.
TEST_F(StoreSettingsSyncTest, AFailedRoundKeepsTheMirrorAndUndoesItsApplyStep) {
    round({});
    const SyncMirror before = mirror();
    write([](Connection& db) {
        db.execute("CREATE TRIGGER refuse_senders BEFORE INSERT ON sender_override BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    EXPECT_ANY_THROW(round({{"spaces", storeTargetDocument({{"s9", R"({"i":"mail","n":"Trips","o":1,"r":[]})"}})},
                            {"senders", storeTargetDocument({{"ann@x.com", "fyi"}})}}));
    EXPECT_EQ(mirror(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM space WHERE id = 's9'"), 0);
}

TEST_F(StoreSettingsSyncTest, AResetForgetsTheMirror) {
    round({});
    blockOn(AsyncRuntime::shared().workers(), target.reset());
    EXPECT_EQ(mirror(), SyncMirror{});
    // Only the sync state is cleared; space s1 itself stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM space"), 1);
}

// One stream serves the cases in turn, which works because nudgeWaiting() leaves it empty each
// time. The rows build on each other: the inbox_label case names label L1, which the label case
// adds. The last four tables must stay silent; if the mirror tables woke the engine, a round could
// set off the next one.
TEST_F(StoreSettingsSyncTest, OnlyTheTenTablesNudge) {
    auto stream = target.nudges();
    const struct {
        const char* name;
        const char* sql;
        bool nudges;
    } cases[] = {
        {"account", "UPDATE account SET history_id = 'h'", true},
        {"label", "INSERT INTO label (account_id, id, name, type) VALUES ('a1', 'L1', 'Work', 'user')", true},
        {"space", "UPDATE space SET name = 'Crew'", true},
        {"space_rule", "INSERT INTO space_rule (space_id, kind, value) VALUES ('s1', 'sender', 'x')", true},
        {"space_exception", "INSERT INTO space_exception (account_id, thread_id, space_id) VALUES ('a1', 't1', 's1')", true},
        {"inbox_label", "INSERT INTO inbox_label (account_id, label_id, stack) VALUES ('a1', 'L1', 'fyi')", true},
        {"snooze", "INSERT INTO snooze (account_id, thread_id, wake_at) VALUES ('a1', 't1', 1)", true},
        {"thread_stack_override",
         "INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) VALUES ('a1', 't1', 'fyi', 1)", true},
        {"sender_override", "INSERT INTO sender_override (email, stack, updated_at) VALUES ('x', 'fyi', 1)", true},
        {"assist_workspace_memory", "INSERT INTO assist_workspace_memory (account_id, body, updated_at) VALUES ('a1', 'b', 1)", true},
        {"thread", "UPDATE thread SET stack = 'fyi'", false},
        {"thread_space",
         "INSERT INTO thread_space (account_id, thread_id, space_id, in_inbox, stack, last_date, is_unread) "
         "VALUES ('a1', 't9', 's1', 1, 'low', 5, 0)",
         false},
        {"settings_sync", "INSERT INTO settings_sync VALUES ('spaces', 'x', 1, 'd', NULL, 0)", false},
        {"settings_sync_state", "INSERT INTO settings_sync_state VALUES ('other', '1')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* sql = c.sql;
        write([sql](Connection& db) { db.execute(sql); });
        EXPECT_EQ(nudgeWaiting(stream), c.nudges);
    }
}

TEST_F(StoreSettingsSyncTest, ARoundsOwnMirrorWritesDoNotNudgeAndABurstLeavesOneNudge) {
    // Opened before the round, so a commit of the round that counted as a change would be seen.
    auto stream = target.nudges();
    round({}, true);
    EXPECT_FALSE(nudgeWaiting(stream));
    for (int index = 0; index < 100; ++index) {
        write([index](Connection& db) { db.execute("UPDATE space SET sort_order = :order", {{":order", index}}); });
    }
    // The stream keeps only the newest element, so 100 commits leave one: the first check takes it
    // and the second finds nothing.
    EXPECT_TRUE(nudgeWaiting(stream));
    EXPECT_FALSE(nudgeWaiting(stream));
}

TEST_F(StoreSettingsSyncTest, InboxLabelChangesAndNudgesBeforeAStreamReachIt) {
    // No stream is open yet, so this nudge is remembered and the stream made next starts with it.
    blockOn(AsyncRuntime::shared().workers(), target.inboxLabelsChanged("ann@example.com", {{"Work", Stack::fyi}}));
    auto stream = target.nudges();
    EXPECT_TRUE(nudgeWaiting(stream));
    // Now the stream is open and gets the nudge directly; an empty label list nudges just the
    // same.
    blockOn(AsyncRuntime::shared().workers(), target.inboxLabelsChanged("ann@example.com", {}));
    EXPECT_TRUE(nudgeWaiting(stream));
}

}  // namespace
}  // namespace velmo
