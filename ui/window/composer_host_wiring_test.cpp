/*
 * Checks that changes in an inbox model reach a composer model through the subscriptions of
 * `follow`, and that the hooks set by `wire` act on the inbox without owning it. The tests change
 * the inbox's observable values or call the composer's hooks directly, then read the result from
 * the other model. Those that use `follow` keep its result in a local declared after the fixture,
 * so the subscriptions end before the inbox, which their callbacks reach through a plain pointer.
 */
#include "ui/window/composer_host_wiring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

// Joins a scripted inbox to the composer fixture. Its sidebar is filled before a test calls
// `follow`, so the first copy into the composer already finds accounts a1 and a2 and the space w.
struct HostWiringFixture : ComposerFixture {
    std::shared_ptr<InboxModel> inbox = scriptedInboxModel(main.executor());
    SpaceSummary work{.id = "w", .name = "Work"};

    HostWiringFixture() {
        SidebarSnapshot snapshot;
        snapshot.accounts = {listedAccount("a1", "me@example.com"), listedAccount("a2", "me@work.example")};
        snapshot.spaces = {work};
        inbox->sidebar.set(snapshot);
    }
    // The inbox is released while the base's `main`, on whose executor it was built, still exists.
    ~HostWiringFixture() { inbox.reset(); }
};

}  // namespace

TEST(ComposerHostWiring, NewMailStartsFromTheAccountOrSpaceOnScreen) {
    HostWiringFixture f;
    const auto followed = ComposerHostWiring::follow(*f.inbox, f.model);
    EXPECT_EQ(f.model->accounts.get().size(), 2U);

    f.inbox->showPlace(Place::account("a2"));
    EXPECT_EQ(f.model->preferredAccountID.get(), std::optional<std::string>("a2"));
    EXPECT_EQ(f.model->selectedSpace.get(), std::nullopt);
    EXPECT_EQ(f.model->composeAccountID(), std::optional<std::string>("a2"));

    // Every change of place sets both values, so going from a2 to w also clears the account. The
    // place carries only the id "w"; the whole summary is looked up in the sidebar's spaces.
    f.inbox->showPlace(Place::space("w"));
    EXPECT_EQ(f.model->preferredAccountID.get(), std::nullopt);
    EXPECT_EQ(f.model->selectedSpace.get(), std::optional(f.work));

    f.inbox->showPlace(Place::all());
    EXPECT_EQ(f.model->preferredAccountID.get(), std::nullopt);
    EXPECT_EQ(f.model->selectedSpace.get(), std::nullopt);
}

TEST(ComposerHostWiring, TheSidebarsAccountsAndOfflineStateReachTheComposer) {
    HostWiringFixture f;
    const auto followed = ComposerHostWiring::follow(*f.inbox, f.model);
    SidebarSnapshot offline = f.inbox->sidebar.get();
    offline.isOffline = true;
    offline.accounts.pop_back();
    f.inbox->sidebar.set(offline);
    EXPECT_TRUE(f.model->isOffline.get());
    EXPECT_EQ(f.model->accounts.get(), offline.accounts);

    // With the network up but Gmail out of reach, the mail waits as it does offline.
    SidebarSnapshot cutOff = offline;
    cutOff.isOffline = false;
    cutOff.accounts.front().cannotReachGmail = true;
    f.inbox->sidebar.set(cutOff);
    EXPECT_TRUE(f.model->isOffline.get());
    cutOff.accounts.front().cannotReachGmail = false;
    f.inbox->sidebar.set(cutOff);
    EXPECT_FALSE(f.model->isOffline.get());
}

TEST(ComposerHostWiring, OnlyANewUndoNoticeForgetsTheLastSend) {
    HostWiringFixture f;
    const ComposeSendReceipt receipt{.id = "s1", .draftID = "d1", .sendsAt = f.time.now()};
    // Shown before `follow`, so r0 is the id the wiring starts from and does not count as new.
    f.inbox->triageModel.undoNotice.set(UndoNotice{.receipt = {.id = "r0", .action = ThreadAction::archive()}});
    const auto followed = ComposerHostWiring::follow(*f.inbox, f.model);
    f.model->outbox.lastSend.set(receipt);
    // The title differs but the id is still r0, so the callback returns before it touches the
    // outbox.
    f.inbox->triageModel.undoNotice.set(UndoNotice{.receipt = {.id = "r0", .action = ThreadAction::archive()}, .title = "Archived"});
    EXPECT_TRUE(f.model->outbox.canUndoSend()) << "the notice shown at start is no newer than the send";
    // Clearing changes the remembered id from r0 to none, yet only a notice that has an id forgets
    // the send. The r1 below does.
    f.inbox->triageModel.clearUndoNotice();
    EXPECT_TRUE(f.model->outbox.canUndoSend());
    f.inbox->triageModel.undoNotice.set(UndoNotice{.receipt = {.id = "r1", .action = ThreadAction::archive()}});
    EXPECT_FALSE(f.model->outbox.canUndoSend());
}

// A mail being written takes the keyboard from the open tray, which closes, as a click beside it
// does: the tray never takes the keys typed into the mail.
TEST(ComposerHostWiring, OpeningAMailClosesTheInboxsTray) {
    HostWiringFixture f;
    const auto followed = ComposerHostWiring::follow(*f.inbox, f.model);
    for (const ComposeIntent& intent : {ComposeIntent::reply(kComposerThread), ComposeIntent::new_("a1")}) {
        f.inbox->trays.openTray(InboxTray{InboxTray::Snooze{}});
        f.model->open(intent, std::nullopt);
        // Read before the queued work runs: the tray has to close within `open` itself, not some
        // time later.
        EXPECT_EQ(f.inbox->trays.tray.get(), std::nullopt);
        f.main.runUntilIdle();
    }
}

TEST(ComposerHostWiring, TheHooksHoldTheInboxWeaklyAndTheComposerStartsOnce) {
    HostWiringFixture f;
    std::vector<std::string> spoken;
    // The empty session cannot be locked, so writing help, dictation and the palette provider are
    // skipped, while the hooks are still set and the composer still starts.
    ComposerHostWiring::wire(f.model, f.inbox, {}, [&spoken](std::string text) { spoken.push_back(std::move(text)); });
    EXPECT_TRUE(f.model->hasStarted.get());
    f.model->announce("Sent");
    EXPECT_EQ(spoken, std::vector<std::string>{"Sent"});

    f.inbox->triageModel.undoNotice.set(UndoNotice{.receipt = {.id = "r1", .action = ThreadAction::archive()}});
    f.model->onSend();
    EXPECT_FALSE(f.inbox->triageModel.undoNotice.get());

    // With the fixture's inbox released, both hooks below must find nothing to lock and simply
    // return.
    f.inbox.reset();
    f.model->onSend();
    f.model->revealThread(kComposerThread);
}

}  // namespace velmo
