/*
 * Turns key presses into search actions on the inbox model: opening, typing, moving the selection,
 * choosing a scope and closing. `bindCommands` registers the two search commands, which
 * `handleSearchKey` later performs through the model's command table. That method first turns away
 * events that are not its own, then tries the Ctrl shortcuts, and then goes by whether a session
 * exists and whether the keyboard is in the field, where `handleSearchFieldKey` takes over. True
 * means the key is used up; false leaves it to others. The jump timer is started before the change
 * it belongs to.
 */
#include "ui/window/search_keys.hpp"

#include <string>
#include <utility>

#include "platform/text/control_characters.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

using SearchKey = KeyEvent::Key;
using SearchJump = JumpTimer::Kind;

// The first character the key types in the first layout group, lower-cased; empty for none.
std::string firstSearchCharacter(const KeyEvent& event) {
    if (event.characters.empty()) return {};
    // Lower-casing can change the byte length, so the cut is measured on the lowered string; it
    // keeps a whole grapheme, however many bytes that takes.
    std::string lower = lowercased(event.characters);
    lower.resize(graphemePrefixLength(lower, 1));
    return lower;
}

// Ctrl is this desktop's command key, so the command lookup is the Ctrl stroke.
std::optional<ShortcutAction> searchShortcut(const std::string& character, bool command) {
    if (character.empty()) return std::nullopt;
    return Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .command = command});
}

}  // namespace

SearchKeys::SearchKeys() : jumps(&JumpTimer::shared()) {}

// The bound actions capture this object and the model by reference, so both must live as long as
// the bindings do.
Subscription SearchKeys::bindCommands(InboxModel& model) {
    // The keys above reach these only while no tray has the keyboard; the actions keep that rule.
    model.commands.bind(CommandCall::of(ShortcutAction::search).id,
                        {.isAvailable = [&model](int) { return !model.trays.tray.get(); },
                         .perform = [this, &model](int) {
                             jumps->begin(SearchJump::searchOpen);
                             model.search.openSearch();
                         }});
    // Besides a free keyboard this one needs an open session, since it acts on the search under
    // way.
    model.commands.bind(CommandCall::of(ShortcutAction::searchProvider).id,
                        {.isAvailable = [&model](int) { return !model.trays.tray.get() && model.search.session.get(); },
                         .perform = [&model](int) { model.search.searchProvider(); }});
    // A weak pointer keeps the subscription from holding the model alive; once the model is gone
    // there is nothing to unbind.
    return Subscription([weak = model.weak_from_this()] {
        const auto held = weak.lock();
        if (!held) return;
        for (const auto& action : {ShortcutAction::search, ShortcutAction::searchProvider}) {
            held->commands.unbind(CommandCall::of(action).id);
        }
    });
}

bool SearchKeys::handleSearchKey(const KeyEvent& event, InboxModel& model) {
    if (event.type != KeyEvent::Type::keyDown) return false;
    if (model.trays.tray.get()) return false;
    // An input method that composes owns every key until it commits its text.
    if (event.isComposing) return false;

    const auto& held = event.modifiers;
    const auto character = firstSearchCharacter(event);
    const bool hasEditor = event.hasTextFocus;
    // Looked up before the session check because Ctrl with the search key works with and without a
    // session. Any other action found waits here until a session is known to exist.
    std::optional<ShortcutAction> commandAction;
    if (held.controlOnly() && !character.empty()) {
        commandAction = searchShortcut(character, true);
        if (commandAction == ShortcutAction::search) return model.commands.perform(CommandCall::of(*commandAction));
    }

    if (!model.search.session.get()) {
        // With no session only a bare key outside a text field can open the search, so letters
        // typed elsewhere stay text.
        if (!held.none() || hasEditor || character.empty()) return false;
        if (searchShortcut(character, false) != ShortcutAction::search) return false;
        return model.commands.perform(CommandCall::of(ShortcutAction::search));
    }

    if (commandAction) {
        if (const auto number = commandAction->spaceNumber()) {
            jumps->begin(SearchJump::searchQuery);
            model.search.chooseSearchScope(*number);
            return true;
        }
        if (*commandAction == ShortcutAction::searchProvider) return model.commands.perform(CommandCall::of(*commandAction));
    }
    if (!held.atMostShift()) return false;
    // The session's own flag decides, not the text focus: the keyboard can belong to the search
    // field while no editor has the focus.
    if (model.search.session.get()->keyboardInField) return handleSearchFieldKey(event, model, hasEditor, held.shift);

    // The search keyboard is in the results.
    if (hasEditor) return false;
    if (held.none() && searchShortcut(character, false) == ShortcutAction::search) {
        model.search.focusSearchField();
        return true;
    }
    if (event.key != SearchKey::escape) return false;
    // An open thread or a selection of several rows closes first, elsewhere.
    if (model.openThread.get() || model.triageModel.triageRows().size() >= 2) return false;
    // The kind is chosen before `escapeSearch` runs, while the text still shows what Escape met:
    // empty counts as closing, anything else as a query change.
    jumps->begin(model.search.searchText().empty() ? SearchJump::searchClose : SearchJump::searchQuery);
    model.search.escapeSearch();
    if (returnFocusToList) returnFocusToList(model);
    return true;
}

// The caller has let through Shift at most, so no other modifier needs a check here.
bool SearchKeys::handleSearchFieldKey(const KeyEvent& event, InboxModel& model, bool hasEditor, bool shift) {
    switch (event.key) {
        case SearchKey::down:
        case SearchKey::up:
            if (shift) return false;
            jumps->begin(SearchJump::selection);
            model.search.moveSearchSelection(event.key == SearchKey::down);
            return true;
        case SearchKey::tab:
            // Shift+Tab is used up without accepting the suggestion.
            if (!shift) model.search.acceptSearchSuggestion();
            return true;
        case SearchKey::return_:
        case SearchKey::keypadEnter:
            model.search.submitSearch();
            if (returnFocusToList) returnFocusToList(model);
            return true;
        case SearchKey::escape:
            jumps->begin(model.search.searchText().empty() ? SearchJump::searchClose : SearchJump::searchQuery);
            model.search.escapeSearch();
            if (returnFocusToList) returnFocusToList(model);
            return true;
        default: break;
    }
    // Started even when false follows, because a focused field changes its text only after this
    // returns.
    jumps->begin(SearchJump::searchQuery);
    // The focused field types for itself.
    if (hasEditor) return false;
    const std::string text = model.search.searchText();
    if (event.key == SearchKey::backSpace) {
        // Backspace is used up on an empty text too. With "ab" the new text is "a".
        if (!text.empty()) model.search.setSearchText(std::string(withoutLastCharacter(text)));
        return true;
    }
    // Arrows and function keys type nothing, and control characters are no search text.
    if (event.text.empty() || hasControlCharacters(event.text)) return false;
    // Typed text goes at the end: "in" and a typed "v" give "inv".
    model.search.setSearchText(text + event.text);
    return true;
}

}  // namespace velmo
