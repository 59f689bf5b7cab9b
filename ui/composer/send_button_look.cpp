/*
 * Maps the composer's send state to the look and press action of its send button. The undo window
 * and the idle state each fill in their own look and return early; the other states share a
 * disabled look at the end. Fields that a branch leaves alone keep the defaults of the struct, so
 * changing a default changes the idle button first of all.
 */
#include "ui/composer/send_button_look.hpp"

#include <variant>

#include "platform/text/utf8_text.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
std::int64_t SendButtonLook::remainingSeconds(Date sendsAt, Date now) noexcept {
    // Needed because ceil rounds toward zero below it: 1.5 s past sendsAt would give -1, not 0.
    if (sendsAt <= now) return 0;
    // Rounding up keeps 1 on show until the window ends: 400 ms left counts as 1, 9200 ms as 10.
    return std::chrono::ceil<std::chrono::seconds>(sendsAt - now).count();
}

std::string SendButtonLook::keyCap(const std::optional<KeyStroke>& stroke, std::string_view fallback) {
    return stroke ? stroke->hint() : std::string(fallback);
}

std::string SendButtonLook::sendKey() { return keyCap(Shortcuts::stroke(ShortcutAction::send), sendKeyFallback); }

std::string SendButtonLook::undoKey() { return keyCap(Shortcuts::stroke(ShortcutAction::undo), undoKeyFallback); }

SendButtonLook SendButtonLook::of(const ComposerSendState& state, std::string_view title, Date now, bool isSubmitting) {
    SendButtonLook look;
    if (const auto* undoable = std::get_if<ComposerSendState::Undoable>(&state.value)) {
        // Read once and used for both the countdown and the spoken label, so the two cannot
        // disagree.
        const std::int64_t left = remainingSeconds(undoable->receipt.sendsAt, now);
        const std::string key = undoKey();
        look.phase = Phase::undo;
        look.role = Role::quiet;
        look.label = std::string(ComposerWording::undo);
        look.countdown = left;
        look.keyHint = key;
        look.keyStyle = KeyHintStyle::chip;
        look.press = Press::undo;
        // Lowercased because it continues a sentence: "Undo send, sending in 10 s".
        look.accessibilityLabel = "Undo send, " + lowercased(ComposerWording::sendingIn(left));
        look.accessibilityHint = spokenKey(key);
        return look;
    }
    // Phase, role and key style are not set here: their defaults already describe the idle button.
    if (std::holds_alternative<ComposerSendState::Idle>(state.value)) {
        const std::string key = sendKey();
        look.label = std::string(title);
        look.keyHint = key;
        look.accessibilityLabel = std::string(title);
        look.accessibilityHint = spokenKey(key);
        // A draft whose send is under way takes no second press; the model would refuse it too.
        look.isEnabled = !isSubmitting;
        // Set together with isEnabled, so code that reads only the press action does not send
        // either.
        look.press = isSubmitting ? Press::nothing : Press::send;
        return look;
    }
    // Whatever is not sent counts as sending here, including any state added to the variant later.
    // No key hint is set, as no key acts on the button now.
    const bool isSent = std::holds_alternative<ComposerSendState::Sent>(state.value);
    look.phase = isSent ? Phase::sent : Phase::sending;
    look.role = Role::resting;
    look.label = std::string(isSent ? ComposerWording::sent : ComposerWording::sending);
    look.isEnabled = false;
    look.press = Press::nothing;
    look.accessibilityLabel = look.label;
    return look;
}

}  // namespace velmo
