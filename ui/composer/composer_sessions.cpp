// The life of a composer session: where a new mail starts, opening a draft while keystrokes
// gather, saving the open draft as it changes, closing it (kept, deleted when nothing was written,
// or scheduled again), discarding it for a short while, the lists of unsent drafts, and switching
// its sender.
#include <algorithm>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

// How long an open waits for a field to take the keyboard before keystrokes stop going to it.
constexpr std::chrono::seconds kKeyboardWait{1};
// How long a discarded draft can be brought back.
constexpr std::chrono::seconds kDiscardRestore{10};
// How often a save that failed (a full disk) is tried again while nothing else asks for one.
constexpr std::chrono::seconds kSaveRetry{5};

// Nothing the user wrote: no own text and no file, and for a new mail no recipient and no subject
// either. A reply or forward holding only what the back end filled in counts as empty.
bool isUnwritten(const ComposeDraft& draft) {
    if (!draft.ownText().empty() || !draft.attachments.empty()) return false;
    return draft.kind != ComposeDraft::Kind::new_ || (draft.recipientCount() == 0 && draft.subject.empty());
}

int ownTextEnd(const ComposeDraft& draft) { return static_cast<int>(graphemeCount(draft.ownText())); }

// A save of an older copy still on its way would land after the close's own save or deletion,
// bringing back stale text or a draft the user threw away; the close waits for it.
asio::awaitable<void> afterSaveInFlight(const std::optional<Task>& saving) {
    if (saving && !saving->isFinished()) co_await saving->join(WaitErrors::dropped);
}

asio::awaitable<void> keepOrDeleteClosedDraft(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                             ComposeDraft draft, bool deletes, std::optional<Task> saving) {
    co_await afterSaveInFlight(saving);
    if (deletes) {
        co_await composing->discard(draft.id);
        co_return;
    }
    const bool saved = co_await composing->save(draft);
    if (auto model = weak.lock()) model->noteClosedSave(draft, saved);
}

// A scheduled draft is saved as it was closed, then queued again for its time.
asio::awaitable<void> rescheduleClosedDraft(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                            ComposeDraft draft, std::optional<Task> saving) {
    const std::string draftID = draft.id;
    const ComposeDraft::Date at = *draft.scheduledFor;
    co_await afterSaveInFlight(saving);
    co_await composing->save(std::move(draft));
    co_await composing->schedule(draftID, at);
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

asio::awaitable<void> refreshDraftsWhileAlive(std::weak_ptr<ComposerModel> weak) {
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

asio::awaitable<void> deleteDraftAtOnce(std::shared_ptr<MailComposing> composing, std::string draftID) {
    co_await composing->discard(std::move(draftID));
}

// Ends the wait for the keyboard a second after an open that is still the latest.
asio::awaitable<void> endKeyboardWait(std::weak_ptr<ComposerModel> weak, ComposerModel::Wait wait,
                                      ComposerModel::Date deadline, int serial) {
    co_await wait(deadline);
    auto model = weak.lock();
    if (model && model->openSerial.get() == serial && model->awaitsKeyboard.get()) model->awaitsKeyboard.set(false);
}

// The draft as it was discarded is stored, so that it is what a restore brings back; once the
// restore time is over it is deleted, unless a restore or a newer discard came first.
asio::awaitable<void> deleteDiscardedLater(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                           ComposerModel::Wait wait, ComposeDraft draft, ComposerModel::Date deadline) {
    const std::string draftID = draft.id;
    co_await composing->save(std::move(draft));
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    co_await composing->discard(draftID);
    auto model = weak.lock();
    if (model && model->discarded.get() && model->discarded.get()->id == draftID) model->discarded.set(std::nullopt);
}

}  // namespace

std::optional<std::string> ComposerModel::composeAccountID() const {
    if (!canCompose_ || accounts.get().empty()) return std::nullopt;
    if (const auto& preferred = preferredAccountID.get()) {
        const auto& known = accounts.get();
        if (std::any_of(known.begin(), known.end(), [&](const auto& account) { return account.id == *preferred; })) {
            return preferred;
        }
    }
    return accounts.get().front().id;
}

bool ComposerModel::isComposing() const noexcept { return session.get().has_value() || isOpening.get(); }

bool ComposerModel::isEditingReply(const std::optional<ThreadID>& thread) const {
    const auto& open = session.get();
    return open && open->draft.kind != ComposeDraft::Kind::new_ && open->draft.thread == thread;
}

void ComposerModel::newMail() {
    if (auto accountID = composeAccountID()) open(ComposeIntent::new_(std::move(*accountID)), std::nullopt);
}

void ComposerModel::newMail(Participant to) {
    if (!composeAccountID()) return;
    newMail();
    pendingRecipient.set(std::move(to));
}

void ComposerModel::newMail(std::vector<std::filesystem::path> attaching) {
    if (!composeAccountID() || attaching.empty()) return;
    newMail();
    pendingFiles.set(std::move(attaching));
}

void ComposerModel::sendAgain(ThreadID thread, std::optional<std::string> messageID) {
    if (canCompose_) open(ComposeIntent::sendAgain(std::move(thread), std::move(messageID)), std::nullopt);
}

void ComposerModel::open(ComposeIntent intent, std::optional<std::string> typed) {
    closeSession();
    pendingRecipient.set(std::nullopt);
    pendingFiles.set({});
    openSerial.set(openSerial.get() + 1);
    const int serial = openSerial.get();
    isOpening.set(true);
    typeAhead.set("");
    awaitsKeyboard.set(true);
    const std::weak_ptr<ComposerModel> weak = weak_from_this();
    Task::spawn(main_, [weak, wait = wait, deadline = clock() + kKeyboardWait, serial] {
        return endKeyboardWait(weak, wait, deadline, serial);
    });
    Task::spawn(main_, [weak, intent = std::move(intent), typed = std::move(typed), serial] {
        return openDraft(weak, intent, typed, serial);
    });
}

asio::awaitable<void> ComposerModel::openDraft(std::weak_ptr<ComposerModel> weak, ComposeIntent intent,
                                               std::optional<std::string> typed, int serial) {
    // Held from here on: the user is waiting for this draft.
    const std::shared_ptr<ComposerModel> model = weak.lock();
    if (!model) co_return;
    // An empty draft the thread kept from before would be offered again instead of a fresh one.
    const bool answers = std::holds_alternative<ComposeIntent::Reply>(intent.value) ||
                         std::holds_alternative<ComposeIntent::ReplyAll>(intent.value) ||
                         std::holds_alternative<ComposeIntent::Forward>(intent.value);
    if (const auto thread = intent.thread(); answers && thread) {
        const auto found = model->threadDrafts.get().find(*thread);
        if (found != model->threadDrafts.get().end() && found->second.ownText().empty() &&
            found->second.attachments.empty()) {
            const std::string emptyID = found->second.id;
            co_await model->composing->discard(emptyID);
        }
    }
    const bool isNew = std::holds_alternative<ComposeIntent::New>(intent.value);
    std::optional<ComposeDraft> draft = co_await model->composing->draft(std::move(intent));
    if (model->openSerial.get() != serial) co_return;

    model->isOpening.set(false);
    const std::optional<Participant> recipient = model->pendingRecipient.get();
    const std::vector<std::filesystem::path> files = model->pendingFiles.get();
    model->pendingRecipient.set(std::nullopt);
    model->pendingFiles.set({});
    if (!draft) {
        // Said in the window: no card opens to show anything.
        model->tell(model->composing->isDiskFull() ? ComposerWording::couldNotOpenDraftDiskFull
                                                   : ComposerWording::couldNotOpenDraft);
        co_return;
    }
    bool addedRecipient = false;
    if (isNew && recipient && !draft->hasRecipient(recipient->email)) {
        draft->to.push_back(*recipient);
        addedRecipient = true;
    }
    // Typing goes above a fresh body; a draft with text of its own keeps it, and the typing is
    // dropped rather than mixed into it.
    int cursor = 0;
    const bool hadOwnText = !draft->ownText().empty();
    if (hadOwnText) {
        cursor = static_cast<int>(graphemeCount(draft->body));
    } else {
        const std::string typedFirst = typed.value_or("") + model->typeAhead.get();
        draft->body = typedFirst + draft->body;
        cursor = static_cast<int>(graphemeCount(typedFirst));
    }
    model->typeAhead.set("");
    model->startSession(std::move(*draft), cursor);
    if ((cursor > 0 && !hadOwnText) || addedRecipient) model->scheduleSave();
    if (isNew && !files.empty()) model->attach(files);
    co_await model->refreshDrafts();
}

void ComposerModel::acceptTypedText(const std::string& text) {
    if (isOpening.get()) {
        typeAhead.set(typeAhead.get() + text);
        return;
    }
    if (!isEditing() || !focusRequest.get()) return;
    const FocusRequest request = *focusRequest.get();
    switch (request.field) {
    case Field::to:
    case Field::cc:
    case Field::bcc:
        setInput(input(request.field) + text, request.field);
        break;
    case Field::subject:
        setSubject(session.get()->draft.subject + text);
        break;
    case Field::body: {
        const auto length = static_cast<int>(graphemeCount(session.get()->draft.body));
        const int at = std::clamp(request.cursor.value_or(0), 0, length);
        insertIntoBody(text, static_cast<std::size_t>(at));
        requestFocus(Field::body, at + static_cast<int>(graphemeCount(text)));
        break;
    }
    }
}

void ComposerModel::startSession(ComposeDraft draft, std::optional<int> cursor) {
    // Whatever is open is closed by the usual rule first, so its typed recipients are kept and an
    // empty new mail does not linger among the drafts.
    closeSession();
    // A dictation left running with no session open must not write into this draft.
    endDictation();
    const bool showsCc = !draft.cc.empty();
    const bool showsBcc = !draft.bcc.empty();
    const bool startsInBody = !draft.to.empty() || draft.kind == ComposeDraft::Kind::reply;
    // A closed draft that could not be saved is the open one's now, and saved as it is edited.
    const bool wasUnsaved = unsavedDrafts.get().contains(draft.id);
    if (wasUnsaved) unsavedDrafts.edit([&draft](auto& unsaved) { unsaved.erase(draft.id); });
    if (draftUnsaved.get() != wasUnsaved) draftUnsaved.set(wasUnsaved);
    session.set(Session{.draft = std::move(draft), .showsCc = showsCc, .showsBcc = showsBcc});
    sendState.set(SendState::idle());
    sendFailure.set(std::nullopt);
    fieldNote.set(std::nullopt);
    acknowledged.set({});
    tray.set(std::nullopt);
    if (startsInBody) {
        requestFocus(Field::body, cursor);
    } else {
        requestFocus(Field::to, std::nullopt);
    }
}

void ComposerModel::scheduleSave() {
    // A draft being sent is the send's: a save landing after the back end took it would bring a
    // stale copy back among the drafts.
    if (!isEditing()) {
        if (needsSave.get()) needsSave.set(false);
        return;
    }
    if (isSaving.get()) {
        needsSave.set(true);
        return;
    }
    if (!session.get()) return;
    auto draft = std::make_shared<const ComposeDraft>(session.get()->draft);
    isSaving.set(true);
    saveTask = Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft = std::move(draft)] {
        return saveDraft(weak, composing, draft);
    });
}

asio::awaitable<void> ComposerModel::saveDraft(std::weak_ptr<ComposerModel> weak,
                                               std::shared_ptr<MailComposing> composing,
                                               std::shared_ptr<const ComposeDraft> draft) {
    const bool saved = co_await composing->save(*draft);
    auto model = weak.lock();
    if (!model) co_return;
    model->isSaving.set(false);
    model->noteOpenSave(draft->id, saved);
    if (model->needsSave.get()) {
        model->needsSave.set(false);
        model->scheduleSave();  // the draft as it is now: every edit since is in it
    }
}

void ComposerModel::tell(std::string_view text) {
    if (showNotice) {
        showNotice(std::string(text));
    } else if (announce) {
        announce(std::string(text));
    }
}

void ComposerModel::noteOpenSave(const std::string& draftID, bool saved) {
    // A save of a draft no longer open is the close's to judge: it saves the draft again.
    const auto& open = session.get();
    if (!open || open->id() != draftID) return;
    if (saved) {
        if (draftUnsaved.get()) draftUnsaved.set(false);
        return;
    }
    if (!draftUnsaved.get()) {
        draftUnsaved.set(true);
        if (announce) announce(std::string(ComposerWording::draftNotSaved));
    }
    startSaveRetries();
}

void ComposerModel::noteClosedSave(const ComposeDraft& draft, bool saved) {
    if (saved) {
        if (!unsavedDrafts.get().contains(draft.id)) return;
        unsavedDrafts.edit([&draft](auto& unsaved) { unsaved.erase(draft.id); });
        tell(ComposerWording::draftSavedAfterAll);
        return;
    }
    // The draft reopened meanwhile is the open session's to save.
    if (session.get() && session.get()->id() == draft.id) return;
    const bool known = unsavedDrafts.get().contains(draft.id);
    unsavedDrafts.edit([&draft](auto& unsaved) { unsaved.insert_or_assign(draft.id, draft); });
    if (!known) tell(ComposerWording::draftNotSaved);
    startSaveRetries();
}

void ComposerModel::startSaveRetries() {
    if (saveRetryTask && !saveRetryTask->isFinished()) return;
    saveRetryTask = Task::spawn(main_, [weak = weak_from_this()] { return retrySaves(weak); });
}

asio::awaitable<void> ComposerModel::retrySaves(std::weak_ptr<ComposerModel> weak) {
    for (;;) {
        Wait wait;
        Date due;
        {
            const auto model = weak.lock();
            if (!model || (!model->draftUnsaved.get() && model->unsavedDrafts.get().empty())) co_return;
            wait = model->wait;
            due = model->clock() + kSaveRetry;
        }
        co_await wait(due);
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        auto model = weak.lock();
        if (!model) co_return;
        // The open draft as it is now; its outcome comes back through noteOpenSave.
        if (model->draftUnsaved.get()) model->scheduleSave();
        const std::shared_ptr<MailComposing> composing = model->composing;
        const std::map<std::string, ComposeDraft> closed = model->unsavedDrafts.get();
        model.reset();
        for (const auto& [id, draft] : closed) {
            const bool saved = co_await composing->save(draft);
            model = weak.lock();
            if (!model) co_return;
            // Reopened meanwhile: the session holds a newer copy.
            if (!model->unsavedDrafts.get().contains(id)) continue;
            model->noteClosedSave(draft, saved);
            model.reset();
        }
    }
}

void ComposerModel::closeSession() {
    if (!session.get()) return;
    const ComposeDraft before = session.get()->draft;
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    endDictation();
    ComposeDraft draft = session.get() ? session.get()->draft : before;

    session.set(std::nullopt);
    tray.set(std::nullopt);
    rewriteUndo.set(std::nullopt);
    fieldNote.set(std::nullopt);
    sendFailure.set(std::nullopt);
    if (draftUnsaved.get()) draftUnsaved.set(false);  // the close's own save judges it now
    cancelSuggestionTask();

    // A draft on its way out belongs to the send that holds it.
    if (submittingDraftID.get() == draft.id) return;
    if (!std::holds_alternative<SendState::Idle>(sendState.get().value)) {
        sendState.set(SendState::idle());
        return;
    }
    std::erase_if(closingTasks, [](const Task& task) { return task.isFinished(); });
    if (draft.scheduledFor) {
        closingTasks.push_back(Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft, saving = saveTask] {
            return rescheduleClosedDraft(weak, composing, draft, saving);
        }));
        return;
    }
    const bool deletes = isUnwritten(draft);
    closingTasks.push_back(Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft, deletes,
                                               saving = saveTask] {
        return keepOrDeleteClosedDraft(weak, composing, draft, deletes, saving);
    }));
    if (deletes) return;
    closedDrafts.edit([&draft](auto& closed) { closed.insert_or_assign(draft.id, draft); });
    if (draft.thread) threadDrafts.edit([&draft](auto& byThread) { byThread.insert_or_assign(*draft.thread, draft); });
}

void ComposerModel::closeGivingUpOpen() {
    openSerial.set(openSerial.get() + 1);  // an open still waiting for its draft is given up
    isOpening.set(false);
    awaitsKeyboard.set(false);
    closeSession();
}

void ComposerModel::saveDraftAndClose() {
    if (draftUnsaved.get() && isEditing()) {
        // Closing now would leave the text nowhere but in memory, out of sight.
        tell(ComposerWording::draftKeptOpen);
        scheduleSave();
        return;
    }
    closeGivingUpOpen();
    Task::spawn(main_, [weak = weak_from_this()] { return refreshDraftsWhileAlive(weak); });
}

asio::awaitable<void> ComposerModel::keepDraftsBeforeQuit() {
    const auto self = shared_from_this();
    // As Escape closes it, without reloading the lists: nothing shows them again.
    closeGivingUpOpen();
    // A send already begun either queues the mail or leaves it a draft; it is let finish so the
    // quit does not cut it between the two.
    if (sendTask) co_await sendTask->joinToTheEnd(WaitErrors::dropped);
    const std::vector<Task> closing = std::exchange(closingTasks, {});
    for (const Task& task : closing) co_await task.joinToTheEnd(WaitErrors::dropped);
    // The last try for the drafts whose saves failed; what fails now is lost with the run, and
    // the mailbox's log says so.
    if (saveRetryTask) saveRetryTask->cancel();
    const std::map<std::string, ComposeDraft> unsaved = unsavedDrafts.get();
    for (const auto& entry : unsaved) {
        const std::string& draftID = entry.first;
        if (co_await composing->save(entry.second)) unsavedDrafts.edit([&draftID](auto& left) { left.erase(draftID); });
    }
}

void ComposerModel::discardDraft() {
    if (!isEditing()) return;  // a draft being sent cannot be discarded
    ComposeDraft draft = session.get()->draft;
    endDictation();  // its words would otherwise land in whatever draft opens next
    session.set(std::nullopt);
    if (draftUnsaved.get()) draftUnsaved.set(false);
    tray.set(std::nullopt);
    rewriteUndo.set(std::nullopt);
    fieldNote.set(std::nullopt);
    sendFailure.set(std::nullopt);
    if (draft.thread) threadDrafts.edit([&draft](auto& byThread) { byThread.erase(*draft.thread); });
    if (std::any_of(newDrafts.get().begin(), newDrafts.get().end(), [&](const auto& d) { return d.id == draft.id; })) {
        newDrafts.edit([&draft](auto& listed) { std::erase_if(listed, [&](const auto& d) { return d.id == draft.id; }); });
    }
    const std::optional<ComposeDraft> earlier = discarded.get();
    discarded.set(draft);
    if (announce) announce(std::string(ComposerWording::draftDiscarded));

    if (discardTask) discardTask->cancel();
    // Only one discard can be taken back: the one before goes at once.
    if (earlier && earlier->id != draft.id) {
        Task::spawn(main_, [composing = composing, earlierID = earlier->id] { return deleteDraftAtOnce(composing, earlierID); });
    }
    const Date deadline = clock() + kDiscardRestore;
    discardTask = Task::spawn(main_, [weak = weak_from_this(), composing = composing, wait = wait,
                                      draft = std::move(draft), deadline] {
        return deleteDiscardedLater(weak, composing, wait, draft, deadline);
    });
}

void ComposerModel::openScheduled(const ComposeSendStatus& status) {
    // Undoing the last send drops its schedule; opening a scheduled mail is not undoing it.
    if (outbox.lastSend.get() && outbox.lastSend.get()->id == status.id) outbox.clearLastSend();
    outbox.undoSend(status.id);
}

void ComposerModel::restoreDiscardedDraft() {
    if (!discarded.get()) return;
    if (discardTask) discardTask->cancel();
    discardTask.reset();
    ComposeDraft draft = *discarded.get();
    discarded.set(std::nullopt);
    const int cursor = ownTextEnd(draft);
    startSession(std::move(draft), cursor);
    Task::spawn(main_, [weak = weak_from_this()] { return refreshDraftsWhileAlive(weak); });
}

asio::awaitable<void> ComposerModel::refreshDrafts() {
    const std::vector<ComposeDraft> listed = co_await composing->drafts();
    std::optional<std::string> openID;
    if (const auto& open = session.get()) openID = open->id();
    std::map<std::string, ComposeDraft> closed;
    for (const auto& draft : listed) {
        const auto kept = closedDrafts.get().find(draft.id);
        if (kept != closedDrafts.get().end() && draft.id != openID) closed.insert(*kept);
    }
    closedDrafts.set(closed);

    std::optional<std::string> discardedID;
    if (const auto& gone = discarded.get()) discardedID = gone->id;
    std::map<ThreadID, ComposeDraft> byThread;
    std::vector<ComposeDraft> unthreaded;
    for (const auto& stored : listed) {
        if (stored.id == discardedID) continue;
        ComposeDraft draft = stored;
        // The copy the user closed wins, but the back end's list of files is the true one.
        if (const auto kept = closed.find(stored.id); kept != closed.end()) {
            draft = kept->second;
            draft.attachments = stored.attachments;
        }
        if (draft.thread) {
            byThread.try_emplace(*draft.thread, std::move(draft));  // the first listed wins
        } else if (draft.id != openID) {
            unthreaded.push_back(std::move(draft));
        }
    }
    threadDrafts.set(std::move(byThread));
    newDrafts.set(std::move(unthreaded));
}

std::optional<ComposeDraft> ComposerModel::unsentDraft(const ThreadID& thread) const {
    const auto found = threadDrafts.get().find(thread);
    if (found == threadDrafts.get().end()) return std::nullopt;
    const ComposeDraft& draft = found->second;
    if (session.get() && session.get()->id() == draft.id) return std::nullopt;
    if (draft.ownText().empty() && draft.attachments.empty()) return std::nullopt;
    return draft;
}

void ComposerModel::continueDraft(ComposeDraft draft) {
    closeSession();
    const int cursor = ownTextEnd(draft);
    startSession(std::move(draft), cursor);
    Task::spawn(main_, [weak = weak_from_this()] { return refreshDraftsWhileAlive(weak); });
}

void ComposerModel::chooseSender(const ComposeSender& sender) {
    closeTray();
    if (!isEditing()) return;
    const ComposeDraft& draft = session.get()->draft;
    // A reply or forward keeps its account.
    if (draft.kind != ComposeDraft::Kind::new_ && sender.accountID != draft.accountID) return;
    const std::optional<ComposeSender> current = currentSender(draft);
    if (current && current->id() == sender.id()) return;
    std::optional<std::string> oldSignature;
    std::optional<std::string> newSignature;
    if (signatureOfAddress) {
        if (current) oldSignature = signatureOfAddress(current->accountID, current->email);
        newSignature = signatureOfAddress(sender.accountID, sender.email);
    }
    useSender(sender, oldSignature, newSignature);
    if (announce) announce(ComposerWording::sendsFrom(sender.email));
}

void ComposerModel::chooseDefaultSender(const std::string& accountID) {
    const auto offered = sendersForAccount(accountID);
    if (offered.empty()) {
        closeTray();
        return;
    }
    const auto preset = std::find_if(offered.begin(), offered.end(), [](const auto& sender) { return sender.isDefault; });
    chooseSender(preset != offered.end() ? *preset : offered.front());
}

}  // namespace velmo
