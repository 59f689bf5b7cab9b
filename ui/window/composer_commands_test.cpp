/*
 * Checks which mail commands are offered in a given composer state, how they are titled and what
 * running them does. The tests put a composer into a state, build the list, look commands up by id
 * and run some of them; the fixture's back end then shows what reached it. Work for the back end
 * goes through a manually driven executor, which a test must run before it checks the result. A
 * list is a snapshot, so a change of state calls for a new one.
 */
#include "ui/window/composer_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/writinghelp/scripted_dictation_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> composerCommandIDs(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> ids;
    for (const auto& command : commands) ids.push_back(command.id);
    return ids;
}

// The pointer leads into the given list and is good only while that list lives; an unknown id
// gives null.
const PaletteCommand* composerCommand(const std::vector<PaletteCommand>& commands, const std::string& id) {
    const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto& c) { return c.id == id; });
    return found == commands.end() ? nullptr : &*found;
}

bool offers(const std::vector<PaletteCommand>& commands, const std::string& id) {
    return composerCommand(commands, id) != nullptr;
}

// Arguments left out stand for no open thread, no last word by the user and nothing to send again,
// so a bare commands() shows what the composer alone offers.
struct CommandsFixture : ComposerFixture {
    std::vector<PaletteCommand> commands(std::optional<ThreadID> open = std::nullopt,
                                         std::optional<ThreadID> sent = std::nullopt,
                                         std::optional<ComposerCommands::SendAgainTarget> again = std::nullopt) {
        return ComposerCommands::commands(model, open, sent, again);
    }
    void openDraft() {
        ComposeDraft draft = composerDraft("d1", std::nullopt, "words");
        openSession(draft);
    }
};

}  // namespace

TEST(ComposerCommands, NewMailNeedsAnAccountToWriteFrom) {
    CommandsFixture f;
    EXPECT_FALSE(offers(f.commands(), "mail.new"));
    // The fixture starts with no accounts, which is why mail.new is missing from the exact id
    // lists in later tests.
    f.model->accounts.set({listedAccount("a1", "me@example.com")});
    const auto commands = f.commands();
    const auto* newMail = composerCommand(commands, "mail.new");
    ASSERT_NE(newMail, nullptr);
    EXPECT_EQ(newMail->title, "New mail");
    EXPECT_EQ(newMail->group, PaletteGroup::mail);
    EXPECT_EQ(newMail->key, std::optional<std::string>("C"));
    newMail->run();
    // The intent is looked for only after the queued work has run.
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->intents, std::vector<ComposeIntent>{ComposeIntent::new_("a1")});
}

TEST(ComposerCommands, AnEditedDraftOffersItsCommandsInOrder) {
    CommandsFixture f;
    f.openDraft();
    // The exact list also shows what is absent: no account, writing help or dictation has been
    // set, so their commands do not appear.
    EXPECT_EQ(composerCommandIDs(f.commands()), (std::vector<std::string>{"mail.send", "mail.sendLater", "mail.remindMe",
                                                                  "mail.readReceipt", "mail.saveDraft",
                                                                  "mail.discardDraft"}));
    const auto commands = f.commands();
    EXPECT_EQ(composerCommand(commands, "mail.readReceipt")->title, "Ask for a read receipt");
    EXPECT_EQ(composerCommand(commands, "mail.saveDraft")->key, std::optional<std::string>("Esc"));
    composerCommand(commands, "mail.readReceipt")->run();
    // A fresh list is needed, since the title was fixed when the earlier one was built.
    EXPECT_EQ(composerCommand(f.commands(), "mail.readReceipt")->title, "Don\u2019t ask for a read receipt");
}

TEST(ComposerCommands, WritingHelpTurnedOffTakesRewriteWritingNotesAndPolishAway) {
    CommandsFixture f;
    f.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
    f.model->dictation.set(std::make_shared<ScriptedDictationModel>());
    f.openDraft();
    // This gives Polish a passage to work on: the range 0 to 5 covers the five letters of the
    // draft's body.
    f.model->dictated.set(DictatedPassage{.text = "words", .range = {0, 5}, .body = "words"});
    bool helpIsOn = true;
    // Captured by reference, so flipping helpIsOn changes the answer without setting the callback
    // again.
    f.model->offersWritingHelp = [&helpIsOn] { return helpIsOn; };

    auto commands = f.commands();
    EXPECT_TRUE(offers(commands, "mail.rewrite"));
    EXPECT_TRUE(offers(commands, "mail.writingNotes"));
    EXPECT_EQ(composerCommand(commands, "mail.dictate")->title, "Dictate");
    ASSERT_TRUE(offers(commands, "mail.polish"));
    EXPECT_EQ(composerCommand(commands, "mail.polish")->key, std::optional<std::string>("Ctrl+J"));

    helpIsOn = false;
    commands = f.commands();
    EXPECT_FALSE(offers(commands, "mail.rewrite"));
    EXPECT_FALSE(offers(commands, "mail.writingNotes"));
    EXPECT_FALSE(offers(commands, "mail.polish"));
    EXPECT_TRUE(offers(commands, "mail.dictate"));
}

TEST(ComposerCommands, ThreadRemindersFollowTheOpenThreadAndItsReply) {
    CommandsFixture f;
    // Both arguments name the same thread: it is open, and the user wrote last in it.
    EXPECT_EQ(composerCommandIDs(f.commands(kComposerThread, kComposerThread)), std::vector<std::string>{"mail.remindThread"});
    EXPECT_TRUE(f.commands(kComposerThread, std::nullopt).empty()) << "the last message is someone else's";

    f.model->followUps.set({{kComposerThread, ThreadFollowUp{.thread = kComposerThread, .remindAt = f.time.now() + 1h}}});
    EXPECT_EQ(composerCommandIDs(f.commands(kComposerThread, kComposerThread)),
              (std::vector<std::string>{"mail.moveReminder", "mail.removeReminder"}));
    // No sent thread is passed, as an existing reminder can be removed whoever wrote last. The
    // temporary list lives to the end of the statement, long enough for run.
    composerCommand(f.commands(kComposerThread), "mail.removeReminder")->run();
    f.main.runUntilIdle();
    ASSERT_EQ(f.back->followUpChanges.size(), 1U);
    // The recorded time is empty, which is how a removal reaches the back end.
    EXPECT_EQ(f.back->followUpChanges.front().first, std::nullopt);

    // The draft belongs to the open thread, so isEditingReply holds and the thread's commands give
    // way to the draft's.
    f.openSession(composerDraft("d1", kComposerThread, "reply"));
    for (const auto& id : composerCommandIDs(f.commands(kComposerThread, kComposerThread))) {
        // The search catches mail.moveReminder and mail.removeReminder. It is case-sensitive and
        // does not match mail.remindThread, hence the check below, nor the draft's own
        // mail.remindMe, which may stay.
        EXPECT_EQ(id.find("Reminder"), std::string::npos) << id;
        EXPECT_NE(id, "mail.remindThread");
    }
}

TEST(ComposerCommands, SendAgainFindsTheUsersNewestMessageOfTheOpenThread) {
    CommandsFixture f;
    auto inbox = scriptedInboxModel(f.main.executor());
    inbox->threadPane->thread.set(ThreadSummary{.id = kComposerThread});
    // The user wrote m1 and m2, someone else m3: the last word is not the user's, yet m2 can still
    // be sent again.
    inbox->threadPane->messages.set({ThreadMessage{.id = "m1", .summary = {.id = "m1", .isFromMe = true}},
                                     ThreadMessage{.id = "m2", .summary = {.id = "m2", .isFromMe = true}},
                                     ThreadMessage{.id = "m3", .summary = {.id = "m3"}}});
    const auto commands = ComposerCommands::commands(f.model, *inbox);
    EXPECT_FALSE(offers(commands, "mail.remindThread")) << "someone else wrote last";
    const auto* again = composerCommand(commands, "mail.sendAgain");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->scope, PaletteCommand::Scope::thread);
    again->run();
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->intents, std::vector<ComposeIntent>{ComposeIntent::sendAgain(kComposerThread, "m2")});

    // The inbox is the same as above, so the composer's inability to compose is what takes
    // mail.sendAgain away.
    ComposerFixture cannotCompose(false);
    EXPECT_FALSE(offers(ComposerCommands::commands(cannotCompose.model, *inbox), "mail.sendAgain"));
    inbox.reset();
}

TEST(ComposerCommands, ScheduledSendsAreTitledByRecipientsAndSubject) {
    struct Case {
        std::vector<Participant> recipients;
        std::string subject;
        std::string title;
    };
    // The cases cover names joined by a comma with a wording for an empty subject, an address used
    // where the name is missing, and no separator when there are no recipients.
    const std::vector<Case> cases = {
        {{{.name = "Ann", .email = "ann@example.com"}, {.name = "Ben", .email = "ben@example.com"}}, "",
         "Scheduled: Ann, Ben \u00B7 No subject"},
        {{{.email = "cy@example.com"}}, "Plans", "Scheduled: cy@example.com \u00B7 Plans"},
        {{}, "Plans", "Scheduled: Plans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CommandsFixture f;
        const auto at = f.time.now() + 2h;
        f.model->outbox.outgoing.set({ComposeSendStatus{.id = "s1",
                                                        .draftID = "d9",
                                                        .accountID = "a1",
                                                        .subject = c.subject,
                                                        .phase = ComposeSendPhase::scheduled(at),
                                                        .scheduledFor = at,
                                                        .recipients = c.recipients}});
        const auto commands = f.commands();
        const auto* scheduled = composerCommand(commands, "mail.scheduled.s1");
        ASSERT_NE(scheduled, nullptr);
        EXPECT_EQ(scheduled->title, c.title);
        // Compared with the model's own wording, so the test does not depend on how a time is
        // written.
        EXPECT_EQ(scheduled->detail, std::optional<std::string>(f.model->timeWording(at)));
    }
}

// Opening a scheduled send takes it back first: the back end records the undo of s1 and answers
// with the draft, which becomes the session. The time two hours ahead must survive that path, or
// the reopened mail would lose its schedule.
TEST(ComposerCommands, OpeningAScheduledSendKeepsItsTime) {
    CommandsFixture f;
    const auto at = f.time.now() + 2h;
    ComposeDraft scheduled = composerDraft("d9", std::nullopt, "later");
    scheduled.scheduledFor = at;
    f.back->undoAnswer = scheduled;
    f.model->outbox.lastSend.set(ComposeSendReceipt{.id = "s1", .draftID = "d9", .sendsAt = at, .scheduledFor = at});
    f.model->outbox.outgoing.set({ComposeSendStatus{.id = "s1", .draftID = "d9", .accountID = "a1",
                                                    .phase = ComposeSendPhase::scheduled(at), .scheduledFor = at}});
    composerCommand(f.commands(), "mail.scheduled.s1")->run();
    f.main.runUntilIdle();
    EXPECT_EQ(f.back->undoneSends, std::vector<std::string>{"s1"});
    ASSERT_TRUE(f.model->session.get());
    EXPECT_EQ(f.draft().scheduledFor, std::optional(at));
}

TEST(ComposerCommands, SavedNewDraftsAreOfferedToContinue) {
    CommandsFixture f;
    ComposeDraft titled = composerDraft("d1", std::nullopt, "body");
    titled.subject = "Plans";
    titled.to = {{.email = "ann@example.com"}};
    // The second draft has neither subject nor recipients, so its title is made from its body and
    // it has no detail.
    f.model->newDrafts.set({titled, composerDraft("d2", std::nullopt, "just some words")});
    const auto commands = f.commands();
    EXPECT_EQ(composerCommand(commands, "mail.draft.d1")->title, "Continue draft: Plans");
    EXPECT_EQ(composerCommand(commands, "mail.draft.d1")->detail, std::optional<std::string>("ann@example.com"));
    EXPECT_EQ(composerCommand(commands, "mail.draft.d2")->title, "Continue draft: Draft: just some words");
    EXPECT_EQ(composerCommand(commands, "mail.draft.d2")->detail, std::nullopt);
}

// The practice mailbox holds its drafts in memory: they go with the run, and within it a new
// draft closed with a subject is offered to continue like any other.
TEST(ComposerCommands, APracticeDraftIsOfferedWithinTheRun) {
    // Declared first so that it outlives the source and the composer, which are given its
    // executor.
    ManualMainExecutor main;
    const auto source = SyntheticInboxSource::make({.scenario = InboxScenario::small,
                                                    .now = WallTime(std::chrono::milliseconds(1'793'534'400'000)),
                                                    .provider = std::make_shared<SimulatedMailProvider>(1ms),
                                                    .clock = ActionClock::system(),
                                                    .executor = main.executor()});
    auto composer = ComposerModel::make({.composing = source,
                                         .calendar = *Calendar::gregorian("UTC"),
                                         .locale = *Locale::named("en_US"),
                                         .mainExecutor = main.executor()});
    composer->open(ComposeIntent::new_("account-1"), std::nullopt);
    // The draft opens through queued work; the ten-second limit turns one that does not arrive
    // into a failure instead of a hang.
    ASSERT_TRUE(main.runUntil([&] { return composer->isEditing(); }, 10s));
    composer->setSubject("Plans");
    composer->saveDraftAndClose();
    // Waits for the saved draft to reach newDrafts, since a list built too early would miss it.
    ASSERT_TRUE(main.runUntil([&] { return !composer->newDrafts.get().empty(); }, 10s));
    const auto commands = ComposerCommands::commands(composer, std::nullopt, std::nullopt, std::nullopt);
    // Found by prefix because the draft's id is not chosen by the test.
    const auto continued = std::ranges::find_if(commands, [](const auto& c) { return c.id.starts_with("mail.draft."); });
    ASSERT_NE(continued, commands.end());
    EXPECT_EQ(continued->title, "Continue draft: Plans");
    continued->run();
    ASSERT_TRUE(main.runUntil([&] { return composer->isEditing(); }, 10s));
    EXPECT_EQ(composer->session.get()->draft.subject, "Plans");
    // Run on the manual executor while the composer and its source are still alive.
    main.run(composer->keepDraftsBeforeQuit());
}

}  // namespace velmo
