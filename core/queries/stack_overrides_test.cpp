/*
 * Checks that setting or clearing a stack choice moves the right threads at once, returns the
 * choice it replaced and leaves nothing behind on failure. The fixture's threads would land in
 * mustSee by the rules alone, so any other stack shows an override at work, and a return to
 * mustSee shows that it is gone. Most tests call the Connection forms through setThread and
 * setSender; the last ones also run the Store forms.
 */
#include "core/queries/stack_overrides.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/queries/stacking_fixture.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/stack_override.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

class StackOverrides : public StackingFixture {
protected:
    // By the rules alone: a plain message to the user lands in Must see.
    void addPlainThread(const std::string& accountID, const std::string& id, const std::string& from,
                        bool inInbox = true) {
        // The stored stack already equals what the rules would give, so re-stacking without an
        // override leaves it unchanged. The sender is listed as a participant as well as on the
        // message below.
        addThread(accountID, id, people({from, kMe}), Stack::mustSee, inInbox);
        addMessage(accountID, id, id + "-m1", 100, from, {"INBOX"});
    }
    // Works on account a1 with a fixed time; the result is the override that was in place before
    // the call.
    std::optional<Stack> setThread(const std::string& id, std::optional<Stack> stack) {
        return write([&](Connection& db) {
            return setThreadStackOverride(db, "a1", id, stack, Timestamp{7}, SystemLabels::gmail());
        });
    }
    std::optional<Stack> setSender(const std::string& email, std::optional<Stack> stack) {
        return write([&](Connection& db) {
            return setSenderStackOverride(db, email, stack, Timestamp{7}, SystemLabels::gmail());
        });
    }
};

TEST_F(StackOverrides, SettingAndClearingAThreadOverrideMoveTheThreadAtOnce) {
    addPlainThread("a1", "t1", "bob@corp.example");
    const struct {
        const char* name;
        std::optional<Stack> set, previous;
        Stack stored;
        std::int64_t rows;
    } steps[] = {{"first choice", Stack::fyi, std::nullopt, Stack::fyi, 1},
                 {"replaced", Stack::low, Stack::fyi, Stack::low, 1},
                 {"cleared: back to the rules", std::nullopt, Stack::low, Stack::mustSee, 0}};
    // The steps build on each other: what one step sets is what the next must return as previous,
    // fyi and then low. The row count stays at 1 on replacement, so the second choice overwrites
    // the first row, and falls to 0 on clearing.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(setThread("t1", step.set), step.previous);
        EXPECT_EQ(stackOf("a1", "t1"), step.stored);
        EXPECT_EQ(count("SELECT COUNT(*) FROM thread_stack_override"), step.rows);
    }
}

TEST_F(StackOverrides, TheOverrideAndTheThreadRowShareOneTransaction) {
    addPlainThread("a1", "t1", "bob@corp.example");
    // Throws after the setter has finished, inside the same write, so that both the override and
    // the moved thread have to be rolled back.
    EXPECT_THROW(write([](Connection& db) {
                     setThreadStackOverride(db, "a1", "t1", Stack::low, Timestamp{7}, SystemLabels::gmail());
                     // Seen from inside the transaction the thread has already moved; without this
                     // check the test would also pass if the setter did nothing.
                     EXPECT_EQ(db.fetchText("SELECT stack FROM thread WHERE id = 't1'"), "low");
                     throw std::runtime_error("a later step fails");
                 }),
                 std::runtime_error);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread_stack_override"), 0);
}

TEST_F(StackOverrides, AThreadOutsideTheInboxStillGetsItsStack) {
    // The last argument puts the thread outside the inbox. A thread override applies there too,
    // unlike a sender override, which passes over archived threads.
    addPlainThread("a1", "t1", "bob@corp.example", false);
    setThread("t1", Stack::low);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
    // Changing the stack must not bring the thread back into the inbox.
    EXPECT_FALSE(inInboxOf("a1", "t1"));
}

TEST_F(StackOverrides, AThreadWithoutMessagesTakesItsOverride) {
    // Has neither participants nor messages, so the rules have nothing to go by.
    addThread("a1", "t1", std::nullopt, Stack::mustSee);
    setThread("t1", Stack::low);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
    // Clearing removes the row, but the thread keeps the stack it last had instead of returning to
    // the mustSee it started with.
    setThread("t1", std::nullopt);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low) << "nothing else can place it";
}

TEST_F(StackOverrides, ASenderOverrideMovesThatSendersInboxThreadsInEveryAccountButNotPinnedOnes) {
    addPlainThread("a1", "t1", "bob@corp.example");
    addPlainThread("a2", "t2", "bob@corp.example");
    // Same sender in the same account, but archived, to show that the sender's choice reaches
    // inbox threads only.
    addPlainThread("a1", "archived", "bob@corp.example", false);
    addPlainThread("a1", "pinned", "bob@corp.example");
    addPlainThread("a1", "other", "carol@corp.example");
    // Pins the thread to the stack it already has, so the value does not change now but must hold
    // when the sender moves to low.
    setThread("pinned", Stack::mustSee);

    // Capitals, a leading space and a line break all vanish in normalising, as the stored row
    // below shows.
    EXPECT_EQ(setSender(" Bob@Corp.Example\n", Stack::low), std::nullopt);
    EXPECT_EQ(read([](Connection& db) { return senderOverrides(db); }),
              std::vector<SenderOverride>{SenderOverride("bob@corp.example", Stack::low, Timestamp{7})});
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
    // The thread belongs to a2: the sender override carries no account, so one choice covers both.
    EXPECT_EQ(stackOf("a2", "t2"), Stack::low);
    EXPECT_EQ(stackOf("a1", "archived"), Stack::mustSee);
    EXPECT_EQ(stackOf("a1", "pinned"), Stack::mustSee) << "a thread override beats a sender override";
    EXPECT_EQ(stackOf("a1", "other"), Stack::mustSee);

    // Clearing returns the low set above, although the address is now written in another form.
    EXPECT_EQ(setSender("bob@corp.example", std::nullopt), Stack::low);
    // With the override gone, the rules place the thread in mustSee again.
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sender_override"), 0);
}

TEST_F(StackOverrides, ASenderWithCapitalsBeyondASCIIIsFoundInTheParticipants) {
    // SQLite's lower() would leave the Å of the stored participants as it is.
    addPlainThread("a1", "t1", "Åsa@Corp.Example");
    // The stored address and the one given here differ in the case of Å and of the name, so the
    // match holds only if both sides are folded beyond ASCII.
    setSender("ÅSA@corp.example", Stack::fyi);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::fyi);
}

TEST_F(StackOverrides, AnAddressOfOnlySpacesWritesNothing) {
    addPlainThread("a1", "t1", "bob@corp.example");
    // Nothing remains after normalising, so the call returns before the write; otherwise a row
    // with an empty address would be stored.
    EXPECT_EQ(setSender(" \t\n", Stack::low), std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sender_override"), 0);
}

TEST_F(StackOverrides, SenderOverridesAreListedByAddress) {
    // Inserted out of order, so that the sorted result cannot come from insertion order.
    for (const char* email : {"zed@corp.example", "amy@corp.example", "max@corp.example"}) setSender(email, Stack::fyi);
    std::vector<std::string> listed;
    for (const auto& override : read([](Connection& db) { return senderOverrides(db); })) {
        listed.push_back(override.email);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"amy@corp.example", "max@corp.example", "zed@corp.example"}));
    EXPECT_EQ(run(senderOverrides(store)).size(), 3u);
}

TEST_F(StackOverrides, AStoredStackThatNamesNoCaseFailsTheWholeChange) {
    addPlainThread("a1", "t1", "bob@corp.example");
    write([](Connection& db) {
        // Written by plain SQL because the typed setter takes a Stack and could not store this
        // text.
        db.execute("INSERT INTO sender_override (email, stack, updated_at) VALUES ('bob@corp.example', 'urgent', 1)");
    });
    // The thread has no override of its own, so reading the previous one succeeds. The error comes
    // later, when re-stacking meets the sender's damaged row, and by then the new thread override
    // has been written.
    EXPECT_THROW(setThread("t1", Stack::low), RecordDecodingError);
    // Zero rows shows that the override written before the error was rolled back with the rest.
    EXPECT_EQ(count("SELECT COUNT(*) FROM thread_stack_override"), 0);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
}

TEST_F(StackOverrides, StoreOperationsRunTheSameSteps) {
    addPlainThread("a1", "t1", "bob@corp.example");
    EXPECT_EQ(run(setThreadStackOverride(store, "a1", "t1", Stack::fyi, Timestamp{7}, SystemLabels::gmail())),
              std::nullopt);
    EXPECT_EQ(run(threadStackOverride(store, "a1", "t1")), Stack::fyi);
    EXPECT_EQ(stackOf("a1", "t1"), Stack::fyi);
    // Returns none because the sender had no override before; the fyi set above belongs to the
    // thread and is not reported here.
    EXPECT_EQ(run(setSenderStackOverride(store, "bob@corp.example", Stack::low, Timestamp{7}, SystemLabels::gmail())),
              std::nullopt);
    // The read normalises too: capitals and a trailing space still find the row stored under the
    // lower-case address.
    EXPECT_EQ(read([](Connection& db) { return senderStackOverride(db, "BOB@corp.example "); }), Stack::low);
}

}  // namespace
}  // namespace velmo
