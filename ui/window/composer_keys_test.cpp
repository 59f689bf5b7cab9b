/*
 * Feeds hand-built key events to ComposerKeys and checks both the answer and its effect on the
 * composer model, the inbox or the scripted back end. True means the composer took the key; false
 * leaves it to the inbox, a text field or an input method. The fixture joins a composer and an
 * inbox on one executor, through the followed subscriptions in one place and the onSend hook in
 * another. Tests move the clock with time.advance and drain queued work with main.runUntilIdle, so
 * where an effect is queued the order is press, drain, then look.
 */
#include "ui/window/composer_keys.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/composer_host_wiring.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ComposerKey = KeyEvent::Key;

// The one string fills both characters and text, as if layout and modifiers changed nothing. Focus
// and composing flags keep their defaults; a test that needs them sets them on the returned event.
KeyEvent composerKeyPress(ComposerKey key, std::string characters = "", KeyEvent::Modifiers held = {}) {
    return KeyEvent{.key = key, .characters = characters, .text = characters, .modifiers = held};
}

const KeyEvent::Modifiers kComposerCtrl{.control = true};

// A composer with an inbox on one main loop, followed as the composer host follows it.
struct ComposerKeysFixture : ComposerFixture {
    // Built on the fixture's own executor, so one main.runUntilIdle drains composer and inbox work
    // alike. It has to be declared before followed, whose initializer reads it.
    std::shared_ptr<InboxModel> inbox = scriptedInboxModel(main.executor());
    // Holding these keeps the composer and the inbox joined; clearing the vector is how a test
    // unfollows.
    std::vector<Subscription> followed = ComposerHostWiring::follow(*inbox, model);

    ComposerKeysFixture() {
        // The model comes from the base fixture and outlives this struct's members, so the hook
        // holds the inbox weakly. A shared pointer here would keep the inbox alive after the
        // destructor resets it. Once the inbox is gone, the hook does nothing.
        model->onSend = [weak = std::weak_ptr<InboxModel>(inbox)] {
            if (const auto held = weak.lock()) held->triageModel.clearUndoNotice();
        };
    }
    ~ComposerKeysFixture() {
        // The subscriptions go before the inbox they were made on, and both go before the base
        // fixture's model, which is destroyed only after this body and the members here.
        followed.clear();
        inbox.reset();
    }
    bool press(const KeyEvent& event) { return ComposerKeys::handle(event, *model, *inbox); }
    bool press(ComposerKey key, std::string characters = "", KeyEvent::Modifiers held = {}) {
        return press(composerKeyPress(key, std::move(characters), held));
    }
    // Ctrl+Z with the two facts that decide whether a text field keeps it: that a field has the
    // focus, and that it has typing of its own to undo. By default neither holds, so the key is
    // free for the composer or the inbox.
    bool undoKey(bool textFocus = false, bool textCanUndo = false) {
        KeyEvent event = composerKeyPress(ComposerKey::other, "z", kComposerCtrl);
        event.hasTextFocus = textFocus;
        event.textCanUndo = textCanUndo;
        return press(event);
    }
    // A read receipt queued now: the last send, undoable until it leaves.
    void sendNow(std::string id) {
        // The send leaves ten seconds ahead on the test clock, while the undo tests advance it by
        // one second at most, so it is still waiting when Ctrl+Z comes.
        back->receiptAnswer = ComposeSendReceipt{.id = std::move(id), .draftID = "r", .sendsAt = time.now() + 10s};
        model->outbox.sendReadReceipt(kComposerThread, "m1");
        main.runUntilIdle();
    }
    void archiveNow(std::string id) {
        // The notice is set directly, with no thread archived. startedAt is the clock's present
        // time, so an advance between sendNow and archiveNow decides which of the two is newer.
        inbox->triageModel.undoNotice.set(UndoNotice{
            .receipt = {.id = std::move(id), .action = ThreadAction::archive()}, .title = "Archived", .startedAt = time.now()});
    }
    // Uses the thread id that the reply drafts here carry, so a draft on kComposerThread belongs
    // to the open thread.
    void openThread() { inbox->openThread.set(ThreadSummary{.id = kComposerThread, .subject = "Plans"}); }
};

}  // namespace

// Both sides may have something to undo, and one key must reach the later of them. True means the
// composer undid its send; false leaves the key for the inbox's archive. Each block builds its own
// fixture, so no send or notice carries over to the next.
TEST(ComposerKeys, CtrlZUndoesTheNewerOfTheLastSendAndTheInboxAction) {
    {
        SCOPED_TRACE("a send alone");
        ComposerKeysFixture f;
        f.sendNow("s1");
        EXPECT_TRUE(f.undoKey());
        f.main.runUntilIdle();
        EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s1"});
    }
    {
        SCOPED_TRACE("a send, then an archive: the notice clears the last send");
        ComposerKeysFixture f;
        f.sendNow("s1");
        f.time.advance(1s);
        f.archiveNow("r1");
        // With the subscriptions in place the later notice alone ends the composer's claim: the
        // send can no longer be undone even before the key is pressed.
        EXPECT_FALSE(f.model->outbox.canUndoSend());
        EXPECT_FALSE(f.undoKey()) << "the inbox undoes its archive";
        EXPECT_TRUE(f.back->undoneSends.empty());
    }
    {
        SCOPED_TRACE("an archive, then a send: the send withdraws the notice");
        ComposerKeysFixture f;
        f.archiveNow("r1");
        f.time.advance(1s);
        f.sendNow("s1");
        EXPECT_FALSE(f.inbox->triageModel.undoNotice.get());
        EXPECT_TRUE(f.undoKey());
        f.main.runUntilIdle();
        EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s1"});
    }
    {
        SCOPED_TRACE("a notice newer than the send, shown while unfollowed");
        ComposerKeysFixture f;
        // Dropping the subscriptions takes away the clearing that the blocks above rely on, so the
        // send is not withdrawn when the notice appears one second later. The key must still be
        // left to the inbox.
        f.followed.clear();
        f.sendNow("s1");
        f.time.advance(1s);
        f.archiveNow("r1");
        EXPECT_FALSE(f.undoKey());
    }
}

// A focused field with typing to undo comes before a waiting send. The key passes, and the send
// stays undoable for a later Ctrl+Z.
TEST(ComposerKeys, CtrlZInTheBodyLeavesTheTypingToTheTextView) {
    ComposerKeysFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "typed"));
    f.sendNow("s1");
    EXPECT_FALSE(f.undoKey(true, true));
    EXPECT_TRUE(f.model->outbox.canUndoSend());
    EXPECT_TRUE(f.back->undoneSends.empty());
}

// While a notice is up, Ctrl+Z belongs to the inbox and the discarded draft stays stored. After
// the notice is cleared, the same key reopens the draft with its words and empties discarded.
TEST(ComposerKeys, CtrlZBringsBackADiscardedDraftOnlyWithoutAnInboxNotice) {
    ComposerKeysFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "kept words"));
    f.model->discardDraft();
    f.main.runUntilIdle();
    ASSERT_TRUE(f.model->discarded.get());
    f.archiveNow("r1");
    EXPECT_FALSE(f.undoKey());
    EXPECT_TRUE(f.model->discarded.get());

    f.inbox->triageModel.clearUndoNotice();
    EXPECT_TRUE(f.undoKey());
    EXPECT_FALSE(f.model->discarded.get());
    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.draft().body, "kept words");
}

// Text focus alone does not keep Ctrl+Z from the composer; textCanUndo does. The key is pressed
// twice with the same focus, and only the press without typing left to undo reaches the help
// model.
TEST(ComposerKeys, CtrlZUndoesTheWritingNotesWhenTheirFieldHasNothingToUndo) {
    ComposerKeysFixture f;
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    f.openSession(composerDraft("d1", std::nullopt, "typed"));
    f.model->openWritingHelp(true);
    ASSERT_EQ(help->step.get(), WritingHelpModel::Step::notes);
    // One notes edit on record, so the second Ctrl+Z finds something to undo.
    help->notesEdits = 1;

    EXPECT_FALSE(f.undoKey(true, true)) << "the notes field undoes its own typing";
    EXPECT_EQ(help->notesUndos, 0);
    EXPECT_TRUE(f.undoKey(true, false));
    EXPECT_EQ(help->notesUndos, 1);
}

// Covers the gap between asking for a new mail and its draft arriving. Keys pressed in that gap
// are claimed and held, then put into the body in the order they were typed.
TEST(ComposerKeys, KeysTypedWhileTheNewMailOpensLandInItsDraft) {
    ComposerKeysFixture f;
    f.back->draftAnswer = composerDraft("d1");
    // Holds the draft back for one second of test time, so the composer is still waiting while the
    // four keys are pressed.
    f.back->delays["draft"] = 1s;
    f.model->open(ComposeIntent::new_("a1"), std::nullopt);
    f.main.runUntilIdle();
    ASSERT_TRUE(f.model->awaitsKeyboard.get());

    EXPECT_TRUE(f.press(ComposerKey::other, "h"));
    EXPECT_TRUE(f.press(ComposerKey::other, "i"));
    EXPECT_TRUE(f.press(ComposerKey::return_));
    EXPECT_TRUE(f.press(ComposerKey::tab)) << "a key that types nothing is still the draft's";
    f.time.advance(1s);
    f.main.runUntilIdle();
    ASSERT_TRUE(f.model->session.get());
    // The keys h, i and Return make the first three characters. Only that prefix is compared, so
    // whatever the body holds after it does not matter.
    EXPECT_EQ(f.draft().body.substr(0, 3), "hi\n");
}

// A composer that awaits the keyboard claims typed keys, and an open send check swallows them.
// Both are set up here, so false for each key shows that composing is considered ahead of either,
// and the tray is still open at the end.
TEST(ComposerKeys, AnInputMethodComposingGetsEveryKey) {
    ComposerKeysFixture f;
    f.model->awaitsKeyboard.set(true);
    f.model->tray.set(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}));
    for (const ComposerKey key : {ComposerKey::return_, ComposerKey::escape, ComposerKey::other}) {
        KeyEvent event = composerKeyPress(key, key == ComposerKey::other ? "a" : "");
        event.isComposing = true;
        event.hasTextFocus = true;
        EXPECT_FALSE(f.press(event));
    }
    EXPECT_TRUE(f.model->tray.get());
}

// Each Escape closes one layer. The inbox's tray comes first and is the inbox's to close, then the
// draft, and after that there is nothing left for the composer to take.
TEST(ComposerKeys, EscapeLeavesAnOpenInboxTrayToTheInbox) {
    ComposerKeysFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "words"));
    f.inbox->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    EXPECT_FALSE(f.press(ComposerKey::escape));
    EXPECT_TRUE(f.model->session.get());

    f.inbox->trays.closeTray();
    EXPECT_TRUE(f.press(ComposerKey::escape));
    f.main.runUntilIdle();
    EXPECT_FALSE(f.model->session.get()) << "the draft is saved and closed";
    EXPECT_FALSE(f.press(ComposerKey::escape)) << "with nothing open the key passes";
}

// The first press removes Ben and leaves Ann. Each of the three later presses breaks one
// condition: text in the input, Shift held, or the focus in another field. The count therefore
// stays at one.
TEST(ComposerKeys, BackSpaceInAnEmptyRecipientFieldRemovesTheLastChip) {
    ComposerKeysFixture f;
    ComposeDraft draft = composerDraft("d1");
    draft.to = {{.name = "Ann", .email = "ann@example.com"}, {.name = "Ben", .email = "ben@example.com"}};
    f.openSession(draft);
    f.model->focusedField.set(ComposerField::to);
    KeyEvent backSpace = composerKeyPress(ComposerKey::backSpace);
    backSpace.hasTextFocus = true;

    EXPECT_TRUE(f.press(backSpace));
    EXPECT_EQ(f.model->recipients(ComposerField::to), (std::vector<Participant>{{.name = "Ann", .email = "ann@example.com"}}));

    f.model->setInput("bo", ComposerField::to);
    EXPECT_FALSE(f.press(backSpace)) << "the field deletes a character";
    EXPECT_EQ(f.model->recipients(ComposerField::to).size(), 1U);

    f.model->setInput("", ComposerField::to);
    KeyEvent shifted = backSpace;
    shifted.modifiers.shift = true;
    EXPECT_FALSE(f.press(shifted));
    // The plain event is used again with the input empty, so the focused field is the only
    // condition that now differs from the press that removed Ben.
    f.model->focusedField.set(ComposerField::subject);
    EXPECT_FALSE(f.press(backSpace));
    EXPECT_EQ(f.model->recipients(ComposerField::to).size(), 1U);
}

// The same letter is the composer's or the inbox's depending on state: R passes with no thread
// open and starts a reply once there is one. The intents recorded by the back end show what was
// really asked for.
TEST(ComposerKeys, SingleKeysReplyOnlyToAnOpenThreadAndStartNewMail) {
    ComposerKeysFixture f;
    EXPECT_FALSE(f.press(ComposerKey::other, "r")) << "no open thread: the inbox has the key";
    EXPECT_TRUE(f.back->intents.empty());

    // Each open keeps the keys for its draft until its field takes the keyboard, or a second on.
    const auto opened = [&f] {
        // The first drain lets the draft arrive, two seconds outlast the one-second hold, and the
        // second drain runs what the advance made due. Without this the next single key would
        // count as typing for the draft just opened.
        f.main.runUntilIdle();
        f.time.advance(2s);
        f.main.runUntilIdle();
    };
    f.openThread();
    f.back->draftAnswer = composerDraft("d1", kComposerThread);
    EXPECT_TRUE(f.press(ComposerKey::other, "r"));
    opened();
    ASSERT_FALSE(f.back->intents.empty());
    EXPECT_EQ(f.back->intents.back(), ComposeIntent::reply(kComposerThread));

    f.model->accounts.set({listedAccount("a1", "me@example.com")});
    f.back->draftAnswer = composerDraft("d2");
    EXPECT_TRUE(f.press(ComposerKey::other, "c"));
    opened();
    EXPECT_EQ(f.back->intents.back(), ComposeIntent::new_("a1"));

    EXPECT_FALSE(f.press(ComposerKey::other, "q")) << "a key of no composer action passes";

    // On a button of the open card (its Cc) the same keys are that button's.
    const std::size_t intents = f.back->intents.size();
    for (const char* key : {"r", "c"}) {
        // focusInForm is set without hasTextFocus, since a button has the focus and not a text
        // field. That flag alone must keep single letters from starting a mail.
        KeyEvent onButton = composerKeyPress(ComposerKey::other, key);
        onButton.focusInForm = true;
        EXPECT_FALSE(f.press(onButton)) << key;
    }
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->intents.size(), intents);
}

// Asking to reply again must not fetch a second draft. The session already open on the thread gets
// the focus, seen as a higher focusSerial, and the empty intents show that nothing new was
// requested.
TEST(ComposerKeys, AnOpenReplyOnlyTakesTheCaretToItsEnd) {
    ComposerKeysFixture f;
    f.openThread();
    f.openSession(composerDraft("d1", kComposerThread, "hello"));
    const int serial = f.model->focusSerial.get();
    EXPECT_TRUE(ComposerKeys::openReply(ShortcutAction::reply, *f.model, *f.inbox));
    EXPECT_GT(f.model->focusSerial.get(), serial);
    EXPECT_TRUE(f.back->intents.empty());
}

// Shift makes the difference: with it the key opens the time tray, without it the draft goes out.
// Recipient, subject and body are all filled in, so the send check has no empty subject to stop
// at.
TEST(ComposerKeys, CtrlReturnSendsAndCtrlShiftReturnSchedules) {
    ComposerKeysFixture f;
    ComposeDraft draft = composerDraft("d1", std::nullopt, "words");
    draft.to = {{.name = "Ann", .email = "ann@example.com"}};
    draft.subject = "Plans";
    f.openSession(draft);

    EXPECT_TRUE(f.press(ComposerKey::return_, "", {.control = true, .shift = true}));
    ASSERT_TRUE(f.model->tray.get());
    EXPECT_TRUE(f.model->tray.get()->isTimeTray());
    // Closes the time tray so that the send starts from the draft itself. The second press uses
    // keypad Enter, which must act as Return does.
    f.model->closeTray();

    EXPECT_TRUE(f.press(ComposerKey::keypadEnter, "", kComposerCtrl));
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->sends, std::vector<std::string>{"d1"});
}

// The composer's commands in the inbox's table are available where their keys act, the table
// hears when that turns, and performing one does what its key does; unfollowed, none is bound.
TEST(ComposerKeys, TheComposersCommandsRunWhereTheirKeysActAndAsTheyDo) {
    ComposerKeysFixture f;
    const CommandCall newMail = CommandCall::of(ShortcutAction::newMail);
    const std::vector<CommandCall> drafting = {CommandCall::of(ShortcutAction::send), CommandCall::of(ShortcutAction::sendLater),
                                               CommandCall::of(ShortcutAction::remindMe), CommandCall::of(ShortcutAction::rewrite),
                                               CommandCall::of(ShortcutAction::dictate)};
    // Collects the ids in the order of the calls given, so one comparison shows both that the
    // expected commands are on and that no other of them is.
    const auto available = [&f](const std::vector<CommandCall>& calls) {
        std::vector<std::string_view> on;
        for (const auto& call : calls) {
            if (f.inbox->commands.isAvailable(call)) on.push_back(call.id);
        }
        return on;
    };
    EXPECT_TRUE(available(drafting).empty()) << "no draft open";
    EXPECT_FALSE(f.inbox->commands.isAvailable(newMail)) << "no account to write from";
    // The checks ask only for more than zero, as one change may be announced several times. The
    // counter goes back to zero before the session opens, so that the second check cannot pass on
    // the first change.
    int told = 0;
    // The callback holds told by reference. The subscription is declared after the counter, so it
    // is destroyed first.
    const Subscription heard = f.inbox->commands.onAvailabilityChanged([&told] { ++told; });
    f.model->accounts.set({listedAccount("a1", "me@example.com")});
    EXPECT_TRUE(f.inbox->commands.isAvailable(newMail));
    EXPECT_GT(told, 0);

    // Both helper models are in place before the draft opens, so all five drafting commands can be
    // available as soon as there is a session.
    f.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
    f.model->dictation.set(std::make_shared<ScriptedDictationModel>());
    told = 0;
    f.openSession(composerDraft("d1", std::nullopt, "words"));
    EXPECT_GT(told, 0);
    EXPECT_EQ(available(drafting), (std::vector<std::string_view>{"send", "send-later", "remind-me", "rewrite", "dictate"}));

    // Ctrl+J and the command toggle the same tray.
    EXPECT_TRUE(f.inbox->commands.perform(CommandCall::of(ShortcutAction::rewrite)));
    ASSERT_TRUE(f.model->tray.get());
    EXPECT_TRUE(f.model->tray.get()->isRewrite());
    EXPECT_TRUE(f.press(ComposerKey::other, "j", kComposerCtrl));
    EXPECT_FALSE(f.model->tray.get());
    EXPECT_TRUE(f.inbox->commands.perform(CommandCall::of(ShortcutAction::sendLater)));
    ASSERT_TRUE(f.model->tray.get());
    EXPECT_TRUE(f.model->tray.get()->isTimeTray());

    // isBound asks more than isAvailable: after unfollowing, the commands are gone from the table
    // and not merely switched off.
    f.followed.clear();
    for (const auto& call : drafting) EXPECT_FALSE(f.inbox->commands.isBound(call.id)) << call.id;
    EXPECT_FALSE(f.inbox->commands.isBound(newMail.id));
}

// Return is claimed here because the dictation is listening. The one recorded entry shows a single
// stop, and its true is the request to polish.
TEST(ComposerKeys, ReturnStopsAListeningDictationAndPolishesIt) {
    ComposerKeysFixture f;
    auto dictation = std::make_shared<ScriptedDictationModel>();
    f.model->dictation.set(dictation);
    f.openSession(composerDraft("d1", std::nullopt, "words"));
    dictation->phase.set(DictationModel::Phase::listening());
    EXPECT_TRUE(f.press(ComposerKey::return_));
    EXPECT_EQ(dictation->stops, std::vector<bool>{true});
}

}  // namespace velmo
