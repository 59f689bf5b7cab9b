// The composer over the store-backed back end: a real database file with one account that may
// send from two addresses, its streams produced on the shared workers and read on a hand-run main
// loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/actions/mail_actions.hpp"
#include "core/sending/in_memory_signatures.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/sources/store_mail_composer.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The lists awaited here are produced on worker threads in real time, so moving a virtual clock
// cannot bring them. Each wait gets this limit, and the ASSERT_TRUE around it turns running out
// into a failure.
constexpr auto kComposerStall = std::chrono::milliseconds(10'000);

// A database file with one account that may send from two addresses, its mail actions on the
// given clock, and the store-backed composer over them.
struct StoreComposerBackEnd {
    // Members are destroyed in reverse order: the composer goes first, then the draft files and
    // the store, and last the folder that holds the database file. A member that uses the folder
    // must stay below it.
    TemporaryDirectory folder;
    Store store{folder.file("mail.sqlite").string()};
    DraftFiles files{folder.path() / "mail-drafts"};
    std::shared_ptr<StoreMailComposer> back;

    explicit StoreComposerBackEnd(std::function<Timestamp()> now) {
        // The write is waited for, so the account and both addresses are in the file before a
        // composer is built over the store.
        blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
            // The second address has no display name and is not marked as default; the start test
            // expects it back as a sender with just an account and an email.
            SendAsStore::replace(db, "a1",
                                 {SendAsAddress{.accountID = "a1", .email = "ann@example.com", .displayName = "Ann Lee",
                                                .isPrimary = true, .isDefault = true, .isVerified = true},
                                  SendAsAddress{.accountID = "a1", .email = "sales@example.com", .isVerified = true}});
        }));
        auto actions = std::make_shared<MailActions>(
            store, ActionLabels::gmail(), ActionClock{.now = std::move(now), .sleep = {}},
            MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
            SystemLabels::gmail(), files);
        back = std::make_shared<StoreMailComposer>(std::make_shared<MailComposer>(
            store, actions, files, std::make_shared<InMemorySignatures>(),
            SendLimits{.maxAttachmentBytes = 1'000'000, .maxMessageBytes = 1'000'000},
            TimeZone::fixed(std::chrono::seconds(0))));
    }
};

TEST(ComposerModelStore, StartShowsTheSendersAndAMailQueuedThroughTheBackEndComesOut) {
    // The back end's time stands still at one moment, while the model below gets no clock and so
    // uses the system's. The test never waits for an undo window to end, so the two need not
    // agree.
    StoreComposerBackEnd backEnd([] { return Timestamp{1'767'000'000'000}; });
    const auto& back = backEnd.back;

    ManualMainExecutor main;
    auto model = ComposerModel::make({.composing = back,
                                      .calendar = *Calendar::gregorian("UTC"),
                                      .locale = *Locale::named("en_US"),
                                      .mainExecutor = main.executor()});
    EXPECT_TRUE(model->canCompose());
    model->start();
    ASSERT_TRUE(main.runUntil([&] { return model->senders->size() == 2; }, kComposerStall));
    EXPECT_EQ(model->senders.get(),
              (std::vector<ComposeSender>{{.accountID = "a1", .email = "ann@example.com", .name = "Ann Lee", .isDefault = true},
                                          {.accountID = "a1", .email = "sales@example.com"}}));
    EXPECT_TRUE(model->outbox.outgoing->empty());

    // Draft, save and send are called on the back end directly and not through the model, so the
    // mail can reach the model's outbox only by way of the outgoing stream.
    ComposeDraft draft = *main.run(back->draft(ComposeIntent::new_("a1")));
    draft.to = {{"Bob", "bob@example.net"}};
    draft.subject = "Plans";
    draft.body = "See you at ten.";
    main.run(back->save(draft));
    const ComposeSendOutcome outcome = main.run(back->send(draft.id));
    const auto* queued = std::get_if<ComposeSendOutcome::Queued>(&outcome.value);
    ASSERT_TRUE(queued);

    ASSERT_TRUE(main.runUntil([&] { return !model->outbox.outgoing->empty(); }, kComposerStall));
    ASSERT_EQ(model->outbox.outgoing->size(), 1u);
    const ComposeSendStatus& status = model->outbox.outgoing->front();
    EXPECT_EQ(status.id, queued->receipt.id);
    EXPECT_EQ(status.draftID, draft.id);
    EXPECT_EQ(status.subject, "Plans");
    EXPECT_EQ(status.recipients, (std::vector<Participant>{{"Bob", "bob@example.net"}}));

    // The readers stop, and with them the store's observations.
    for (const auto* task : {&model->outgoingTask, &model->followUpTask, &model->sendersTask}) (*task)->cancel();
    // Cancelling only asks the readers to stop. Running the loop until no work is left lets them
    // finish while the loop and the back end still exist.
    model.reset();
    main.runUntilNoWork();
}

bool listsDraft(const std::vector<ComposeDraft>& drafts, const std::string& draftID) {
    return std::any_of(drafts.begin(), drafts.end(), [&draftID](const auto& draft) { return draft.id == draftID; });
}

TEST(ComposerModelStore, ASentDraftLeavesTheDraftsEvenWhenEditedMeanwhileAndUndoBringsItBack) {
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    // The back end takes its time from the virtual clock that the model also reads, so both agree
    // on when the undo window ends. The clock is declared first because the back end's callback
    // refers to it.
    StoreComposerBackEnd backEnd([&time] { return Timestamp::fromDate(time.now()); });
    const auto& back = backEnd.back;
    auto model = ComposerModel::make({.composing = back,
                                      .clock = time.clock(),
                                      .calendar = *Calendar::gregorian("UTC"),
                                      .locale = *Locale::named("en_US"),
                                      .mainExecutor = main.executor(),
                                      .sleep = time.sleep()});
    ComposeDraft draft = *main.run(back->draft(ComposeIntent::new_("a1")));
    draft.to = {{"Bob", "bob@example.net"}};
    draft.subject = "Plans";
    model->startSession(draft, 0);
    model->setBody("See you at ten.");
    model->sendNow();
    model->setBody("See you at eleven.");  // typed while the send is on its way to the back end
    ASSERT_TRUE(main.runUntil(
        [&] { return std::holds_alternative<ComposerModel::SendState::Undoable>(model->sendState->value); },
        kComposerStall));
    // Gives work started by the late edit a turn before the drafts are read, so that a save
    // putting the draft back would show.
    main.runUntilIdle();
    EXPECT_FALSE(listsDraft(main.run(back->drafts()), draft.id));

    model->outbox.undoSend();
    ASSERT_TRUE(main.runUntil([&] { return model->isEditing(); }, kComposerStall));
    // The draft comes back with the text it had when it was sent; the "eleven" typed afterwards is
    // not kept.
    EXPECT_EQ(model->session.get()->draft.body, "See you at ten.");
    EXPECT_TRUE(listsDraft(main.run(back->drafts()), draft.id));

    // This test never calls start(), so there is no stream reader to cancel before the model goes.
    model.reset();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
