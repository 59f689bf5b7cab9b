/*
 * Works out the whole state of the reply bar from one set of inputs. A kept draft decides the
 * text, the colour and whether there are chips; whether replying is possible decides the chips'
 * availability, the spoken suffix and the hint. Only the key label is cached.
 */
#include "ui/reading/reply_bar_look.hpp"

#include "platform/text/utf8_text.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/reading/thread_toolbar.hpp"

namespace velmo {
namespace {

constexpr std::string_view kReplyHintTitle = "Reply";

// ", not available yet": what a control that cannot act yet adds to its spoken name.
std::string unavailableSuffix() { return ", " + lowercased(ThreadToolbarItem::unavailableNote); }

}  // namespace

ReplyBarLook ReplyBarLook::make(const Inputs& inputs) {
    ReplyBarLook look;
    look.key = inputs.replyKey;
    look.continuesDraft = inputs.draftTitle.has_value();
    // A kept draft is what the bar offers; a one-word answer would start another.
    if (!look.continuesDraft) {
        for (const auto& text : inputs.quickReplies) {
            std::string spoken = "Reply " + text;
            // The visible text stays the same; only the spoken name says that the chip can't act
            // yet.
            if (!inputs.canReply) spoken += unavailableSuffix();
            look.chips.push_back({text, std::move(spoken), inputs.canReply});
        }
    }
    if (look.continuesDraft) {
        look.text = *inputs.draftTitle;
        look.color = ColorToken::textSecondary;
        // No suffix here even when replying is unavailable, since a click continues the draft: a
        // title "Draft" is spoken as "Draft. Continue writing".
        look.accessibleLabel = *inputs.draftTitle + std::string(continueWriting);
    } else {
        look.text = inputs.replyPrompt;
        look.color = ColorToken::textTertiary;
        look.accessibleLabel = inputs.canReply ? inputs.replyPrompt : inputs.replyPrompt + unavailableSuffix();
    }
    // Filled in even when replying is possible; the flag below decides whether it shows.
    look.hint = {std::string(kReplyHintTitle), inputs.replyKey, std::string(ThreadToolbarItem::unavailableNote)};
    look.hintEnabled = !inputs.canReply;
    return look;
}

std::string ReplyBarLook::keyLabel(const std::optional<std::string>& bound) {
    return bound.value_or(std::string(fallbackKey));
}

const std::string& ReplyBarLook::replyKey() {
    // Built on the first call and kept, so later changes to the shortcut table don't show. The
    // returned reference stays valid until the program exits.
    static const std::string key = [] {
        const auto stroke = Shortcuts::stroke(ShortcutAction::reply);
        return keyLabel(stroke ? std::optional(stroke->hint()) : std::nullopt);
    }();
    return key;
}

}  // namespace velmo
