/*
 * Converts raw numbers to hints and hints to key cap texts. Only the archive text follows the
 * shortcut table; the others are fixed here.
 */
#include "ui/onboarding/intro_hint.hpp"

#include "ui/commands/shortcuts.hpp"

namespace velmo {

std::optional<IntroHint> introHint(int rawValue) noexcept {
    // Checked before the cast, so 0 to 8 convert while -1 and 9 give none.
    if (rawValue < 0 || rawValue >= static_cast<int>(kIntroHintCount)) return std::nullopt;
    return static_cast<IntroHint>(rawValue);
}

std::string label(IntroHint hint) {
    switch (hint) {
        case IntroHint::stack1:
            return "1";
        case IntroHint::stack2:
            return "2";
        case IntroHint::stack3:
            return "3";
        case IntroHint::all:
            return "Ctrl+0";
        case IntroHint::space1:
            return "Ctrl+1";
        case IntroHint::space2:
            return "Ctrl+2";
        case IntroHint::space3:
            return "Ctrl+3";
        case IntroHint::archive: {
            const auto stroke = Shortcuts::stroke(ShortcutAction::archive);
            return stroke ? stroke->hint() : std::string("A");
        }
        case IntroHint::undo:
            return "Ctrl+Z";
    }
    // Reached only by a value outside the nine hints, such as one cast unchecked.
    return {};
}

}  // namespace velmo
