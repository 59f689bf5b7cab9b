// Writing help on the open draft: what its answer replaces, writing a taken answer into the body,
// and the offer to take the rewrite back, which ends after the undo window or on any other edit.
#include <utility>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf16_ranges.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

// The selection's text, widened to whole characters; none when the range is not inside the body.
std::optional<ByteRange> selectedBytes(std::string_view body, BodyRange range) {
    if (range.lower < 0 || range.upper < range.lower || static_cast<std::size_t>(range.upper) > utf16Length(body)) {
        return std::nullopt;
    }
    return graphemeBytesOfUTF16Range(body, static_cast<std::size_t>(range.lower),
                                     static_cast<std::size_t>(range.upper));
}

std::string_view bytesOf(std::string_view text, ByteRange range) {
    return text.substr(range.begin, range.end - range.begin);
}

// Ends the offer once the window has passed, unless a newer rewrite or an undo came first.
asio::awaitable<void> endRewriteUndoOffer(std::weak_ptr<ComposerModel> weak, ComposerModel::Wait wait,
                                          ComposerModel::Date deadline, std::string after) {
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto model = weak.lock();
    if (model && model->rewriteUndo.get() && model->rewriteUndo.get()->after == after) {
        model->rewriteUndo.set(std::nullopt);
    }
}

}  // namespace

void ComposerModel::openWritingHelp(bool notes) {
    const bool selects = bodySelection && bodySelection->lower != bodySelection->upper;
    if (!notes && !selects && canPolishDictation()) {
        polishDictation();
        return;
    }
    if (!session.get() || !isEditing() || !writingHelp.get()) return;
    const std::string body = session.get()->draft.body;
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    if (!session.get()) return;
    presentWritingHelp(rewriteTargetFor(body), notes, false);
}

void ComposerModel::presentWritingHelp(RewriteTarget target, bool notes, bool isPolish) {
    const std::shared_ptr<WritingHelpModel> help = writingHelp.get();
    const ComposeDraft& draft = session.get()->draft;
    WritingHelpModel::Context context{.accountID = draft.accountID,
                                      .thread = draft.thread,
                                      .space = selectedSpace.get(),
                                      .accountTitle = "Account",
                                      .draft = draft.ownText(),
                                      .selection = std::nullopt,
                                      .isPolish = isPolish};
    for (const auto& account : accounts.get()) {
        if (account.id != draft.accountID) continue;
        context.accountTitle = account.title();
        break;
    }
    if (const auto* selection = std::get_if<RewriteTarget::Selection>(&target.value)) {
        context.selection = selection->original;
    }
    const std::weak_ptr<ComposerModel> weak = weak_from_this();
    help->onTake = [weak](std::string answer) {
        if (auto composer = weak.lock()) composer->applyRewrite(answer);
    };
    help->onClose = [weak] {
        if (auto composer = weak.lock()) composer->closeTray();
    };
    // The tray first: leaving another tray for this one must not clear the new target.
    tray.set(Tray::rewrite());
    rewriteTarget = std::move(target);
    if (notes) {
        help->openNotes(std::move(context));
    } else {
        help->open(std::move(context));
    }
}

RewriteTarget ComposerModel::rewriteTargetFor(const std::string& body) const {
    if (bodySelection && bodySelection->lower != bodySelection->upper) {
        if (const auto bytes = selectedBytes(body, *bodySelection)) {
            const std::string_view selected = bytesOf(body, *bytes);
            if (!trimWhitespaceAndNewlines(selected).empty()) {
                return RewriteTarget{RewriteTarget::Selection{*bodySelection, std::string(selected)}};
            }
        }
    }
    return RewriteTarget{RewriteTarget::OwnText{}};
}

void ComposerModel::applyRewrite(const std::string& answer) {
    if (!session.get() || !rewriteTarget) return;
    const std::string before = session.get()->draft.body;
    const std::string text(trimWhitespaceAndNewlines(answer));
    std::optional<BodyEdit> edit;
    if (const auto* selection = std::get_if<RewriteTarget::Selection>(&rewriteTarget->value)) {
        // The selection as it was, while it still holds the text; else wherever that text is now.
        std::optional<ByteRange> replaced = selectedBytes(before, selection->range);
        if (replaced && bytesOf(before, *replaced) != selection->original) replaced.reset();
        if (!replaced) {
            const std::size_t found = before.find(selection->original);
            if (found != std::string::npos) replaced = ByteRange{found, found + selection->original.size()};
        }
        if (replaced) {
            const std::string_view head = std::string_view(before).substr(0, replaced->begin);
            edit = BodyEdit{.body = std::string(head) + text + before.substr(replaced->end),
                            .caret = static_cast<int>(graphemeCount(head) + graphemeCount(text))};
        }
    } else {
        edit = replacingOwnText(before, text);
    }
    tray.set(std::nullopt);  // closes writing help, which forgets the target

    if (!edit) {
        if (announce) announce(std::string(ComposerWording::rewriteUnusable));
        focusBodyEnd();
        return;
    }
    setBody(edit->body);
    rewriteUndo.set(RewriteUndo{.before = before, .after = edit->body});
    if (announce) announce(std::string(ComposerWording::rewriteApplied));
    requestFocus(Field::body, edit->caret);
    if (rewriteUndoTask) rewriteUndoTask->cancel();
    rewriteUndoTask = Task::spawn(main_, [weak = weak_from_this(), wait = wait, deadline = clock() + undoWindow,
                                          after = std::move(edit->body)] {
        return endRewriteUndoOffer(weak, wait, deadline, after);
    });
}

BodyEdit ComposerModel::replacingOwnText(const std::string& body, const std::string& text) {
    // Lines end at line feeds only; the signature starts at the first separator line.
    std::size_t ownEnd = body.size();
    for (std::size_t start = 0;;) {
        const std::size_t end = body.find('\n', start);
        const std::string_view line =
            std::string_view(body).substr(start, end == std::string::npos ? end : end - start);
        if (line == "-- " || line == "--") {
            ownEnd = start;
            break;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The own text is the lines before the separator without the line feed after the last of
    // them; the signature is that line feed and the lines from the separator on.
    std::string_view own = body;
    std::string signature;
    if (ownEnd < body.size()) {
        own = std::string_view(body).substr(0, ownEnd == 0 ? 0 : ownEnd - 1);
        signature = "\n" + body.substr(ownEnd);
    }
    const std::string_view kept = trimWhitespaceAndNewlines(own);
    if (kept.empty()) {
        return BodyEdit{.body = text + std::string(own) + signature, .caret = static_cast<int>(graphemeCount(text))};
    }
    const std::string_view lead = own.substr(0, static_cast<std::size_t>(kept.data() - own.data()));
    const std::string_view trail = own.substr(lead.size() + kept.size());
    return BodyEdit{.body = std::string(lead) + text + std::string(trail) + signature,
                    .caret = static_cast<int>(graphemeCount(lead) + graphemeCount(text))};
}

bool ComposerModel::canUndoRewrite() const {
    const auto& offer = rewriteUndo.get();
    return offer && isEditing() && session.get() && session.get()->draft.body == offer->after;
}

void ComposerModel::undoRewrite() {
    if (!canUndoRewrite()) return;
    if (rewriteUndoTask) rewriteUndoTask->cancel();
    rewriteUndoTask.reset();
    const std::string before = rewriteUndo.get()->before;
    setBody(before);
    rewriteUndo.set(std::nullopt);
    if (announce) announce(std::string(ComposerWording::rewriteUndone));
    focusBodyEnd();
}

}  // namespace velmo
