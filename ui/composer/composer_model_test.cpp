/*
 * Drives a composer model, and the pane actions in front of it, over a scripted back end and
 * checks what shows in the model's properties and announcements. A test sets the back end's
 * answers, calls the model and then runs the loop until it is idle, because started tasks do their
 * work on that loop. Time moves only when the virtual clock is advanced, so a wait can be checked
 * right at its boundary. Requests to the back end are counted too, which shows what the model did
 * not ask for.
 */
#include "ui/composer/composer_model.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_pane_actions.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(ComposerModel, StartAsksForEachStreamOnceAndLoadsTheDraftsOnce) {
    ComposerFixture f;
    // Two drafts share a thread and the two sorts are interleaved, so a model that kept a thread's
    // last draft or reordered the others would be caught.
    f.back->storedDrafts = {composerDraft("r1", kComposerThread), composerDraft("n1"),
                            composerDraft("r2", kComposerThread), composerDraft("n2")};
    f.model->start();
    // The second start must add nothing: the stream requests and the draft listing below all stay
    // at 1.
    f.model->start();
    f.main.runUntilIdle();

    EXPECT_TRUE(f.model->hasStarted.get());
    EXPECT_EQ(f.back->outgoingStream.requests, 1);
    EXPECT_EQ(f.back->followUpStream.requests, 1);
    EXPECT_EQ(f.back->senderStream.requests, 1);
    EXPECT_EQ(f.back->draftListings, 1);
    for (const auto* task : {&f.model->outgoingTask, &f.model->followUpTask, &f.model->sendersTask}) {
        ASSERT_TRUE(task->has_value());
        EXPECT_FALSE((*task)->isFinished());  // still reading its open stream
    }
    // The first draft listed for a thread is its draft; those of no thread keep their order.
    EXPECT_EQ(f.model->threadDrafts.get(), (std::map<ThreadID, ComposeDraft>{{kComposerThread, composerDraft("r1", kComposerThread)}}));
    EXPECT_EQ(f.model->newDrafts.get(), (std::vector<ComposeDraft>{composerDraft("n1"), composerDraft("n2")}));
}

TEST(ComposerModel, StreamListsAreStoredAndAnEqualListTellsNobody) {
    ComposerFixture f;
    f.model->start();
    f.main.runUntilIdle();
    // Subscribed after the start has settled, so writes made by starting are not counted.
    WriteCounter senderWrites(f.model->senders);

    const ComposeSendStatus status{.id = "s1", .draftID = "d1", .accountID = "a1", .subject = "Plans",
                                   .phase = ComposeSendPhase::sending()};
    f.back->outgoingStream.yield({status});
    const ThreadFollowUp early{.thread = kComposerThread, .remindAt = ComposeDraft::Date(1s)};
    const ThreadFollowUp later{.thread = kComposerThread, .remindAt = ComposeDraft::Date(2s)};
    const ThreadFollowUp other{.thread = {"a1", "t2"}, .remindAt = ComposeDraft::Date(3s)};
    // Two follow-ups name the same thread, and the one further down the list wins: `later`
    // replaces `early`. Drafts go the other way, where the first one listed for a thread is kept.
    f.back->followUpStream.yield({early, other, later});
    const std::vector<ComposeSender> senders{{.accountID = "a1", .email = "ann@example.com", .isDefault = true}};
    f.back->senderStream.yield(senders);
    f.main.runUntilIdle();

    EXPECT_EQ(f.model->outbox.outgoing.get(), std::vector<ComposeSendStatus>{status});
    EXPECT_EQ(f.model->followUps.get(),
              (std::map<ThreadID, ThreadFollowUp>{{kComposerThread, later}, {other.thread, other}}));
    EXPECT_EQ(f.model->senders.get(), senders);
    EXPECT_EQ(senderWrites.count, 1);

    f.back->senderStream.yield(senders);
    f.main.runUntilIdle();
    EXPECT_EQ(senderWrites.count, 1);

    // A stream that ends keeps its last list.
    f.back->outgoingStream.finish();
    f.main.runUntilIdle();
    EXPECT_TRUE(f.model->outgoingTask->isFinished());
    EXPECT_EQ(f.model->outbox.outgoing.get(), std::vector<ComposeSendStatus>{status});
}

// Unlike the senders list, the session announces a write even when the value stays equal: empty,
// empty again and then a draft make three. A subscriber must expect calls that bring nothing new.
TEST(ComposerModel, EveryWriteOfTheSessionIsAnnounced) {
    ComposerFixture f;
    WriteCounter sessionWrites(f.model->session);
    f.model->session.set(std::nullopt);
    f.model->session.set(std::nullopt);
    f.model->session.set(ComposerModel::Session{.draft = composerDraft("d1")});
    EXPECT_EQ(sessionWrites.count, 3);
}

TEST(ComposerModel, ListsArrivingAfterTheModelIsGoneAreDropped) {
    ComposerFixture f;
    f.model->start();
    f.main.runUntilIdle();
    // The handle is copied out because the model that holds it is about to go; the reader's state
    // could not be checked afterwards without it.
    const Task reading = *f.model->sendersTask;
    const std::weak_ptr<ComposerModel> weak = f.model;
    f.model.reset();
    ASSERT_TRUE(weak.expired());  // the stream tasks do not keep it

    // The stream still accepts the list, since its reader goes on waiting; the reader just finds
    // no model to store it in.
    EXPECT_TRUE(f.back->senderStream.yield({{.accountID = "a1", .email = "ann@example.com"}}));
    f.main.runUntilIdle();
    EXPECT_FALSE(reading.isFinished());  // the loop goes on until its stream ends
    f.back->senderStream.finish();
    f.main.runUntilIdle();
    EXPECT_TRUE(reading.isFinished());
}

// Writing help closes on one kind of change: from the rewrite tray to another tray or to none.
// Entering it, staying in it or moving between other trays closes nothing.
TEST(ComposerModel, LeavingTheRewriteTrayClosesWritingHelp) {
    using Tray = ComposerModel::Tray;
    struct Case {
        std::optional<Tray> from;
        std::optional<Tray> to;
        int closes;
    };
    const Case cases[] = {
        {Tray::rewrite(), Tray::from(), 1},
        {Tray::rewrite(), std::nullopt, 1},
        {Tray::rewrite(), Tray::rewrite(), 0},
        {Tray::from(), Tray::sendLater(), 0},
        {std::nullopt, Tray::rewrite(), 0},
        {Tray::suggestions(ComposerField::cc), Tray::suggestions(ComposerField::bcc), 0},
    };
    for (const auto& c : cases) {
        ComposerFixture f;
        auto help = std::make_shared<ScriptedWritingHelpModel>();
        f.model->writingHelp.set(help);
        f.model->tray.set(c.from);
        // Set after the first tray write and before the second, so only the second can clear it.
        f.model->rewriteTarget = RewriteTarget{};
        f.model->tray.set(c.to);
        EXPECT_EQ(help->closes, c.closes);
        // The expected count serves twice: one close also means the target is dropped, and none
        // means it is kept.
        EXPECT_EQ(f.model->rewriteTarget.has_value(), c.closes == 0);
    }

    // Without a writing-help model the target is still forgotten.
    ComposerFixture f;
    f.model->tray.set(Tray::rewrite());
    f.model->rewriteTarget = RewriteTarget{};
    f.model->tray.set(std::nullopt);
    EXPECT_FALSE(f.model->rewriteTarget);
}

TEST(ComposerModel, ANewTimeTextMovesTheHighlightToTheFirstRow) {
    ComposerFixture f;
    f.model->timeText.set("fri");
    // The highlight is moved after the text is written, because writing a new text would put it
    // back to 0. Going from "fri" to "fri 9" takes it from 3 to 0, while writing "fri 9" once more
    // leaves it at 3.
    f.model->trayHighlight.set(3);
    f.model->timeText.set("fri 9");
    EXPECT_EQ(f.model->trayHighlight.get(), 0);

    f.model->trayHighlight.set(3);
    f.model->timeText.set("fri 9");
    EXPECT_EQ(f.model->trayHighlight.get(), 3);
}

TEST(ComposerModel, AFieldTakingFocusEndsTheWaitForTheKeyboard) {
    ComposerFixture f;
    f.model->awaitsKeyboard.set(true);
    f.model->focusedField.set(ComposerField::body);
    EXPECT_FALSE(f.model->awaitsKeyboard.get());

    f.model->awaitsKeyboard.set(true);
    f.model->focusedField.set(ComposerField::body);  // the same field again
    // The value did not change, yet the wait ended: the model has to react to the write itself and
    // not just to a different field. Writing no field, as below, leaves the wait on.
    EXPECT_FALSE(f.model->awaitsKeyboard.get());

    f.model->awaitsKeyboard.set(true);
    f.model->focusedField.set(std::nullopt);
    EXPECT_TRUE(f.model->awaitsKeyboard.get());
}

TEST(ComposerModel, TheClockBasedWaitSleepsOnlyUntilTheDateOrACancellation) {
    ComposerFixture f;
    const auto wait = ComposerModel::clockWait(f.time.clock(), f.time.sleep());
    int returned = 0;
    // Counts waits that have come to an end, however they ended. The task is handed back so that
    // one of them can be cancelled further down.
    auto waitFor = [&](ComposerModel::Date date) {
        return Task::spawn(f.main.executor(), [&returned, wait, date]() -> asio::awaitable<void> {
            co_await wait(date);
            ++returned;
        });
    };

    // A past date, and now itself, return at once.
    waitFor(f.time.now() - 1s);
    waitFor(f.time.now());
    f.main.runUntilIdle();
    EXPECT_EQ(returned, 2);
    // No sleeper was registered, so a moment that is not in the future is answered without going
    // to the sleep at all.
    EXPECT_EQ(f.time.sleeperCount(), 0u);

    // Tests the boundary: after 9 of the 10 seconds the count is still 2, and the tenth second
    // brings it to 3.
    waitFor(f.time.now() + 10s);
    f.main.runUntilIdle();
    f.time.advance(9s);
    f.main.runUntilIdle();
    EXPECT_EQ(returned, 2);
    f.time.advance(1s);
    f.main.runUntilIdle();
    EXPECT_EQ(returned, 3);

    // Cancelled, it returns early and without an error.
    const Task cancelled = waitFor(f.time.now() + 1h);
    f.main.runUntilIdle();
    cancelled.cancel();
    f.main.runUntilIdle();
    // The count is raised after the wait, so 4 shows that a cancelled wait returns just as a
    // finished one does. A caller that must tell them apart has to check its cancellation state
    // afterwards, as the outbox's window tasks do.
    EXPECT_EQ(returned, 4);
    EXPECT_TRUE(cancelled.isFinished());
    EXPECT_NO_THROW(f.main.run(cancelled.join()));

    // The model's own wait, when none is given, is this one on the given sleep.
    Task::spawn(f.main.executor(), [&returned, wait = f.model->wait, date = f.time.now() + 5s]() -> asio::awaitable<void> {
        co_await wait(date);
        ++returned;
    });
    f.main.runUntilIdle();
    f.time.advance(5s);
    f.main.runUntilIdle();
    EXPECT_EQ(returned, 5);
}

TEST(ComposerModel, WithoutABackEndNothingCanBeComposedAndTheStreamsEndAtOnce) {
    ComposerFixture f(false);
    EXPECT_FALSE(f.model->canCompose());
    // A fixture that differs only in having a back end can compose, so the refusal above comes
    // from its absence.
    EXPECT_TRUE(ComposerFixture().model->canCompose());

    // The tasks are still created, but they finish at once instead of staying on an open stream.
    // After a start they are therefore set in both cases.
    f.model->start();
    f.main.runUntilIdle();
    for (const auto* task : {&f.model->outgoingTask, &f.model->followUpTask, &f.model->sendersTask}) {
        ASSERT_TRUE(task->has_value());
        EXPECT_TRUE((*task)->isFinished());
    }
    EXPECT_TRUE(f.model->outbox.outgoing->empty());
    EXPECT_TRUE(f.model->followUps->empty());
    EXPECT_TRUE(f.model->senders->empty());
    EXPECT_TRUE(f.model->threadDrafts->empty());
    EXPECT_TRUE(f.model->newDrafts->empty());

    // No draft comes for an open: it says so and opens nothing.
    f.model->open(ComposeIntent::reply(kComposerThread), std::nullopt);
    f.main.runUntilIdle();
    EXPECT_FALSE(f.model->isOpening.get());
    EXPECT_FALSE(f.model->session.get());
    EXPECT_EQ(f.announced, std::vector<std::string>{"Couldn\u2019t open a draft."});
}

TEST(ComposerModel, AnOpenTurnsTheLatestDraftIntoTheSessionWithTheTypedTextFirst) {
    ComposerFixture f;
    f.back->draftAnswer = composerDraft("d1", kComposerThread, "\n\n-- \nAnn");
    // The typed text arrives in two parts: "Th" comes with the open, and "anks" is typed before
    // the draft is there. They are joined in that order and placed ahead of the blank lines and
    // the signature, giving "Thanks" on the first line.
    f.model->open(ComposeIntent::reply(kComposerThread), "Th");
    EXPECT_TRUE(f.model->isOpening.get());
    EXPECT_TRUE(f.model->awaitsKeyboard.get());
    f.model->typeAhead.set("anks");
    f.main.runUntilIdle();

    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.model->session.get()->draft.body, "Thanks\n\n-- \nAnn");
    EXPECT_FALSE(f.model->isOpening.get());
    // Emptied once it is in the body, so the next open does not insert it again.
    EXPECT_EQ(f.model->typeAhead.get(), "");
    EXPECT_EQ(f.back->draftListings, 1);

    // Nobody took the keyboard within a second: keystrokes stop waiting for a field.
    f.time.advance(1s);
    f.main.runUntilIdle();
    EXPECT_FALSE(f.model->awaitsKeyboard.get());

    // Of two opens in a row only the second's draft opens; a draft with own text keeps it.
    f.model->open(ComposeIntent::forward(kComposerThread), std::nullopt);
    f.back->draftAnswer = composerDraft("d3", kComposerThread, "Already written");
    f.model->open(ComposeIntent::replyAll(kComposerThread), "typed");
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get()->draft.id, "d3");
    // The "typed" that came with this open is dropped. The earlier draft began with blank lines
    // above its signature and took the text in; this one starts with words of its own.
    EXPECT_EQ(f.model->session.get()->draft.body, "Already written");
}

TEST(ComposerPaneActions, OffersTheComposersFourActionsAndOpensThemWithoutTypedText) {
    ComposerFixture f;
    const ComposerPaneActions actions(f.model);
    EXPECT_EQ(actions.supportedActions(),
              (std::set<ThreadPaneAction>{ThreadPaneAction::reply, ThreadPaneAction::replyAll,
                                          ThreadPaneAction::forward, ThreadPaneAction::sendReadReceipt}));

    ComposerPaneActions performer(f.model);
    f.back->draftAnswer = composerDraft("d1", kComposerThread, "> quoted");
    f.main.run(performer.perform(ThreadPaneAction::reply, kComposerThread, "m1"));
    f.main.run(performer.perform(ThreadPaneAction::replyAll, kComposerThread, std::nullopt));
    f.main.run(performer.perform(ThreadPaneAction::forward, kComposerThread, "m2"));
    f.main.runUntilIdle();
    // The message goes along when the pane names one; for the reply to all it named none, and the
    // intent carries just the thread.
    EXPECT_EQ(f.back->intents, (std::vector<ComposeIntent>{ComposeIntent::reply(kComposerThread, "m1"),
                                                           ComposeIntent::replyAll(kComposerThread),
                                                           ComposeIntent::forward(kComposerThread, "m2")}));
    ASSERT_TRUE(f.model->session.get());
    // Nothing stands in front of the quoted text, because the pane actions pass no typed text with
    // their opens.
    EXPECT_EQ(f.model->session.get()->draft.body, "> quoted");

    // Neither a receipt without its message nor a triage action reaches the back end.
    f.main.run(performer.perform(ThreadPaneAction::sendReadReceipt, kComposerThread, std::nullopt));
    f.main.run(performer.perform(ThreadPaneAction::archive, kComposerThread, "m1"));
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->receipts.empty());
    EXPECT_EQ(f.back->intents.size(), 3u);

    // Without a window for drafts a reply opens none.
    ComposerPaneActions windowless(f.model, false);
    f.main.run(windowless.perform(ThreadPaneAction::reply, kComposerThread, "m1"));
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->intents.size(), 3u);
}

TEST(ComposerPaneActions, AQueuedReadReceiptBecomesTheLastSend) {
    ComposerFixture f;
    int sends = 0;
    f.model->onSend = [&sends] { ++sends; };
    ComposerPaneActions performer(f.model);

    // None queued: nothing changes and nothing is said.
    f.main.run(performer.perform(ThreadPaneAction::sendReadReceipt, kComposerThread, "m1"));
    f.main.runUntilIdle();
    // The back end was asked, but it has no receipt to give yet, so the request is recorded while
    // the last send stays empty.
    EXPECT_EQ(f.back->receipts.size(), 1u);
    EXPECT_FALSE(f.model->outbox.lastSend.get());

    // The 9.5 seconds left are rounded up, which gives the "10 s" announced below.
    const ComposeSendReceipt receipt{.id = "s1", .draftID = "r1", .thread = kComposerThread,
                                     .sendsAt = f.time.now() + 9500ms};
    f.back->receiptAnswer = receipt;
    f.main.run(performer.perform(ThreadPaneAction::sendReadReceipt, kComposerThread, "m1"));
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->receipts.back(), (std::pair<std::string, ThreadID>{"m1", kComposerThread}));
    EXPECT_EQ(f.model->outbox.lastSend.get(), receipt);
    // The virtual clock has not moved since the request, so the start can be compared with the
    // present time exactly.
    EXPECT_EQ(f.model->outbox.lastSendStartedAt.get(), f.time.now());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(f.announced, std::vector<std::string>{"Sending receipt in 10 s"});

    // Less than a second left says 0.
    f.back->receiptAnswer->sendsAt = f.time.now() + 400ms;
    f.main.run(performer.perform(ThreadPaneAction::sendReadReceipt, kComposerThread, "m2"));
    f.main.runUntilIdle();
    EXPECT_EQ(f.announced.back(), "Sending receipt in 0 s");
}

TEST(ComposerModel, AQueuedSendWithdrawsTheInboxsUndoNotice) {
    ComposerFixture f;
    auto inbox = InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                                   .calendar = *Calendar::gregorian("UTC"),
                                   .locale = *Locale::named("en_US"),
                                   .mainExecutor = f.main.executor()});
    // As the composer host wires it: the inbox held weakly.
    f.model->onSend = [weak = std::weak_ptr<InboxModel>(inbox)] {
        if (auto model = weak.lock()) model->triageModel.clearUndoNotice();
    };
    inbox->triageModel.undoNotice.set(UndoNotice{.receipt = {.id = "r1", .action = ThreadAction::archive()}, .title = "Archived"});
    f.back->receiptAnswer = ComposeSendReceipt{.id = "s1", .draftID = "r1", .sendsAt = f.time.now() + 10s};

    // A read receipt reaches `onSend` without a draft or a session: once the back end's receipt
    // arrives, the callback runs and clears the notice set above.
    f.model->outbox.sendReadReceipt(kComposerThread, "m1");
    f.main.runUntilIdle();
    EXPECT_EQ(inbox->triageModel.undoNotice.get(), std::nullopt);

    inbox.reset();
    f.model->outbox.sendReadReceipt(kComposerThread, "m2");  // the inbox is gone: nothing to withdraw
    f.main.runUntilIdle();
    // The weak pointer no longer locks, so the callback does nothing, and the send is still taken
    // up as the last one.
    EXPECT_EQ(f.model->outbox.lastSend.get()->id, "s1");
}

}  // namespace
}  // namespace velmo
