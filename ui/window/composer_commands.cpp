/*
 * Builds the palette's mail commands from what the composer and the inbox hold at the time of
 * asking. The provider locks the session and hands its composer and inbox to one overload of
 * commands, which works out the open thread, whether the user wrote last and which mail could be
 * sent again; the other overload turns these into the list. The commands are closures over the
 * shared composer, so they run later, against the state it has by then.
 */
#include "ui/window/composer_commands.hpp"

#include <utility>

#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

std::optional<std::string> keyOf(const ShortcutAction& action) {
    const auto stroke = Shortcuts::stroke(action);
    if (!stroke) return std::nullopt;
    return stroke->hint();
}

// A composer command: in the mail group, of no place, never current, general unless said.
PaletteCommand mailCommand(std::string id, std::string title, std::optional<std::string> key,
                           std::vector<std::string> keywords, std::function<void()> run) {
    return PaletteCommand{.id = std::move(id),
                          .title = std::move(title),
                          .keywords = std::move(keywords),
                          .key = std::move(key),
                          .group = PaletteGroup::mail,
                          .run = std::move(run)};
}

std::string nameOrAddress(const Participant& person) { return person.name.empty() ? person.email : person.name; }

// The title joins the recipients with commas and puts the subject after a dot, so two recipients
// and an empty subject end in "No subject". Without recipients the subject follows "Scheduled: "
// directly, with no dot.
PaletteCommand scheduledCommand(const std::shared_ptr<ComposerModel>& composer, const ComposeSendStatus& status) {
    std::string recipients;
    for (const auto& person : status.recipients) {
        if (!recipients.empty()) recipients += ", ";
        recipients += nameOrAddress(person);
    }
    const std::string subject = status.subject.empty() ? "No subject" : status.subject;
    std::string title = "Scheduled: ";
    title += recipients.empty() ? subject : recipients + " \u00B7 " + subject;
    // The closure keeps its own copy of status, so it can still name this send after the outbox's
    // list has changed.
    PaletteCommand command = mailCommand("mail.scheduled." + status.id, std::move(title), std::nullopt,
                                         {"Scheduled", "Send later", "Queue"},
                                         [composer, status] { composer->openScheduled(status); });
    if (status.scheduledFor) command.detail = composer->timeWording(*status.scheduledFor);
    return command;
}

// A draft with no subject is titled by ComposerWording::draftTitle. Its first recipient alone
// becomes the detail, which stays empty when there are no recipients.
PaletteCommand draftCommand(const std::shared_ptr<ComposerModel>& composer, const ComposeDraft& draft) {
    PaletteCommand command = mailCommand(
        "mail.draft." + draft.id,
        "Continue draft: " + (draft.subject.empty() ? ComposerWording::draftTitle(draft) : draft.subject), std::nullopt,
        {"Draft", "Write"}, [composer, draft] { composer->continueDraft(draft); });
    if (!draft.to.empty()) command.detail = nameOrAddress(draft.to.front());
    return command;
}

// The commands of a draft being edited.
void appendDraftCommands(std::vector<PaletteCommand>& commands, const std::shared_ptr<ComposerModel>& composer) {
    // The caller must have checked that a session exists. The reference serves only the read
    // receipt title while the list is built; the closures hold the composer instead, so they act
    // on the draft it has when they run.
    const ComposeDraft& draft = composer->session.get()->draft;
    commands.push_back(mailCommand("mail.send", "Send", keyOf(ShortcutAction::send), {"Mail"},
                                   [composer] { composer->send(std::nullopt); }));
    commands.push_back(mailCommand("mail.sendLater", "Send later", keyOf(ShortcutAction::sendLater),
                                   {"Schedule", "Time", "Tomorrow"}, [composer] { composer->openSendLater(); }));
    commands.push_back(mailCommand("mail.remindMe", "Remind me if no reply", keyOf(ShortcutAction::remindMe),
                                   {"Follow up", "Reminder"}, [composer] { composer->openRemindMe(); }));
    // The title names what the next toggle does, so a draft that already asks is offered the way
    // to stop asking.
    commands.push_back(mailCommand(
        "mail.readReceipt", draft.asksForReadReceipt ? "Don\u2019t ask for a read receipt" : "Ask for a read receipt",
        std::nullopt, {"Read receipt", "Receipt", "Return receipt", "Disposition"},
        [composer] { composer->toggleReadReceipt(); }));
    commands.push_back(mailCommand("mail.saveDraft", "Save as draft",
                                   KeyStroke{.key = InboxKey::special(InboxKey::Special::escape)}.hint(),
                                   {"Close", "Later"}, [composer] { composer->saveDraftAndClose(); }));
    // Help needs a model, a callback that is set and a yes from it. The middle test keeps an unset
    // callback from being called.
    const bool offersHelp = composer->writingHelp.get() && composer->offersWritingHelp && composer->offersWritingHelp();
    if (offersHelp) {
        commands.push_back(mailCommand("mail.rewrite", "Rewrite", keyOf(ShortcutAction::rewrite),
                                       {"Writing help", "Wording", "Shorter", "Tone"},
                                       [composer] { composer->openWritingHelp(false); }));
        commands.push_back(mailCommand("mail.writingNotes", "Writing notes", std::nullopt,
                                       {"Writing help", "Tone", "Brief", "Tags"},
                                       [composer] { composer->openWritingHelp(true); }));
    }
    // Dictation does not depend on offersHelp, so it remains when writing help is turned off.
    if (composer->dictation.get()) {
        commands.push_back(mailCommand("mail.dictate", composer->isDictating() ? "Stop" : "Dictate",
                                       keyOf(ShortcutAction::dictate), {"Dictation", "Voice", "Speak", "Microphone"},
                                       [composer] { composer->toggleDictation(); }));
    }
    // Polish shows the same key as Rewrite, and both can be listed at once.
    if (composer->canPolishDictation()) {
        commands.push_back(mailCommand("mail.polish", "Polish", keyOf(ShortcutAction::rewrite),
                                       {"Dictation", "Writing help"}, [composer] { composer->polishDictation(); }));
    }
    commands.push_back(mailCommand("mail.discardDraft", "Discard draft", std::nullopt, {"Delete", "Remove"},
                                   [composer] { composer->discardDraft(); }));
}

// Offers change and remove when the thread has a reminder, whoever wrote last, or a new reminder
// when the user's mail is the last one. An empty sentThread does not equal open, so without a
// reminder it leads to no command.
void appendReminderCommands(std::vector<PaletteCommand>& commands, const std::shared_ptr<ComposerModel>& composer,
                            const ThreadID& open, const std::optional<ThreadID>& sentThread) {
    // A reply being edited has mail.remindMe from appendDraftCommands, so the thread's own
    // reminder commands step aside.
    if (composer->isEditingReply(open)) return;
    if (composer->followUp(open)) {
        commands.push_back(mailCommand("mail.moveReminder", "Change reminder", std::nullopt, {"Follow up", "Remind me"},
                                       [composer, open] { composer->openThreadReminder(open); }));
        commands.push_back(mailCommand("mail.removeReminder", "Remove reminder", std::nullopt,
                                       {"Follow up", "Remind me"},
                                       [composer, open] { composer->setFollowUp(open, std::nullopt); }));
    } else if (sentThread == open) {
        commands.push_back(mailCommand("mail.remindThread", "Remind me if no reply", std::nullopt,
                                       {"Follow up", "Reminder"},
                                       [composer, open] { composer->openThreadReminder(open); }));
    }
}

}  // namespace

// A null composer gives an empty list. The blocks run in the order the palette lists them, from a
// new mail down to the saved drafts; an empty openThread or sendAgain leaves out its block.
std::vector<PaletteCommand> ComposerCommands::commands(const std::shared_ptr<ComposerModel>& composer,
                                                       const std::optional<ThreadID>& openThread,
                                                       const std::optional<ThreadID>& sentThread,
                                                       const std::optional<SendAgainTarget>& sendAgain) {
    std::vector<PaletteCommand> commands;
    if (!composer) return commands;
    // The account is copied into the closure, so the new mail is written from the one current when
    // the list was built.
    if (const auto account = composer->composeAccountID()) {
        commands.push_back(mailCommand("mail.new", "New mail", keyOf(ShortcutAction::newMail),
                                       {"Compose", "Write", "Message"}, [composer, account = *account] {
                                           composer->open(ComposeIntent::new_(account), std::nullopt);
                                       }));
    }
    // appendDraftCommands dereferences the session, so it must not be called without one.
    if (composer->session.get() && composer->isEditing()) appendDraftCommands(commands, composer);
    if (sendAgain && composer->canCompose()) {
        PaletteCommand again = mailCommand("mail.sendAgain", "Send again", std::nullopt,
                                           {"Resend", "Again", "Copy", "Sent"}, [composer, target = *sendAgain] {
                                               // Asked again at run time, since the composer may
                                               // have lost the ability to compose after the list
                                               // was built.
                                               if (composer->canCompose()) composer->sendAgain(target.thread, target.messageID);
                                           });
        again.scope = PaletteCommand::Scope::thread;
        commands.push_back(std::move(again));
    }
    if (composer->outbox.canUndoSend()) {
        commands.push_back(mailCommand("mail.undoSend", "Undo send", keyOf(ShortcutAction::undo), {"Take back"},
                                       [composer] { composer->outbox.undoLastSend(); }));
    }
    if (openThread) appendReminderCommands(commands, composer, *openThread, sentThread);
    for (const auto& status : composer->outbox.scheduledSends(composer->clock())) {
        commands.push_back(scheduledCommand(composer, status));
    }
    for (const auto& draft : composer->newDrafts.get()) commands.push_back(draftCommand(composer, draft));
    return commands;
}

// For an open thread holding the user's m1 and m2 and then someone else's m3, sentThread stays
// empty and sendAgain names m2.
std::vector<PaletteCommand> ComposerCommands::commands(const std::shared_ptr<ComposerModel>& composer,
                                                       const InboxModel& inbox) {
    std::optional<ThreadID> openThread;
    std::optional<ThreadID> sentThread;
    std::optional<SendAgainTarget> sendAgain;
    if (const auto& shown = inbox.threadPane->thread.get()) {
        openThread = shown->id;
        const auto& messages = inbox.threadPane->messages.get();
        if (!messages.empty() && messages.back().isFromMe()) sentThread = shown->id;
        // Walks from the newest end and stops at the first of the user's messages. If there is
        // none, sendAgain stays empty; the selected row is not tried, because a thread is open.
        for (auto message = messages.rbegin(); message != messages.rend(); ++message) {
            if (message->isFromMe()) {
                sendAgain = SendAgainTarget{shown->id, message->id};
                break;
            }
        }
    } else if (const auto selected = inbox.selectedRowThread(); selected && selected->includesMe) {
        // The target carries no message id, and openThread stays empty, so a selected row leads to
        // no reminder commands.
        sendAgain = SendAgainTarget{selected->id};
    }
    return commands(composer, openThread, sentThread, sendAgain);
}

CommandRegistry::Provider ComposerCommands::provider(std::weak_ptr<AppSession> session) {
    // The session is locked anew at each call and held until the call returns, so it cannot go
    // away midway. The commands handed back hold the composer but not the session.
    return [session = std::move(session)](const CommandContext&) -> std::vector<PaletteCommand> {
        const auto held = session.lock();
        if (!held) return {};
        const auto composer = held->composer.get();
        const auto inbox = held->model.get();
        if (!composer || !inbox) return {};
        return commands(composer, *inbox);
    };
}

}  // namespace velmo
