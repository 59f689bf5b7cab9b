/*
 * Turns the state of a thread and the actions possible now into three ordered groups of toolbar
 * buttons. The constructor does all the deciding: label, key hint, symbol, active and enabled
 * state are fixed there, so a change in the thread needs a new toolbar. `items` and `item` only
 * walk the finished groups, in the same order, and hand out copies. The hashes at the end take in
 * the same fields as the defaulted equality.
 */
#include "ui/reading/thread_toolbar.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/thread_command.hpp"
#include "ui/todos/todo_keys.hpp"

namespace velmo {
namespace {

using Action = ThreadPaneAction;

// Fills the item by position, so the arguments must keep the order of its members. The two flags
// are both bool, and swapping them would still compile.
ThreadToolbarItem makeItem(Action action, std::string label, std::string key, Symbol symbol, bool isActive,
                           bool isEnabled) {
    return {action, std::move(label), std::move(key), symbol, isActive, isEnabled};
}

}  // namespace

// The view refers to a static constant, so it stays valid after the item is gone.
std::optional<std::string_view> ThreadToolbarItem::note() const noexcept {
    if (isEnabled) return std::nullopt;
    return unavailableNote;
}

std::string ThreadToolbarItem::accessibilityLabel() const {
    // Drawn beside the thread, "Next" needs no noun; heard alone it meets the tour's "Next".
    const bool moves = action == ThreadPaneAction::next || action == ThreadPaneAction::previous;
    const std::string spoken = moves ? label + " thread" : label;
    if (isEnabled) return spoken;
    // Lower-cased because it continues the phrase: "Next" becomes "Next thread, not available
    // yet".
    return spoken + ", " + lowercased(unavailableNote);
}

ThreadToolbar::ThreadToolbar(const ThreadSummary& thread, const std::set<ThreadPaneAction>& available,
                             bool canGoPrevious, bool canGoNext, bool isExpanded, bool hasTodo,
                             StrokeLookup strokeFor) {
    const auto can = [&](Action action) { return available.contains(action); };
    // Every hint is the key that runs the command, from the one table of shortcuts.
    const auto key = [strokeFor](Action action) { return ThreadCommand::keyHint(action, strokeFor); };
    // Only the presence of a date counts; it is not compared with the current time, so a date in
    // the past still reads as snoozed.
    const bool snoozed = thread.snoozedUntil.has_value();

    // The order of these calls is the order of the buttons, both in the group and in `items`.
    triage.push_back(makeItem(Action::archive, "Archive", key(Action::archive), Symbol{Icon::archive}, false,
                              can(Action::archive)));
    triage.push_back(makeItem(Action::trash, "Trash", key(Action::trash),
                              Symbol{Icon::trash}, false, can(Action::trash)));
    // Label and symbol name what pressing does, not the present state: an unread thread offers
    // "Mark read". The button therefore never shows as active.
    triage.push_back(makeItem(Action::toggleRead, thread.isUnread ? "Mark read" : "Mark unread", key(Action::toggleRead),
                              Symbol{thread.isUnread ? Icon::mailRead : Icon::mail}, false,
                              can(Action::toggleRead)));
    // Unlike the read button, this one names the state itself and lights up with it.
    triage.push_back(makeItem(Action::snooze, snoozed ? "Snoozed" : "Snooze", key(Action::snooze),
                              Symbol{Icon::snooze}, snoozed, can(Action::snooze)));
    if (can(Action::todo)) {
        // The to-do cap is the one every to-do view shows; the shipped table's is worked out once.
        const std::string todoKey =
            strokeFor == &Shortcuts::stroke ? TodoKeys::shared().addTodo : TodoKeys::read(strokeFor).addTodo;
        triage.push_back(makeItem(Action::todo, "To-do", todoKey,
                                  Symbol{Icon::todo}, hasTodo, true));
    }
    // Active once the thread is in at least one space; the label stays the same.
    triage.push_back(makeItem(Action::addToSpace, "Add to space", key(Action::addToSpace), Symbol{Icon::label},
                              !thread.spaceIDs.empty(), can(Action::addToSpace)));

    respond.push_back(
        makeItem(Action::reply, "Reply", key(Action::reply), Symbol{Icon::reply}, false, can(Action::reply)));
    respond.push_back(makeItem(Action::replyAll, "Reply all", key(Action::replyAll),
                               Symbol{Glyph::replyAll}, false, can(Action::replyAll)));
    respond.push_back(makeItem(Action::forward, "Forward", key(Action::forward), Symbol{Icon::forward}, false,
                               can(Action::forward)));

    navigation.push_back(
        makeItem(Action::previous, "Previous", key(Action::previous), Symbol{Glyph::up}, false, canGoPrevious));
    navigation.push_back(makeItem(Action::next, "Next", key(Action::next), Symbol{Glyph::down}, false, canGoNext));
    // Like the read button, it shows the change it would make: an expanded pane offers "Collapse".
    navigation.push_back(makeItem(Action::expand, isExpanded ? "Collapse" : "Expand",
                                  key(Action::expand),
                                  Symbol{isExpanded ? Icon::collapse : Icon::expand}, false, true));
}

std::vector<ThreadToolbarItem> ThreadToolbar::items() const {
    std::vector<ThreadToolbarItem> all;
    all.reserve(triage.size() + respond.size() + navigation.size());
    for (const auto* group : {&triage, &respond, &navigation}) all.insert(all.end(), group->begin(), group->end());
    return all;
}

// Returns a copy, so the result outlives the toolbar, but changing it does not change the button.
std::optional<ThreadToolbarItem> ThreadToolbar::item(ThreadPaneAction action) const {
    for (const auto* group : {&triage, &respond, &navigation}) {
        const auto found = std::find_if(group->begin(), group->end(),
                                        [&](const ThreadToolbarItem& item) { return item.action == action; });
        if (found != group->end()) return *found;
    }
    return std::nullopt;
}

}  // namespace velmo

// Equal items must hash alike, so a field taken out of equality has to leave this list too.
std::size_t std::hash<velmo::ThreadToolbarItem>::operator()(const velmo::ThreadToolbarItem& item) const noexcept {
    return velmo::hashFields(item.action, item.label, item.key, item.symbol, item.isActive, item.isEnabled);
}

std::size_t std::hash<velmo::ThreadToolbar>::operator()(const velmo::ThreadToolbar& toolbar) const noexcept {
    return velmo::hashFields(toolbar.triage, toolbar.respond, toolbar.navigation);
}
