/*
 * Drives a SyntheticEngine over a generated mailbox and checks both ends of a practice action: the
 * overlay read back from the store, and the calls that reach the simulated provider. A test may
 * first adjust the mailbox, then calls makeEngine(), performs actions or writes rows directly, and
 * compares engine->overlay() or provider->calls() with what it expects. Waiting periods are played
 * through on the fixture's clock, while ticks() measures real time on the shared io context.
 * Overlay mutations are keyed by the thread's number alone, so thread-5 is found under 5 whichever
 * account it belongs to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "ui/practice/synthetic_engine_fixture.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {
namespace {

class SyntheticEngineOverlayTest : public SyntheticEngineFixture {
protected:
    // Performs the action on one thread and hands back its receipt, which undo needs. An outcome
    // other than Done records a non-fatal failure and yields an empty receipt, so the calling test
    // runs on.
    ThreadActionReceipt performed(ThreadAction action, const ThreadID& id) {
        const auto outcome = await(engine->perform(std::move(action), {id}));
        const auto* done = std::get_if<ThreadActionOutcome::Done>(&outcome.value);
        EXPECT_NE(done, nullptr);
        return done ? done->receipt : ThreadActionReceipt{};
    }
    // Whether the stream yields within a fifth of a second of real time; the waiting read is
    // left running for the next call when it does not.
    bool ticks(AsyncStream<SyntheticEngine::Tick>& stream) {
        // At most one read is outstanding. While one is pending, a later call keeps waiting on it
        // and does not look at its own argument, so the same stream must be passed until a call
        // returns true.
        if (!pendingTick_) {
            pendingTick_ = std::make_shared<bool>(false);
            // The flag is captured as a shared_ptr copy, so the coroutine can still set it after
            // the fixture lets go of its own. The stream is captured by reference and has to
            // outlive the read.
            auto next = [&stream, flag = pendingTick_]() -> asio::awaitable<void> {
                if (co_await stream.next()) *flag = true;
            };
            // The callable itself is handed over, not the result of calling it: co_spawn then
            // keeps the closure, and with it the captures, alive for as long as the coroutine
            // runs.
            asio::co_spawn(io, std::move(next), asio::detached);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!*pendingTick_ && std::chrono::steady_clock::now() < until) {
            io.run_for(std::chrono::milliseconds(2));
            // An io_context that runs out of work stops, and further runs return at once until it
            // is restarted. Without this the loop would spin to its deadline without running
            // handlers.
            io.restart();
        }
        const bool ticked = *pendingTick_;
        // The flag is dropped only after a tick, so the next call starts a new read. After a miss
        // it stays, and a tick that arrives later is credited to the call that then waits.
        if (ticked) pendingTick_.reset();
        return ticked;
    }

    const ThreadID five{"account-1", "thread-5"};
    std::shared_ptr<bool> pendingTick_;
};

TEST_F(SyntheticEngineOverlayTest, EmptyBeforeAnyActionAndTheChangesTickOnceAtStart) {
    makeEngine();
    EXPECT_EQ(await(engine->overlay()), SyntheticEngine::Overlay{});
    auto changes = await(engine->changes());
    // The first tick comes without any change having been made; the second call finds nothing
    // further and runs its full 200 ms.
    EXPECT_TRUE(ticks(changes));
    EXPECT_FALSE(ticks(changes));
}

TEST_F(SyntheticEngineOverlayTest, AnArchivedThreadIsGoneAndShowsPendingOnceItHasWaited) {
    makeEngine();
    await(engine->setOffline(true));  // the archive waits in its queue
    performed(ThreadAction::archive(), five);
    auto overlay = await(engine->overlay());
    ASSERT_TRUE(overlay.mutations.contains(5));
    const auto mutation = overlay.mutations.at(5);
    EXPECT_TRUE(mutation.isGone);
    // The archive leaves the unread flag at its generated value, since a mutation holds the
    // thread's whole state and not just what changed.
    EXPECT_EQ(mutation.isUnread, mailbox.baseProfile(5).isUnread);
    EXPECT_EQ(mutation.localState, ThreadLocalState::synced);
    // The overlay names the moment at which its answer will change by itself: 1500 ms after the
    // action, if the archive is still queued.
    EXPECT_EQ(overlay.nextPendingCheck, clock.now() + std::chrono::milliseconds(1500));

    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(await(engine->overlay()).mutations.at(5).localState, ThreadLocalState::synced);
    // 1000 ms was still short of the limit; 500 more makes exactly 1500, so the boundary itself
    // already counts as pending. Nothing is left to wait for then, and the next check becomes
    // empty.
    clock.advance(std::chrono::milliseconds(500));
    overlay = await(engine->overlay());
    EXPECT_EQ(overlay.mutations.at(5).localState, ThreadLocalState::pending);
    EXPECT_EQ(overlay.nextPendingCheck, std::nullopt);
}

TEST_F(SyntheticEngineOverlayTest, TrashAndSpaceLabelsShowAsFlagAndBitsOfTheFirstSixteenSpaces) {
    // Seventeen spaces give indices 0 to 16, so index 16 is the first one beyond the sixteen that
    // have a bit.
    while (mailbox.spaces.size() < 17) {
        const std::string n = std::to_string(mailbox.spaces.size());
        mailbox.spaces.push_back(SyntheticSpace{.id = "space-" + n, .name = "Space " + n});
    }
    makeEngine();
    // Picks the first thread from index 3 on that has no generated space and no snooze, so the
    // bits checked below come only from the actions of this test.
    const ThreadID plain{"account-2", "thread-" + std::to_string([this] {
                             for (int i = 3; i < mailbox.count; ++i) {
                                 const auto profile = mailbox.baseProfile(i);
                                 if (profile.spaces == 0 && !profile.isSnoozed) return i;
                             }
                             return 3;
                         }())};
    // "thread-" is seven characters long, so "thread-12" gives 12, the key of the overlay's maps.
    const int index = std::stoi(plain.threadID.substr(7));
    for (const int space : {0, 2, 16}) performed(ThreadAction::addToSpace(mailbox.spaces.at(space).id), plain);
    performed(ThreadAction::trash(), five);

    const auto overlay = await(engine->overlay());
    // Space 16 was added as well, but it leaves no trace in the bits: only 0 and 2 show.
    EXPECT_EQ(overlay.mutations.at(index).spaces, SyntheticInbox::spaceBit(0) | SyntheticInbox::spaceBit(2));
    EXPECT_FALSE(overlay.mutations.at(index).isTrashed);
    EXPECT_TRUE(overlay.mutations.at(5).isTrashed);
    EXPECT_TRUE(overlay.mutations.at(5).isGone);
}

// What the practice source shows before an action's write must be what the overlay then reads:
// each step's expected mutation, worked out from the mailbox with the overlay so far, against the
// store after the real machinery wrote it.
TEST_F(SyntheticEngineOverlayTest, TheExpectedMutationOfEachActionIsWhatTheStoreThenHolds) {
    // Enough threads for a generated snooze (a few in a thousand).
    mailbox.count = std::max(mailbox.count, 5000);
    // Returns the first matching index from 3 up. With no match it records a failure and returns
    // 3, so the remaining code still has a valid index to work with.
    const auto firstIndex = [this](const std::function<bool(const SyntheticInbox::Profile&)>& wanted) {
        for (int i = 3; i < mailbox.count; ++i) {
            if (wanted(mailbox.baseProfile(i))) return i;
        }
        ADD_FAILURE() << "no such thread";
        return 3;
    };
    // The three conditions exclude each other (snoozed or not, with or without spaces), so the
    // steps work on three different threads and a step on one does not disturb the others.
    const int inInbox = firstIndex([](const auto& p) { return !p.isSnoozed && p.spaces != 0 && p.isUnread; });
    const int snoozed = firstIndex([](const auto& p) { return p.isSnoozed; });
    const int plain = firstIndex([](const auto& p) { return !p.isSnoozed && p.spaces == 0 && !p.isUnread; });
    makeEngine();
    const std::string work = mailbox.spaces.at(0).id;
    const std::string other = mailbox.spaces.at(1).id;
    const ThreadAction::Date later = ThreadAction::Date(kEngineNow) + std::chrono::hours(20);
    // The order matters: each step starts from the store as the earlier ones left it. The last
    // archive, for example, meets a thread that the step before it has already archived.
    const struct {
        const char* name;
        int index;
        ThreadAction action;
    } steps[] = {
        {"archive", inInbox, ThreadAction::archive()},
        {"back to the inbox", inInbox, ThreadAction::returnToInbox()},
        {"read", inInbox, ThreadAction::markRead()},
        {"unread again", inInbox, ThreadAction::markUnread()},
        {"out of a held space", inInbox, ThreadAction::removeFromSpace(work)},
        {"into a space", plain, ThreadAction::addToSpace(other)},
        {"snooze", plain, ThreadAction::snooze(later)},
        {"snoozed again, later", plain, ThreadAction::snooze(later + std::chrono::hours(3))},
        {"archive a snoozed one", plain, ThreadAction::archive()},
        {"wake a generated snooze", snoozed, ThreadAction::returnToInbox()},
        {"trash", snoozed, ThreadAction::trash()},
        {"archive after the space changes", inInbox, ThreadAction::archive()},
        {"archive an archived one", inInbox, ThreadAction::archive()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // A fresh copy of the mailbox takes on the overlay as it stands before the step. The
        // expectation has to be worked out here, because after perform the overlay would already
        // contain the answer.
        SyntheticInbox shown = mailbox;
        const auto before = await(engine->overlay()).mutations;
        shown.mutations = {before.begin(), before.end()};
        const auto expected = SyntheticEngine::expectedMutation(shown, step.index, step.action);
        // Fatal, because the value is dereferenced below.
        ASSERT_TRUE(expected.has_value());
        (void)await(engine->perform(step.action, {ThreadID{"account-1", "thread-" + std::to_string(step.index)}}));
        const auto after = await(engine->overlay()).mutations;
        ASSERT_TRUE(after.contains(step.index));
        EXPECT_EQ(after.at(step.index), *expected);
    }
    // An unsubscribe's change depends on the thread's list headers: nothing is expected of it.
    EXPECT_FALSE(SyntheticEngine::expectedMutation(mailbox, plain, ThreadAction::unsubscribe()).has_value());
    // Indices run from 0 to count - 1, so mailbox.count names no thread and nothing can be
    // expected for it.
    EXPECT_FALSE(SyntheticEngine::expectedMutation(mailbox, mailbox.count, ThreadAction::archive()).has_value());
}

TEST_F(SyntheticEngineOverlayTest, SentMailComesBackByThreadInDateOrder) {
    makeEngine();
    auto built = await(engine->actionEngine());
    // The thread row must exist before the write below, or its UPDATE would match nothing.
    await(engine->seedThreads({ThreadID{"account-1", "thread-7"}}, {}, built));
    await(built.store.write([](Connection& db) {
        db.execute("UPDATE thread SET snippet = 'See you then' WHERE id = 'thread-7'");
        auto sent = [](std::string id, std::int64_t date) {
            return Message{.accountID = "account-1", .id = std::move(id), .threadID = "thread-7",
                           .to = {MailAddress{.name = "Ada", .email = "ada@example.com"}},
                           .cc = {MailAddress{.name = std::nullopt, .email = "cy@example.com"}},
                           .date = Timestamp{date}, .labelIDs = {"SENT"}};
        };
        // The later message goes in first, so the order checked below cannot come from the order
        // of insertion.
        MailRecords::insert(db, sent("sent-late", 5000));
        MailRecords::insert(db, sent("sent-early", 1000));
        // Only the early message gets a body row; the late one must come back with empty text and
        // not be left out.
        MailRecords::insert(db, MessageBody{.accountID = "account-1", .messageID = "sent-early", .text = "Hello"});
    }));

    const auto overlay = await(engine->overlay());
    ASSERT_EQ(overlay.sent.count(7), 1U);
    const auto& sent = overlay.sent.at(7);
    ASSERT_EQ(sent.size(), 2U);
    // The stored date 1000 is in milliseconds and comes back as one second. A missing name in the
    // store becomes an empty name in the Participant.
    EXPECT_EQ(sent[0], (SyntheticEngine::SentMessage{.id = "sent-early",
                                                     .date = SyntheticEngine::Date(std::chrono::seconds(1)),
                                                     .to = {Participant{"Ada", "ada@example.com"}},
                                                     .cc = {Participant{"", "cy@example.com"}},
                                                     .text = "Hello"}));
    EXPECT_EQ(sent[1].id, "sent-late");
    EXPECT_EQ(sent[1].text, "");
    EXPECT_EQ(overlay.mutations.at(7).sentCount, 2);
    // The snippet is the one set on the thread row above, not text taken from a message.
    EXPECT_EQ(overlay.mutations.at(7).sentSnippet, "See you then");
}

TEST_F(SyntheticEngineOverlayTest, WritesThatLeaveTheTokenAsItWasDoNotTick) {
    makeEngine();
    auto built = await(engine->actionEngine());
    // Seeded before the stream is opened, so that the seeding's own writes are not mistaken for a
    // tick. The assertion below then uses up the tick given at the start.
    await(engine->seedThreads({five}, {}, built));
    auto changes = await(engine->changes());
    ASSERT_TRUE(ticks(changes));

    // One label of the thread replaced by another in one write: every number stays.
    await(built.store.write([](Connection& db) {
        db.execute("DELETE FROM thread_label WHERE thread_id = 'thread-5' AND label_id = 'INBOX'");
        db.execute("INSERT INTO thread_label (account_id, thread_id, label_id) VALUES ('account-1', 'thread-5', 'TRASH')");
    }));
    EXPECT_FALSE(ticks(changes));
    // Subtracting from 1 turns 0 into 1 and 1 into 0, so the value changes whatever was generated.
    // The read left waiting by the previous check is the one that receives this tick.
    await(built.store.write([](Connection& db) { db.execute("UPDATE thread SET is_unread = 1 - is_unread"); }));
    EXPECT_TRUE(ticks(changes));
}

// Follows actions past the store to the provider, whose recorded calls show what was sent and in
// what order.
class SyntheticEngineRunTest : public SyntheticEngineOverlayTest {
protected:
    using Calls = std::vector<SimulatedMailProvider::Call>;

    // A newsletter thread whose list takes one-click unsubscribes.
    ThreadID oneClickThread() const {
        for (int i = 3; i < mailbox.count; ++i) {
            const auto profile = mailbox.baseProfile(i);
            // The low stack is what gets a list message when seeded, and an even sender is what
            // gives that message a one-click link instead of a mail address.
            if (profile.stack == StackKind::low && profile.sender % 2 == 0 && !profile.isSnoozed) {
                return ThreadID{"account-1", "thread-" + std::to_string(i)};
            }
        }
        ADD_FAILURE() << "no one-click newsletter";
        return {};
    }
    bool called() const { return !provider->calls().empty(); }
};

TEST_F(SyntheticEngineRunTest, AnArchiveReachesTheProviderOnceAfterItsLatency) {
    makeEngine();
    performed(ThreadAction::archive(), five);
    advanceUntil([this] { return called(); }, std::chrono::seconds(5));
    // The condition never holds, so the full two seconds pass, time in which a repeated call would
    // show up in the exact comparison below.
    advanceUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_EQ(provider->calls(), (Calls{{"archive", "thread-5"}}));
    const auto overlay = await(engine->overlay());
    EXPECT_EQ(overlay.mutations.at(5).localState, ThreadLocalState::synced);
    EXPECT_EQ(overlay.nextPendingCheck, std::nullopt);
}

TEST_F(SyntheticEngineRunTest, AnUnsubscribeWaitsOutTheUndoWindowAndAnUndoneOneNeverLeaves) {
    makeEngine();
    const ThreadID list = oneClickThread();
    performed(ThreadAction::unsubscribe(), list);
    // Up to nine seconds pass without a call, and the call must come within the five after that.
    advanceUntil([this] { return called(); }, std::chrono::seconds(9));
    EXPECT_FALSE(called());  // still undoable
    advanceUntil([this] { return called(); }, std::chrono::seconds(5));
    advanceUntil([] { return false; }, std::chrono::seconds(5));
    // The list's link, then the thread's own unsubscribe (its archive) on the server.
    EXPECT_EQ(provider->calls(), (Calls{{"unsubscribe", list.threadID}, {"unsubscribe", list.threadID}}));

    // Another newsletter, unsubscribed and undone within the window: nothing reaches the provider.
    const auto before = provider->calls();
    // Profiles are generated from the thread's number, so the same number in another account is a
    // one-click newsletter too.
    const ThreadID other{"account-2", list.threadID};
    const auto receipt = performed(ThreadAction::unsubscribe(), other);
    clock.advance(std::chrono::seconds(2));
    auto built = await(engine->actionEngine());
    EXPECT_TRUE(await(built.threadActions->undo(receipt)));
    // Twenty seconds is more than the fourteen allowed for the first unsubscribe, so a call that
    // was merely late would be seen.
    advanceUntil([] { return false; }, std::chrono::seconds(20));
    EXPECT_EQ(provider->calls(), before);
}

TEST_F(SyntheticEngineRunTest, ARefusedActionBecomesAFailureOfTheOverlay) {
    makeEngine();
    provider->refuseNext();
    performed(ThreadAction::archive(), five);
    // The refusal reaches the overlay only after the queued action has run, so the overlay is read
    // again until a failure appears, for at most thirty seconds.
    advanceUntil([this] { return !await(engine->overlay()).failures.empty(); }, std::chrono::seconds(30));
    const auto overlay = await(engine->overlay());
    ASSERT_EQ(overlay.failures.size(), 1U);
    EXPECT_EQ(overlay.failures[0].thread, five);
    EXPECT_EQ(overlay.failures[0].action, ThreadAction::archive());
    EXPECT_EQ(overlay.failures[0].reason, ThreadActionFailure::Reason::refused);
    EXPECT_EQ(overlay.mutations.at(5).localState, ThreadLocalState::failed);
    EXPECT_FALSE(overlay.mutations.at(5).isGone);  // the refusal rolled the archive back
    // A refused call is not among the recorded ones.
    EXPECT_TRUE(provider->calls().empty());
}

}  // namespace
}  // namespace velmo
