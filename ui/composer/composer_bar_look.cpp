/*
 * Takes a snapshot of the composer model and the key bindings and turns it into plain values for
 * the command bar to draw. The flags are read first, because the labels and hints after them
 * depend on them. The bar then measures its layouts, picks one through firstFitting, and passes
 * that layout back to get the save label, the visible keys and the hover hints. A look does not
 * follow later changes, so a changed model or binding needs a new one.
 */
#include "ui/composer/composer_bar_look.hpp"

#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

// An unbound action gives no cap rather than an empty one, so the label can leave the key out.
std::optional<std::string> capOf(const std::optional<KeyStroke>& stroke) {
    return stroke ? std::optional<std::string>(stroke->hint()) : std::nullopt;
}

InlineHintLabel titled(std::string_view title, std::optional<std::string> key = std::nullopt) {
    return InlineHintLabel{std::string(title), std::move(key), std::nullopt};
}

std::optional<std::string> spokenOf(const std::optional<KeyStroke>& stroke) {
    return stroke ? std::optional<std::string>(stroke->spoken()) : std::nullopt;
}

}  // namespace

ComposerBarLook::StrokeOf ComposerBarLook::defaultStrokes() {
    return [](const ShortcutAction& action) { return Shortcuts::stroke(action); };
}

ComposerBarLook ComposerBarLook::of(const ComposerModel& model, const StrokeOf& strokeOf) {
    ComposerBarLook look;
    const auto& session = model.session.get();
    look.isEditing = model.isEditing();
    // Writing help needs its object, a callback and the callback's yes. The callback is tested
    // before it is called, so an unset one counts as no.
    look.canRewrite = model.writingHelp.get() != nullptr && model.offersWritingHelp && model.offersWritingHelp();
    look.canDictate = model.dictation.get() != nullptr;
    const auto& tray = model.tray.get();
    look.hasTray = tray.has_value();
    look.isRewriteOpen = tray && tray->isRewrite();
    // Without a session this flag and the reminder's are false, and the labels below take their
    // unscheduled wording.
    look.isScheduled = session && session->draft.scheduledFor.has_value();
    look.isReminding = session && session->draft.remindAt.has_value();

    // A scheduled draft has the same save text in both lengths, so for it the step from the long
    // to the short label gains no room.
    look.saveLabelLong = std::string(look.isScheduled ? ComposerWording::keepSchedule : ComposerWording::saveAsDraft);
    look.saveLabelShort = std::string(look.isScheduled ? ComposerWording::keepSchedule : ComposerWording::save);
    look.sendTitle = std::string(look.isScheduled ? ComposerWording::sendNow : ComposerWording::send);
    // Escape leaves the draft saved; it is the composer's own key, not a line of the table.
    const KeyStroke escape{InboxKey::special(InboxKey::Special::escape)};
    look.saveKey = escape.hint();
    look.saveSpoken = escape.spoken();

    const auto rewriteStroke = strokeOf(ShortcutAction::rewrite);
    look.rewriteKey = capOf(rewriteStroke);
    const auto rewriteSpoken = spokenOf(rewriteStroke);
    // With a key bound, its spoken name comes first, then a full stop and the offer; unbound, the
    // offer stands alone.
    look.rewriteAccessibilityHint = rewriteSpoken ? *rewriteSpoken + ". " + std::string(ComposerWording::rewriteOffer)
                                                  : std::string(ComposerWording::rewriteOffer);
    const auto remindStroke = strokeOf(ShortcutAction::remindMe);
    const auto laterStroke = strokeOf(ShortcutAction::sendLater);
    // An open tray turns off the hover hints that use this flag. The attach control passes true
    // instead and keeps its hint.
    const bool hintsFree = !look.hasTray;

    look.attach = {.icon = Icon::attachment,
                   .hint = {titled(ComposerWording::attachFiles), InlineHintEdge::aboveLeading, true},
                   .label = std::string(ComposerWording::attachFiles)};
    look.remindMe = {.icon = Icon::notifications,
                     .isActive = look.isReminding,
                     .hint = {titled(ComposerWording::remindMe, capOf(remindStroke)),
                              InlineHintEdge::aboveTrailing,
                              hintsFree},
                     .label = std::string(ComposerWording::remindMe),
                     .accessibilityHint = spokenOf(remindStroke)};
    look.sendLater = {.icon = Icon::snooze,
                      .isActive = look.isScheduled,
                      .hint = {titled(ComposerWording::sendLater, capOf(laterStroke)),
                               InlineHintEdge::aboveTrailing,
                               hintsFree},
                      .label = std::string(ComposerWording::sendLater),
                      .accessibilityHint = spokenOf(laterStroke)};
    // Takes the key and spoken hint worked out above, so a narrow bar that swaps the word for the
    // icon loses neither.
    look.rewriteIcon = {.icon = Icon::writingHelp,
                        .isActive = look.isRewriteOpen,
                        .hint = {titled(ComposerWording::rewrite, look.rewriteKey),
                                 InlineHintEdge::aboveLeading,
                                 hintsFree},
                        .label = std::string(ComposerWording::rewrite),
                        .accessibilityHint = look.rewriteAccessibilityHint};
    look.discardIcon = {.icon = Icon::trash,
                        .hint = {titled(ComposerWording::discard), InlineHintEdge::aboveLeading, hintsFree},
                        .label = std::string(ComposerWording::discardDraft)};

    // The rewrite's undo uses the stroke of the general undo action, so rebinding that action
    // changes this cap too.
    const auto undoStroke = strokeOf(ShortcutAction::undo);
    look.undoRewriteKey = capOf(undoStroke);
    look.undoRewriteSpoken = spokenOf(undoStroke);
    return look;
}

// The widths must stand in the order of the layouts, widest first, so that the first hit is the
// roomiest one. For widths 600, 520 and 400, 450 available gives 2, and 300 also gives 2, the
// last, although it does not fit. An empty list gives 0, which is not a valid index into it.
std::size_t ComposerBarLook::firstFitting(std::span<const int> widths, int available) noexcept {
    for (std::size_t index = 0; index < widths.size(); ++index) {
        if (widths[index] <= available) return index;
    }
    return widths.empty() ? 0 : widths.size() - 1;
}

const std::string& ComposerBarLook::saveLabel(const Layout& layout) const noexcept {
    // Save::none gets the long label as well, so leaving the button out is up to the caller.
    return layout.save == Layout::Save::short_ ? saveLabelShort : saveLabelLong;
}

bool ComposerBarLook::showsSaveKey(const Layout& layout) noexcept { return layout.save == Layout::Save::longWithKey; }

ComposerBarLook::Hint ComposerBarLook::saveHint(const Layout& layout) const {
    // The hint supplies what a narrower button lacks, the full label and its key, and is off where
    // the button shows the key itself.
    return {titled(saveLabelLong, saveKey), InlineHintEdge::aboveLeading, !showsSaveKey(layout) && !hasTray};
}

bool ComposerBarLook::showsRewriteKey(const Layout& layout) const noexcept {
    // The layout alone is not enough: an unbound rewrite has no cap to show even in the widest
    // one.
    return layout.rewrite == Layout::Rewrite::textWithKey && rewriteKey.has_value();
}

// Whether the hint is on depends on the layout and the tray, not on the binding: with rewrite
// unbound, the widest layout shows neither a key nor a hint.
ComposerBarLook::Hint ComposerBarLook::rewriteHint(const Layout& layout) const {
    return {titled(ComposerWording::rewrite, rewriteKey),
            InlineHintEdge::aboveLeading,
            layout.rewrite != Layout::Rewrite::textWithKey && !hasTray};
}

}  // namespace velmo
