/*
 * Holds the application's table of shortcuts and answers lookups in both directions. The table is
 * built once, on first use, and indexed by two hash maps in one shared constant object; action
 * asks what a stroke does, and stroke asks which stroke to show for an action. Each row can also
 * describe its own keys as labels or as speech. Row and binding order carries meaning, since the
 * first entry for a stroke or an action is the one the maps keep.
 */
#include "ui/commands/shortcuts.hpp"

#include <unordered_map>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The id is copied from the parameter before the parameter is moved into title. Members are
// initialized in the order the class declares them, so id must be declared ahead of title or it
// would copy a string already moved from.
Shortcut::Shortcut(std::string title, Group group, std::vector<Binding> bindings, bool isRange)
    : id(title), title(std::move(title)), group(group), bindings(std::move(bindings)), isRange(isRange) {}

// For rows whose strokes all do the same thing. The fourth argument picks the constructor: an
// action leads here, a bool leads to the one above, where each binding brings its own action.
Shortcut::Shortcut(std::string title, Group group, const std::vector<KeyStroke>& strokes, ShortcutAction action)
    : Shortcut(std::move(title), group, {}, false) {
    bindings.reserve(strokes.size());
    for (const auto& stroke : strokes) bindings.push_back({stroke, action});
}

std::vector<std::string> Shortcut::hints() const {
    std::vector<std::string> labels;
    labels.reserve(bindings.size());
    for (const auto& binding : bindings) labels.push_back(binding.stroke.hint());
    // A range shows just its two ends: the nine space strokes shrink to "Ctrl+1" and "Ctrl+9". Two
    // labels are the ends already, and with fewer the iterators would not form a valid range,
    // hence the check for three.
    if (isRange && labels.size() >= 3) labels.erase(labels.begin() + 1, labels.end() - 1);
    return labels;
}

std::string Shortcut::spokenKeys() const {
    // Must come first, because front and back need at least one binding.
    if (bindings.empty()) return {};
    // The space row reads "Control 1 to Control 9"; a row that is no range joins its strokes with
    // "or", as in "J or Down arrow".
    if (isRange) return bindings.front().stroke.spoken() + " to " + bindings.back().stroke.spoken();
    std::string spoken;
    for (const auto& binding : bindings) {
        if (!spoken.empty()) spoken += " or ";
        spoken += binding.stroke.spoken();
    }
    return spoken;
}

namespace {

using Special = InboxKey::Special;
using Group = Shortcut::Group;

// These helpers fill key, command and shift in that order. Characters are given in lower case even
// with shift, so Shift+R is shiftKey("r"), because keys are compared by their exact text.
KeyStroke plainKey(std::string character) { return {InboxKey::character(std::move(character))}; }
KeyStroke plainKey(Special key) { return {InboxKey::special(key)}; }
KeyStroke ctrlKey(std::string character) { return {InboxKey::character(std::move(character)), true}; }
KeyStroke ctrlKey(Special key) { return {InboxKey::special(key), true}; }
KeyStroke shiftKey(std::string character) { return {InboxKey::character(std::move(character)), false, true}; }
KeyStroke shiftKey(Special key) { return {InboxKey::special(key), false, true}; }
KeyStroke ctrlShiftKey(std::string character) { return {InboxKey::character(std::move(character)), true, true}; }
KeyStroke ctrlShiftKey(Special key) { return {InboxKey::special(key), true, true}; }

std::vector<Shortcut> shortcutTable() {
    using A = ShortcutAction;
    std::vector<Shortcut::Binding> spaces;
    // The key's text is the digit itself, so 9 is the last space that one key can reach. Ctrl+0
    // has a row of its own for All and is not part of the range.
    for (int number = 1; number <= 9; ++number) spaces.push_back({ctrlKey(std::to_string(number)), A::showSpace(number)});

    // Ctrl stands for the command key of the keyboard these were drawn up for, and for its
    // control key too where no command chord shares the stroke (account switching). The one chord
    // of both, which Ctrl alone could not tell from Ctrl+S, became F9.
    return {
        {"Next thread", Group::navigation, {plainKey("j"), plainKey(Special::down)}, A::nextThread},
        {"Previous thread", Group::navigation, {plainKey("k"), plainKey(Special::up)}, A::previousThread},
        {"Open thread", Group::navigation, {plainKey(Special::return_)}, A::openThread},
        {"Close thread", Group::navigation, {plainKey(Special::escape)}, A::closeThread},
        {"Expand thread to the full window", Group::navigation, {shiftKey(Special::return_)}, A::expandThread},
        {"Go to Must see", Group::navigation, {plainKey("1")}, A::showStack(StackKind::mustSee)},
        {"Go to FYI", Group::navigation, {plainKey("2")}, A::showStack(StackKind::fyi)},
        {"Go to Low priority", Group::navigation, {plainKey("3")}, A::showStack(StackKind::low)},
        {"Go to All", Group::navigation, {ctrlKey("0")}, A::showSpace(0)},
        {"Go to a space", Group::navigation, std::move(spaces), true},
        {"Switch account", Group::navigation, {plainKey("g")}, A::chooseAccount},
        {"Previous account", Group::navigation, {plainKey(",")}, A::previousAccount},
        {"Next account", Group::navigation, {plainKey(".")}, A::nextAccount},
        {"Quick switch between accounts",
         Group::navigation,
         {{ctrlKey(Special::tab), A::quickSwitchAccount(true)}, {ctrlShiftKey(Special::tab), A::quickSwitchAccount(false)}},
         false},
        {"Archive", Group::threads, {plainKey("a")}, A::archive},
        {"Trash", Group::threads, {plainKey(Special::delete_)}, A::trash},
        {"Snooze", Group::threads, {plainKey("s")}, A::snooze},
        {"Add to space", Group::threads, {plainKey(" ")}, A::addToSpace},
        {"Mark read or unread", Group::threads, {plainKey("u")}, A::toggleRead},
        {"Reply", Group::threads, {plainKey("r")}, A::reply},
        {"Reply all", Group::threads, {shiftKey("r")}, A::replyAll},
        {"Forward", Group::threads, {plainKey("f")}, A::forward},
        {"Add a to-do", Group::todos, {plainKey("t")}, A::addTodo},
        {"Mark a to-do done or open again", Group::todos, {plainKey("d")}, A::toggleTodoDone},
        {"When, for a to-do", Group::todos, {plainKey("w")}, A::todoWhen},
        {"Go to Today", Group::todos, {ctrlKey("t")}, A::showToday},
        {"Add a step to a to-do", Group::todos, {shiftKey("t")}, A::addTodoStep},
        {"Move a step up or down",
         Group::todos,
         {{shiftKey(Special::up), A::moveTodoStep(true)}, {shiftKey(Special::down), A::moveTodoStep(false)}},
         false},
        {"New mail", Group::general, {plainKey("c")}, A::newMail},
        {"Send", Group::general, {ctrlKey(Special::return_)}, A::send},
        {"Send later", Group::general, {ctrlShiftKey(Special::return_)}, A::sendLater},
        {"Remind me if there is no reply", Group::general, {ctrlShiftKey("m")}, A::remindMe},
        {"Rewrite", Group::general, {ctrlKey("j")}, A::rewrite},
        {"Dictate", Group::general, {ctrlKey("d")}, A::dictate},
        {"Search", Group::general, {plainKey("/"), ctrlKey("f")}, A::search},
        {"Search Gmail too", Group::general, {ctrlKey("g")}, A::searchProvider},
        {"Command palette", Group::general, {ctrlKey("k")}, A::commandPalette},
        {"Undo", Group::general, {ctrlKey("z")}, A::undo},
        {"Redo", Group::general, {ctrlShiftKey("z")}, A::redo},
        {"Collapse or expand the sidebar", Group::general, {plainKey(Special::f9)}, A::toggleSidebar},
        {"Settings", Group::general, {ctrlKey(",")}, A::settings},
    };
}

// The table is declared first and filled by its initializer, so it is complete when the
// constructor body reads it to build the maps.
struct ShortcutLookup {
    std::vector<Shortcut> table = shortcutTable();
    std::unordered_map<KeyStroke, ShortcutAction> actionOfStroke;
    std::unordered_map<ShortcutAction, KeyStroke> strokeOfAction;

    ShortcutLookup() {
        // Counts strokes, not rows. That is the most entries either map can need, so neither has
        // to rehash while it is filled; strokeOfAction ends up smaller, as some actions have two
        // strokes.
        std::size_t count = 0;
        for (const auto& shortcut : table) count += shortcut.bindings.size();
        actionOfStroke.reserve(count);
        strokeOfAction.reserve(count);
        // In table order, keeping the first: a second stroke of an action (the down arrow of "Next
        // thread") is reachable but never the one shown.
        for (const auto& shortcut : table) {
            for (const auto& binding : shortcut.bindings) {
                // try_emplace leaves an existing entry alone. For "Search", both "/" and Ctrl+F
                // lead to the action, but the action leads back to "/" because that binding comes
                // first. Reordering a row's strokes thus changes the label shown elsewhere.
                actionOfStroke.try_emplace(binding.stroke, binding.action);
                strokeOfAction.try_emplace(binding.action, binding.stroke);
            }
        }
    }
};

// A function-local static: C++ guards its construction, so a first use from any thread sees it whole.
const ShortcutLookup& shortcutLookup() {
    static const ShortcutLookup lookup;
    return lookup;
}

}  // namespace

// The reference stays valid for the rest of the run, as the table lives in a function-local static
// and is not changed after construction.
const std::vector<Shortcut>& Shortcuts::all() { return shortcutLookup().table; }

// Returns copies of the matching rows in table order, so the caller may change them without
// touching the shared table. A group without rows gives an empty list.
std::vector<Shortcut> Shortcuts::shortcuts(Shortcut::Group group) {
    std::vector<Shortcut> lines;
    for (const auto& shortcut : all()) {
        if (shortcut.group == group) lines.push_back(shortcut);
    }
    return lines;
}

// Modifiers are part of the key looked up: Ctrl+D gives dictate, while plain D marks a to-do done.
// An unbound stroke gives an empty result.
std::optional<ShortcutAction> Shortcuts::action(const KeyStroke& stroke) {
    const auto& map = shortcutLookup().actionOfStroke;
    const auto found = map.find(stroke);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

// Data counts as well: showSpace(3) finds Ctrl+3, and showSpace(12) finds nothing because no row
// binds it.
std::optional<KeyStroke> Shortcuts::stroke(const ShortcutAction& action) {
    const auto& map = shortcutLookup().strokeOfAction;
    const auto found = map.find(action);
    if (found == map.end()) return std::nullopt;
    return found->second;
}

}  // namespace velmo

std::size_t std::hash<velmo::Shortcut::Binding>::operator()(const velmo::Shortcut::Binding& binding) const noexcept {
    // Both halves take part, so one action bound to two strokes, such as J and the down arrow,
    // makes two distinct bindings.
    return velmo::hashFields(binding.stroke, binding.action);
}

std::size_t std::hash<velmo::Shortcut>::operator()(const velmo::Shortcut& shortcut) const noexcept {
    return velmo::hashFields(shortcut.id, shortcut.title, shortcut.group, shortcut.bindings, shortcut.isRange);
}
