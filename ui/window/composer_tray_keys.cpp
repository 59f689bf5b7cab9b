/*
 * Offers a key press to the composer's open tray, first ruling out presses that cannot be the
 * tray's, then the notes form, and only then acting on the key.
 */
#include "ui/window/composer_tray_keys.hpp"

#include <variant>

#include "ui/composer/composer_model.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {

bool ComposerTrayKeys::handle(const KeyEvent& event, ComposerModel& composer) {
    using Key = KeyEvent::Key;
    const auto& open = composer.tray.get();
    if (event.type != KeyEvent::Type::keyDown || !open || event.isComposing) return false;
    const auto& held = event.modifiers;
    // Shift is not tested here, so Shift+Down still moves the highlight.
    if (held.control || held.alt || held.super) return false;

    const auto& help = composer.writingHelp.get();
    if (open->isRewrite() && help && help->step.get() == WritingHelpModel::Step::notes) {
        // Even a bare Escape counts as taken only if dismiss() says so.
        return event.key == Key::escape && held.none() && composer.dismiss();
    }
    switch (event.key) {
        case Key::down: composer.moveHighlight(1); return true;
        case Key::up: composer.moveHighlight(-1); return true;
        case Key::return_:
        case Key::keypadEnter: composer.choose(std::nullopt); return true;
        case Key::escape: return composer.dismiss();
        default: break;
    }
    // Other keys pass to the field under the tray, except while a send check is open.
    return std::holds_alternative<ComposerTray::Friction>(open->value);
}

}  // namespace velmo
