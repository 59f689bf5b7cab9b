// The editing surface of the composer model: recipients typed and committed, suggestions, the
// other fields, focus requests, the From choices, attachments and the trays.
#include <algorithm>
#include <utility>

#include "core/sending/reply_rules.hpp"
#include "core/sending/send_limits.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/mail_composing.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

// Rows a suggestion lookup asks for; the tray never shows more.
constexpr int kSuggestionLimit = 5;
// Each separator is a single ASCII byte, so a byte-by-byte scan cannot cut a UTF-8 character in
// two. A plain space is not one of them, so a name such as `Ann Lee` stays in one piece.
constexpr std::string_view kRecipientSeparators = ",;\n\r\t";

// The draft's list for a recipient field; none for the subject and the body.
template <class Draft>
auto recipientList(Draft& draft, ComposerField field) -> decltype(&draft.to) {
    // The return type follows the constness of the draft passed in, so one function serves both
    // readers and editors. Callers must test for null before using the list.
    switch (field) {
    case ComposerField::to:
        return &draft.to;
    case ComposerField::cc:
        return &draft.cc;
    case ComposerField::bcc:
        return &draft.bcc;
    case ComposerField::subject:
    case ComposerField::body:
        break;
    }
    return nullptr;
}

std::string_view trimmedNameQuotes(std::string_view text) {
    // Spaces and quotes are stripped from both ends at once, in any mix, while those inside the
    // name stay: `"Doe, John" ` becomes `Doe, John`.
    constexpr std::string_view kTrimmed = " \"";
    const std::size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

// A typed recipient: a name followed by the address in angle brackets, or the address alone. The
// address is not checked here; the send checks report one that is not an address.
std::optional<Participant> typedRecipient(std::string_view typed) {
    const std::string_view text = trimWhitespaceAndNewlines(typed);
    if (text.empty()) return std::nullopt;
    const std::size_t open = text.rfind('<');
    const std::size_t close = text.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        return Participant{.name = std::string(trimmedNameQuotes(text.substr(0, open))),
                           .email = std::string(trimSpacesAndTabs(text.substr(open + 1, close - open - 1)))};
    }
    // Without a closed pair of brackets in the right order, the whole trimmed text becomes the
    // address.
    return Participant{.name = "", .email = std::string(text)};
}

// Typed or pasted text cut at its separators: the complete pieces before the last one, and what
// follows it, still being typed.
struct TypedAddressList {
    // These views point into the text given to splitTypedAddresses, so they hold only while that
    // string lives unchanged. setInput keeps its own copy until it has used them.
    std::vector<std::string_view> pieces;
    std::string_view rest;
};

// RFC 5322 section 3.4: an address list is cut only at separators outside quoted strings, angle
// brackets and comments, so a pasted `"Doe, John" <john@example.com>` stays one address; a
// backslash quotes the next character inside a quoted string or a comment (section 3.2.4). A quote,
// bracket or comment still open at the end keeps its separators, so its text stays typed.
TypedAddressList splitTypedAddresses(std::string_view text) {
    TypedAddressList typed;
    bool quoted = false;
    bool escaped = false;
    int angles = 0;
    int comments = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // The order of these tests carries the nesting rules: an escaped character is skipped
        // whatever it is, brackets mean nothing inside quotes, and quotes mean nothing inside a
        // comment. A backslash outside both is ordinary text.
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && (quoted || comments > 0)) {
            escaped = true;
        } else if (quoted) {
            quoted = c != '"';
        } else if (comments > 0) {
            // Comments may nest, hence a depth and not a flag: `(a (b), c)` falls back to zero at
            // the last bracket, so its comma does not cut.
            if (c == '(') ++comments;
            if (c == ')') --comments;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++comments;
        } else if (c == '<') {
            // A closing bracket counts only when one is open, so a stray `>` cannot push the depth
            // below zero and block later cuts.
            ++angles;
        } else if (c == '>' && angles > 0) {
            --angles;
        } else if (angles == 0 && kRecipientSeparators.find(c) != std::string_view::npos) {
            typed.pieces.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    // After a final separator start equals the size of the text, which substr accepts and answers
    // with an empty view.
    typed.rest = text.substr(start);
    return typed;
}

bool isSuggestionsTray(const std::optional<ComposerModel::Tray>& tray, ComposerField field) {
    // An empty optional compares unequal to any tray, so a closed tray needs no test of its own.
    return tray == ComposerModel::Tray::suggestions(field);
}

}  // namespace

bool ComposerModel::isEditing() const noexcept {
    // The draft's ID is compared too, so submitting one draft does not by itself lock a different
    // one that is open in the composer.
    return session.get().has_value() && std::holds_alternative<SendState::Idle>(sendState.get().value) &&
           submittingDraftID.get() != session.get()->id();
}

// Returns a copy, so the caller's list is not affected by later edits. The subject, the body and a
// closed composer give an empty list.
std::vector<Participant> ComposerModel::recipients(Field field) const {
    if (!session.get()) return {};
    const auto* list = recipientList(session.get()->draft, field);
    return list ? *list : std::vector<Participant>{};
}

std::string ComposerModel::input(Field field) const {
    if (!session.get()) return {};
    const auto& typed = session.get()->input;
    // A field nobody has typed in may have no entry; looking it up with find reads it as empty
    // without adding one.
    const auto found = typed.find(field);
    return found == typed.end() ? std::string() : found->second;
}

std::int64_t ComposerModel::attachedBytes() const noexcept {
    if (!session.get()) return 0;
    std::vector<std::int64_t> sizes;
    for (const auto& attachment : session.get()->draft.attachments) sizes.push_back(attachment.size);
    return totalBytes(sizes);
}

std::optional<std::string> ComposerModel::attachmentLimitText() const {
    if (!session.get() || session.get()->draft.attachments.empty()) return std::nullopt;
    const ComposeDraft& draft = session.get()->draft;
    const SendLimits limits = composing->limits();
    std::vector<std::int64_t> sizes;
    for (const auto& attachment : draft.attachments) sizes.push_back(attachment.size);
    // The body's length in bytes counts towards the limit, so attachments that fit by themselves
    // can still be refused when the text is long.
    if (limits.allows(sizes, static_cast<std::int64_t>(draft.body.size()))) return std::nullopt;
    // The attachment limit is named even when it is the whole mail that does not fit. Sizes follow
    // the user's own locale, as the drop well beside it does.
    const SendFriction tooLarge{SendFriction::AttachmentsTooLarge{totalBytes(sizes), limits.maxAttachmentBytes}};
    return ComposerWording::fieldNote(tooLarge, Locale::current());
}

std::vector<ComposeSender> ComposerModel::sendersForAccount(const std::string& accountID) const {
    std::vector<ComposeSender> found;
    for (const auto& sender : senders.get()) {
        if (sender.accountID == accountID) found.push_back(sender);
    }
    // An account that has no senders listed still gets one, built from its own address and marked
    // as default. An unknown account ID gives an empty list, so callers must cope with that.
    if (!found.empty()) return found;
    for (const auto& account : accounts.get()) {
        if (account.id == accountID) {
            return {ComposeSender{.accountID = accountID, .email = account.email, .name = "", .isDefault = true}};
        }
    }
    return {};
}

std::vector<ComposeSender> ComposerModel::senderChoices(const ComposeDraft& draft) const {
    // A new mail may go out from any account, so the senders of all accounts are joined in account
    // order. Every other kind of draft is held to its own account, which is also the fallback when
    // the joined list is empty.
    if (draft.kind == ComposeDraft::Kind::new_) {
        std::vector<ComposeSender> all;
        for (const auto& account : accounts.get()) {
            auto own = sendersForAccount(account.id);
            all.insert(all.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        }
        if (!all.empty()) return all;
    }
    return sendersForAccount(draft.accountID);
}

std::optional<ComposeSender> ComposerModel::currentSender(const ComposeDraft& draft) const {
    const auto own = sendersForAccount(draft.accountID);
    // The sender is chosen in steps: the address the draft names, if the account still has it,
    // then the account's default, then its first. Nothing is returned only when the account has no
    // sender at all.
    if (draft.from) {
        const auto named = std::find_if(own.begin(), own.end(), [&](const auto& s) { return s.matches(draft.from); });
        if (named != own.end()) return *named;
    }
    const auto preset = std::find_if(own.begin(), own.end(), [](const auto& s) { return s.isDefault; });
    if (preset != own.end()) return *preset;
    if (!own.empty()) return own.front();
    return std::nullopt;
}

std::string ComposerModel::timeWording(Date date) const { return ComposerWording::timeText(date, clock(), calendar, locale); }

void ComposerModel::setInput(std::string text, Field field) {
    if (!isEditing()) return;
    // The note was about the text being replaced, so typing in its field clears it; a note on
    // another field stays.
    if (fieldNote.get() && fieldNote.get()->field == field) fieldNote.set(std::nullopt);
    const TypedAddressList typed = splitTypedAddresses(text);
    for (const auto& piece : typed.pieces) {
        if (auto recipient = typedRecipient(piece)) addRecipient(std::move(*recipient), field);
    }
    // Text without a separator stays exactly as typed.
    std::string rest(typed.pieces.empty() ? typed.rest : trimSpacesAndTabs(typed.rest));
    if (session.get()) session.edit([&](auto& open) { open->input[field] = std::move(rest); });
    // Must follow the edit above, because the lookup takes its query from the stored input and not
    // from an argument.
    updateSuggestions(field);
}

void ComposerModel::commitInput(Field field) {
    if (!session.get()) return;
    // A copy is needed, as the field is emptied before the text is turned into a recipient. The
    // text is taken as one address and is not cut at separators.
    const std::string typed = input(field);
    if (trimSpacesAndTabs(typed).empty()) return;
    session.edit([field](auto& open) { open->input[field] = ""; });
    if (auto recipient = typedRecipient(typed)) addRecipient(std::move(*recipient), field);
    if (isSuggestionsTray(tray.get(), field)) closeTray();
}

void ComposerModel::advanceFocus(Field from) {
    if (!trimSpacesAndTabs(input(from)).empty()) {
        commitInput(from);  // the focus stays, ready for the next address
        return;
    }
    if (!session.get()) return;
    const Session& open = *session.get();
    // The order holds just the fields on show, with the subject left out for a reply. In a reply
    // with Cc shown it is to, cc, body, so leaving cc leads to the body. A field missing from the
    // order also leads there.
    std::vector<Field> order{Field::to};
    if (open.showsCc) order.push_back(Field::cc);
    if (open.showsBcc) order.push_back(Field::bcc);
    if (open.draft.kind != ComposeDraft::Kind::reply) order.push_back(Field::subject);
    order.push_back(Field::body);
    const auto at = std::find(order.begin(), order.end(), from);
    if (at != order.end()) {
        const Field next = std::next(at) == order.end() ? *at : *std::next(at);
        if (next != Field::body) {
            requestFocus(next, std::nullopt);
            return;
        }
    }
    // The cursor is counted in grapheme clusters, not bytes, and lands at the end of the user's
    // own text.
    requestFocus(Field::body, static_cast<int>(graphemeCount(open.draft.ownText())));
}

void ComposerModel::addRecipient(Participant participant, Field field) {
    editDraft([&](ComposeDraft& draft) {
        auto* list = recipientList(draft, field);
        // A duplicate address, or a field without a list, leaves the draft as it was, and
        // editDraft then stores and saves nothing. The participant is moved only once it is sure
        // to be added.
        if (!list || draft.hasRecipient(participant.email)) return;
        list->push_back(std::move(participant));
    });
}

void ComposerModel::removeRecipient(std::size_t index, Field field) {
    if (!isEditing()) return;
    const auto* list = recipientList(session.get()->draft, field);
    // An index that no longer fits the list is ignored. The edit below needs no second check,
    // since it works on a copy of this same draft.
    if (!list || index >= list->size()) return;
    editDraft([&](ComposeDraft& draft) {
        auto* edited = recipientList(draft, field);
        edited->erase(edited->begin() + static_cast<std::ptrdiff_t>(index));
    });
    if (fieldNote.get() && fieldNote.get()->field == field) fieldNote.set(std::nullopt);
}

void ComposerModel::removeLastRecipient(Field field) {
    // Any text in the field, even a single space, keeps the recipients, so deleting typed
    // characters does not take an address along.
    if (!input(field).empty()) return;
    const std::size_t count = recipients(field).size();
    // The test for zero also keeps the unsigned subtraction from wrapping round.
    if (count > 0) removeRecipient(count - 1, field);
}

void ComposerModel::showCc() {
    // Focus is requested even when the row is already shown, so asking again still moves the user
    // there.
    if (session.get() && !session.get()->showsCc) session.edit([](auto& open) { open->showsCc = true; });
    requestFocus(Field::cc, std::nullopt);
}

void ComposerModel::showBcc() {
    if (session.get() && !session.get()->showsBcc) session.edit([](auto& open) { open->showsBcc = true; });
    requestFocus(Field::bcc, std::nullopt);
}

void ComposerModel::setSubject(std::string subject) {
    editDraft([&](ComposeDraft& draft) { draft.subject = std::move(subject); });
}

void ComposerModel::setBody(std::string body) {
    editDraft([&](ComposeDraft& draft) { draft.body = std::move(body); });
}

void ComposerModel::insertIntoBody(const std::string& text, std::size_t offset) {
    // The offset counts grapheme clusters while insert wants bytes, so it is converted first. In
    // `é!` with a two-byte é, offset 1 becomes byte 2; using 1 directly would split the character.
    editDraft([&](ComposeDraft& draft) { draft.body.insert(graphemePrefixLength(draft.body, offset), text); });
}

void ComposerModel::editDraft(const std::function<void(ComposeDraft&)>& change) {
    if (!isEditing()) return;
    // The change runs on a copy, which makes it possible to tell whether anything differs before
    // the session is touched. Edits to the draft's fields go through here to get the same
    // follow-up steps.
    ComposeDraft changed = session.get()->draft;
    change(changed);
    if (changed == session.get()->draft) return;  // nothing to store, show or save
    session.edit([&changed](auto& open) { open->draft = std::move(changed); });
    if (sendFailure.get()) sendFailure.set(std::nullopt);
    // Undoing a rewrite makes sense only while the body is still what the rewrite produced. A
    // changed subject or recipient therefore keeps the undo, and a changed body drops it.
    if (rewriteUndo.get() && rewriteUndo.get()->after != session.get()->draft.body) rewriteUndo.set(std::nullopt);
    // Text written by dictation itself is not reported back to it as an edit by the user. The body
    // is read from the session because the local copy has been moved away.
    if (!isWritingDictation) dictationBodyDidChange(session.get()->draft.body);
    scheduleSave();
}

void ComposerModel::useSender(const ComposeSender& sender, const std::optional<std::string>& oldSignature,
                              const std::optional<std::string>& newSignature) {
    // Account, address and signature change in a single edit, so no state with the new sender and
    // the old signature is stored or scheduled for saving.
    editDraft([&](ComposeDraft& draft) {
        draft.accountID = sender.accountID;
        draft.from = sender.email;
        draft.body = ReplyRules::replacingSignature(draft.body, oldSignature, newSignature);
    });
}

void ComposerModel::requestFocus(Field field, std::optional<int> cursor) {
    // The serial grows with every request, so asking twice for the same field and cursor still
    // gives a different value that can be told from the last.
    focusSerial.set(focusSerial.get() + 1);
    focusRequest.set(FocusRequest{.field = field, .cursor = cursor, .serial = focusSerial.get()});
}

void ComposerModel::focusBodyEnd() {
    if (!isEditing()) return;
    requestFocus(Field::body, static_cast<int>(graphemeCount(session.get()->draft.ownText())));
}

void ComposerModel::attach(std::vector<std::filesystem::path> files) {
    if (!isEditing() || files.empty()) return;
    // The task holds the model weakly, so a slow attach does not keep a closed composer alive. The
    // coroutine takes its arguments by value, so they outlive this lambda across the wait.
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, files = std::move(files),
                        draftID = session.get()->id()] { return attachFiles(weak, composing, files, draftID); });
}

void ComposerModel::removeAttachment(std::string attachmentID) {
    if (!isEditing()) return;
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, attachmentID = std::move(attachmentID),
                        draftID = session.get()->id()] {
        return removeAttachmentFile(weak, composing, attachmentID, draftID);
    });
}

asio::awaitable<void> ComposerModel::attachFiles(std::weak_ptr<ComposerModel> weak,
                                                 std::shared_ptr<MailComposing> composing,
                                                 std::vector<std::filesystem::path> files, std::string draftID) {
    std::optional<ComposeDraft> stored = co_await composing->attach(std::move(files), draftID);
    // The model may have gone during the wait, so it is locked only now. The draft ID travels
    // along so that the answer can be matched to the draft it was asked for.
    if (auto model = weak.lock()) model->takeAttachments(draftID, std::move(stored));
}

asio::awaitable<void> ComposerModel::removeAttachmentFile(std::weak_ptr<ComposerModel> weak,
                                                          std::shared_ptr<MailComposing> composing,
                                                          std::string attachmentID, std::string draftID) {
    std::optional<ComposeDraft> stored = co_await composing->removeAttachment(std::move(attachmentID), draftID);
    if (auto model = weak.lock()) model->takeAttachments(draftID, std::move(stored));
}

// The back end has stored the files already, so nothing is saved; of the answer only the list of
// files is taken, since the fields may have been edited meanwhile.
void ComposerModel::takeAttachments(const std::string& draftID, std::optional<ComposeDraft> stored) {
    // An answer without a draft changes nothing, and one for a draft that is no longer open is
    // dropped, so files cannot show up in another mail.
    if (!stored || !session.get() || session.get()->id() != draftID) return;
    session.edit([&stored](auto& open) { open->draft.attachments = std::move(stored->attachments); });
    if (sendFailure.get()) sendFailure.set(std::nullopt);
}

void ComposerModel::openTray(Tray opened) {
    // Committing comes first because it may close a suggestions tray; done after the new tray is
    // set, it would be working on the wrong one. It also turns half-typed addresses into
    // recipients before the tray is used.
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    cancelSuggestionTask();
    timeText.set("");
    tray.set(std::move(opened));
    trayHighlight.set(0);
}

void ComposerModel::closeTray() {
    const auto& open = tray.get();
    // Must be read before the tray is cleared, since `open` refers to the tray's own value. The
    // time and rewrite trays take the keyboard, so closing them hands it back to the body; other
    // trays leave the focus alone.
    const bool heldKeyboard = open && (open->isTimeTray() || open->isRewrite());
    tray.set(std::nullopt);
    cancelSuggestionTask();
    if (heldKeyboard && session.get()) focusBodyEnd();
}

void ComposerModel::openSendLater() {
    if (isEditing()) openTray(Tray::sendLater());
}

void ComposerModel::openRemindMe() {
    if (isEditing()) openTray(Tray::remindMe());
}

void ComposerModel::openFromTray() {
    if (!isEditing()) return;
    const ComposeDraft& draft = session.get()->draft;
    const auto choices = senderChoices(draft);
    // With fewer than two senders there is nothing to choose, so no tray opens.
    if (choices.size() < 2) return;
    int highlight = 0;
    if (const auto current = currentSender(draft)) {
        const auto at = std::find_if(choices.begin(), choices.end(),
                                     [key = current->id()](const auto& choice) { return choice.id() == key; });
        if (at != choices.end()) highlight = static_cast<int>(at - choices.begin());
    }
    // Set directly and not through openTray, so recipients still being typed stay typed and the
    // highlight can start on the current sender.
    tray.set(Tray::from());
    trayHighlight.set(highlight);
}

std::size_t ComposerModel::trayRowCount() const {
    const auto& open = tray.get();
    if (!open) return 0;
    if (std::holds_alternative<Tray::Suggestions>(open->value)) return suggestions.get().size();
    // A friction tray has a single row, the confirmation, which choose() accepts as row 0.
    if (std::holds_alternative<Tray::Friction>(open->value)) return 1;
    if (open->isTimeTray()) return timeOptions().size();
    if (open->isRewrite()) return 0;  // its rows are writing help's
    // Counts the same list that choose() indexes, so a highlight within this count names a real
    // sender.
    return session.get() ? senderChoices(session.get()->draft).size() : 0;
}

void ComposerModel::moveHighlight(int step) {
    if (const auto help = rewriteTrayModel()) {
        const int before = help->highlight.get();
        help->moveHighlight(step);
        // The writing help keeps its own highlight, so comparing it before and after is how a move
        // stopped at the end stays silent.
        if (help->highlight.get() != before) feedback->play(FeedbackMoment::step);
        return;
    }
    const auto rows = static_cast<int>(trayRowCount());
    // Besides saving work, this keeps the clamp valid: with no rows its upper bound would be -1,
    // below its lower one.
    if (rows == 0) return;
    // The highlight stops at the ends and does not wrap: with 5 rows and row 4 highlighted, a step
    // of 1 gives 4 again and no feedback plays.
    const int moved = std::clamp(trayHighlight.get() + step, 0, rows - 1);
    if (moved == trayHighlight.get()) return;
    trayHighlight.set(moved);
    feedback->play(FeedbackMoment::step);
}

void ComposerModel::setHighlight(int index) {
    if (const auto help = rewriteTrayModel()) {
        help->setHighlight(index);
        return;
    }
    // An index outside the rows is ignored, not clamped, and unlike moveHighlight this plays no
    // feedback.
    if (index >= 0 && index < static_cast<int>(trayRowCount()) && index != trayHighlight.get()) {
        trayHighlight.set(index);
    }
}

void ComposerModel::choose(std::optional<int> index) {
    const auto& open = tray.get();
    if (!open) return;
    if (const auto help = rewriteTrayModel()) {
        // The writing help's rows: a chosen row is highlighted first, then Return acts on it.
        if (index) help->setHighlight(*index);
        help->submit();
        return;
    }
    const int row = index.value_or(trayHighlight.get());
    // Checked before the conversion, which would turn a negative row into a huge unsigned one.
    if (row < 0) return;
    const auto at = static_cast<std::size_t>(row);
    if (const auto* offered = std::get_if<Tray::Suggestions>(&open->value)) {
        if (at >= suggestions.get().size()) return;
        // The field and the participant are copied out first, because closeTray clears the tray
        // that `offered` points into. The typed query is emptied as well, so it is not left behind
        // as a second recipient.
        const Field field = offered->field;
        Participant chosen = suggestions.get()[at];
        if (session.get()) session.edit([field](auto& edited) { edited->input[field] = ""; });
        closeTray();
        addRecipient(std::move(chosen), field);
        requestFocus(field, std::nullopt);
    } else if (const auto* asked = std::get_if<Tray::Friction>(&open->value)) {
        if (at != 0) return;
        const SendFriction confirmed = asked->friction;
        // The confirmation is recorded before the send is started again, and the send gets the
        // pending schedule so that a mail meant for later keeps its time.
        acknowledged.edit([&confirmed](auto& seen) { seen.insert(confirmed); });
        closeTray();
        send(pendingSchedule.get());
    } else if (open->isTimeTray()) {
        const std::vector<TimeOption> rows = timeOptions();
        if (at >= rows.size()) return;
        // A copy, so the tray passed on stays valid even if the tray is closed or replaced while
        // the option is handled.
        const Tray shown = *open;
        chooseTimeOption(rows[at], shown);
    } else if (*open == Tray::from() && session.get()) {
        const auto choices = senderChoices(session.get()->draft);
        if (at < choices.size()) chooseSender(choices[at]);
    }
}

std::shared_ptr<WritingHelpModel> ComposerModel::rewriteTrayModel() const {
    const auto& open = tray.get();
    if (!open || !open->isRewrite()) return nullptr;
    // May be null even with the rewrite tray open, when there is no writing help; callers test the
    // result and not the tray.
    return writingHelp.get();
}

void ComposerModel::cancelSuggestionTask() {
    if (suggestionTask) suggestionTask->cancel();
    suggestionTask.reset();
}

void ComposerModel::updateSuggestions(Field field) {
    // The earlier lookup is cancelled before anything else, so at most one is held at a time, and
    // clearing the field ends it too.
    cancelSuggestionTask();
    std::string query(trimSpacesAndTabs(input(field)));
    if (query.empty() || !session.get()) {
        suggestions.set({});
        if (isSuggestionsTray(tray.get(), field)) tray.set(std::nullopt);
        return;
    }
    // As written: the back end compares them letter case aside.
    std::vector<std::string> excluded;
    const ComposeDraft& draft = session.get()->draft;
    for (const auto* list : {&draft.to, &draft.cc, &draft.bcc}) {
        for (const auto& participant : *list) excluded.push_back(participant.email);
    }
    // The user's own addresses are left out as well, both those of the accounts and those of their
    // other senders.
    for (const auto& account : accounts.get()) excluded.push_back(account.email);
    for (const auto& sender : senders.get()) excluded.push_back(sender.email);
    suggestionTask = Task::spawn(main_, [weak = weak_from_this(), composing = composing, field,
                                         query = std::move(query), excluded = std::move(excluded)] {
        return fetchSuggestions(weak, composing, field, query, excluded);
    });
}

asio::awaitable<void> ComposerModel::fetchSuggestions(std::weak_ptr<ComposerModel> weak,
                                                      std::shared_ptr<MailComposing> composing, Field field,
                                                      std::string query, std::vector<std::string> excluded) {
    std::vector<Participant> answer = co_await composing->recipients(query, std::move(excluded), kSuggestionLimit);
    // A lookup cancelled while waiting ends here, before it touches the model.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    if (auto model = weak.lock()) model->showSuggestions(field, query, std::move(answer));
}

// Cancelling is cooperative: the text check is what keeps an answer for older text from showing.
void ComposerModel::showSuggestions(Field field, const std::string& query, std::vector<Participant> answer) {
    // Trimmed the same way as when the query was made: an answer for `an` is dropped once the
    // field reads `ann`, but kept for `an ` with a trailing space.
    if (trimSpacesAndTabs(input(field)) != query) return;
    const bool none = answer.empty();
    // The rows are in place before the tray is set below, so it does not open on the previous
    // answer.
    suggestions.set(std::move(answer));
    trayHighlight.set(0);
    if (!none) {
        tray.set(Tray::suggestions(field));
    } else if (isSuggestionsTray(tray.get(), field)) {
        tray.set(std::nullopt);
    }
}

bool ComposerModel::dismiss() {
    // Each call takes back one layer, innermost first: dictation, then the tray, then the composer
    // itself. Closing the composer earlier would skip whatever lies on top of it.
    if (dismissDictation()) return true;
    const auto& open = tray.get();
    if (open && std::holds_alternative<Tray::Friction>(open->value)) {
        backToDraft();
        return true;
    }
    // The writing help gets the first say and may step back within its tray; if it declines, the
    // tray is closed below.
    if (open && open->isRewrite() && writingHelp.get() && writingHelp.get()->handleEscape()) return true;
    if (open) {
        closeTray();
        return true;
    }
    // False tells the caller that nothing was open, so the key can be used elsewhere. A composer
    // still opening counts as open and is closed too.
    if (!session.get() && !isOpening.get()) return false;
    saveDraftAndClose();
    return true;
}

}  // namespace velmo
