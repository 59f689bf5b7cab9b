// Keys the window hands the model directly: typing into the open tray.
#include <optional>
#include <string>
#include <variant>

#include "platform/text/grapheme_clusters.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

// True means the key was used up; false leaves it to the caller. The trays with rules of their own
// come first and return, and the plain text fields share the code at the end.
bool InboxTrays::handleTrayKey(const InboxKey& key) {
    const auto& open = tray.get();
    if (!open) return false;
    // The space trays' own typing: the add-to-space tray's letters and digits, the names of a new
    // space and of the editor's fields.
    if (fields_.triageModel.handleSpaceTrayDigit(key)) return true;
    const bool deletes = key == InboxKey::special(InboxKey::Special::delete_);
    const auto* character = std::get_if<std::string>(&key.value);
    // Past this point the key is either a delete or a character, so the code below may read
    // character whenever deletes is false.
    if (!deletes && !character) return false;

    if (std::holds_alternative<Tray::Space>(open->value) && fields_.triageModel.isNamingSpace.get()) {
        // Typed characters are refused here, as the call above has already had its turn at them. A
        // delete on an empty name is refused too.
        if (!deletes || fields_.triageModel.newSpaceName->empty()) return false;
        fields_.triageModel.newSpaceName.set(std::string(withoutLastCharacter(fields_.triageModel.newSpaceName.get())));
        return true;
    }
    // While an icon is being chosen the keys belong to the icon search, so this branch steps aside
    // and the code below takes them.
    if (std::holds_alternative<Tray::SpaceEditor>(open->value) && !isChoosingIcon()) {
        const auto& editor = fields_.triageModel.spaceEditor.get();
        if (!deletes || !editor || !std::holds_alternative<SpaceEditorState::FormStep>(editor->step)) return false;
        if (editor->focus == SpaceEditorState::Field::name) {
            if (editor->name.empty()) return false;
            fields_.triageModel.setSpaceName(std::string(withoutLastCharacter(editor->name)));
        } else {
            if (editor->ruleText.empty()) return false;
            fields_.triageModel.setSpaceRuleText(std::string(withoutLastCharacter(editor->ruleText)));
        }
        return true;
    }

    // No value stands for a delete. When no callback is set the key counts as unused.
    if (std::holds_alternative<Tray::Todo>(open->value) && todoRowHoldsKeyboard_) {
        return trayParts.typeIntoTodoTray &&
               trayParts.typeIntoTodoTray(deletes ? std::nullopt : std::optional<std::string>(*character));
    }

    // Stays null for a tray without a text field, which then refuses the key. The icon search is
    // tested last and so wins over the others.
    Observable<std::string>* typed = nullptr;
    if (std::holds_alternative<Tray::From>(open->value)) typed = &senderSearch;
    if (std::holds_alternative<Tray::Accounts>(open->value)) typed = &accountSearch;
    if (std::holds_alternative<Tray::Snooze>(open->value) && !snoozeFieldLostKeyboard_) typed = &snoozeText;
    if (isChoosingIcon()) typed = &iconSearch;
    if (!typed) return false;
    if (deletes) {
        if (typed->get().empty()) return false;
        // A new string is built before set replaces the text it was cut from.
        typed->set(std::string(withoutLastCharacter(typed->get())));
    } else {
        typed->set(typed->get() + *character);
    }
    return true;
}

// Keeps the same conditions as handleTrayKey, so a tray with a new text field has to be added to
// both. It tells whether a field is there, not whether a key would be used: an empty field answers
// true here but refuses a delete.
bool InboxTrays::trayTakesText() const {
    const auto& open = tray.get();
    if (!open) return false;
    if (std::holds_alternative<Tray::Space>(open->value)) return fields_.triageModel.isNamingSpace.get();
    if (std::holds_alternative<Tray::SpaceEditor>(open->value)) {
        if (isChoosingIcon()) return true;
        const auto& editor = fields_.triageModel.spaceEditor.get();
        return editor && std::holds_alternative<SpaceEditorState::FormStep>(editor->step);
    }
    return std::holds_alternative<Tray::From>(open->value) || std::holds_alternative<Tray::Accounts>(open->value) ||
           (std::holds_alternative<Tray::Snooze>(open->value) && !snoozeFieldLostKeyboard_) ||
           (std::holds_alternative<Tray::Todo>(open->value) && todoRowHoldsKeyboard_) || isChoosingIcon();
}

}  // namespace velmo
