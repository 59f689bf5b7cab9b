// The life of a composer session: saving the open draft as it changes, closing it (kept, deleted
// when nothing was written, or scheduled again), and switching its sender.
#include <algorithm>
#include <utility>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/values/mail_composing.hpp"

namespace velmo {
namespace {

// Nothing the user wrote: no own text and no file, and for a new mail no recipient and no subject
// either. A reply or forward holding only what the back end filled in counts as empty.
bool isUnwritten(const ComposeDraft& draft) {
    if (!draft.ownText().empty() || !draft.attachments.empty()) return false;
    return draft.kind != ComposeDraft::Kind::new_ || (draft.recipientCount() == 0 && draft.subject.empty());
}

asio::awaitable<void> keepOrDeleteClosedDraft(std::shared_ptr<MailComposing> composing, ComposeDraft draft,
                                             bool deletes) {
    if (deletes) {
        co_await composing->discard(draft.id);
    } else {
        co_await composing->save(std::move(draft));
    }
}

// A scheduled draft is saved as it was closed, then queued again for its time.
asio::awaitable<void> rescheduleClosedDraft(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                            ComposeDraft draft) {
    const std::string draftID = draft.id;
    const ComposeDraft::Date at = *draft.scheduledFor;
    co_await composing->save(std::move(draft));
    co_await composing->schedule(draftID, at);
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

asio::awaitable<void> refreshDraftsWhileAlive(std::weak_ptr<ComposerModel> weak) {
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

}  // namespace

void ComposerModel::scheduleSave() {
    if (isSaving.get()) {
        needsSave.set(true);
        return;
    }
    if (!session.get()) return;
    auto draft = std::make_shared<const ComposeDraft>(session.get()->draft);
    isSaving.set(true);
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft = std::move(draft)] {
        return saveDraft(weak, composing, draft);
    });
}

asio::awaitable<void> ComposerModel::saveDraft(std::weak_ptr<ComposerModel> weak,
                                               std::shared_ptr<MailComposing> composing,
                                               std::shared_ptr<const ComposeDraft> draft) {
    co_await composing->save(*draft);
    auto model = weak.lock();
    if (!model) co_return;
    model->isSaving.set(false);
    if (model->needsSave.get()) {
        model->needsSave.set(false);
        model->scheduleSave();  // the draft as it is now: every edit since is in it
    }
}

void ComposerModel::closeSession() {
    if (!session.get()) return;
    const ComposeDraft before = session.get()->draft;
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    ComposeDraft draft = session.get() ? session.get()->draft : before;

    session.set(std::nullopt);
    tray.set(std::nullopt);
    rewriteUndo.set(std::nullopt);
    fieldNote.set(std::nullopt);
    sendFailure.set(std::nullopt);
    cancelSuggestionTask();

    // A draft on its way out belongs to the send that holds it.
    if (!std::holds_alternative<SendState::Idle>(sendState.get().value)) {
        sendState.set(SendState::idle());
        return;
    }
    if (draft.scheduledFor) {
        Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft] {
            return rescheduleClosedDraft(weak, composing, draft);
        });
        return;
    }
    const bool deletes = isUnwritten(draft);
    Task::spawn(main_, [composing = composing, draft, deletes] { return keepOrDeleteClosedDraft(composing, draft, deletes); });
    if (deletes) return;
    closedDrafts.edit([&draft](auto& closed) { closed.insert_or_assign(draft.id, draft); });
    if (draft.thread) threadDrafts.edit([&draft](auto& byThread) { byThread.insert_or_assign(*draft.thread, draft); });
}

void ComposerModel::saveDraftAndClose() {
    openSerial.set(openSerial.get() + 1);  // an open still waiting for its draft is given up
    isOpening.set(false);
    awaitsKeyboard.set(false);
    closeSession();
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
