/*
 * Turns the inbox model's present state into plain values for the sidebar to draw.
 * sidebarContent() calls one helper for each kind of row, and each helper reads the model afresh,
 * so a change in the model shows only after another call. The key labels are the one thing kept
 * between calls. chooseDestination() is the only function here that changes the model.
 */
#include "ui/window/sidebar_content.hpp"

#include <array>
#include <utility>
#include <variant>

#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/window/sidebar_drop.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

std::string strokeLabel(const ShortcutAction& action, std::string fallback) {
    const auto stroke = Shortcuts::stroke(action);
    return stroke ? stroke->hint() : std::move(fallback);
}

// False without a tray and for a tray of another kind, such as snooze.
bool isAccountsTray(const std::optional<InboxTray>& tray) {
    return tray && std::holds_alternative<InboxTray::Accounts>(tray->value);
}

// The fixed part of a destination row. In the table below each plan has either an icon or a stack,
// and the title views a string literal, so it stays valid.
struct DestinationPlan {
    Destination destination;
    std::string_view title;
    std::optional<Icon> icon;
    std::optional<StackKind> stack;
};

// The stack decides first, and a stack missing from the snapshot counts 0. Whatever is neither a
// stack nor Later gets the inbox's count, so a new kind of destination needs its own case here.
std::int64_t destinationCount(const SidebarSnapshot& sidebar, const DestinationPlan& plan) {
    if (plan.stack) {
        const auto found = sidebar.stackCounts.find(*plan.stack);
        return found == sidebar.stackCounts.end() ? 0 : found->second;
    }
    if (std::holds_alternative<Destination::Later>(plan.destination.value)) return sidebar.laterCount;
    return sidebar.inboxCount();
}

SidebarDestinationRow destinationRow(const InboxModel& model, const SidebarForm& form, const DestinationPlan& plan,
                                     std::size_t position) {
    SidebarDestinationRow row;
    row.destination = plan.destination;
    row.title = std::string(plan.title);
    row.icon = plan.icon;
    row.stack = plan.stack;
    // A stack's key is its place among the stacks, the digit that shows it.
    if (plan.stack) row.key = std::to_string(position);
    row.count = destinationCount(model.sidebar.get(), plan);
    if (row.count >= 1) row.countText = wholeNumber(row.count, model.locale);
    // While a to-do place shows, the list's destination is only remembered, not shown.
    row.isSelected = model.query->destination == plan.destination && !model.showsTodos();
    // The ring needs all three: the row is selected, rings are switched on and the keyboard is in
    // the sidebar.
    row.showsFocusRing = row.isSelected && model.showsFocusRing.get() &&
                         model.keyboardRegion.get() == InboxModel::KeyboardRegion::sidebar;
    row.accessibilityLabel = row.title;
    // Low priority with one thread is spoken as "Low priority, 1 thread"; with none, the title
    // stands alone.
    if (row.count >= 1) row.accessibilityLabel += ", " + model.countPhrase(row.count, "thread");
    // Copies the count text and the key, so both have to be set by now.
    row.hint = {row.title, row.countText, row.key, HorizontalEdge::trailing};
    row.isHintEnabled = form.isCompact;
    return row;
}

// The to-do place's identifier in drop keys and its row's counts: Today's due to-dos, every open
// one for To-dos.
std::string_view placeIdentifier(TodoPlace place) { return place == TodoPlace::today ? "today" : "todos"; }

SidebarTodoRow todoRow(const InboxModel& model, const TodoListModel& list, const SidebarForm& form, TodoPlace place) {
    SidebarTodoRow row;
    row.place = place;
    row.title = std::string(title(place));
    row.icon = place == TodoPlace::today ? Icon::today : Icon::todo;
    // Today's count comes from the list, which decides what is due; To-dos takes the size of the
    // open set, cast from unsigned to the row's signed count.
    row.count = place == TodoPlace::today ? list.todayCount() : static_cast<std::int64_t>(list.book->open.size());
    if (row.count >= 1) row.countText = wholeNumber(row.count, model.locale);
    if (place == TodoPlace::today) row.key = SidebarKeyLabels::shared().today;
    row.isSelected = list.place.get() == place;
    row.showsDot = form.isCompact && place == TodoPlace::today && row.count >= 1;
    row.accessibilityLabel = row.title;
    if (row.count >= 1) row.accessibilityLabel += ", " + model.countPhrase(row.count, "to-do");
    row.hint = {row.title, row.countText, row.key, HorizontalEdge::trailing};
    row.isHintEnabled = form.isCompact;
    // The full form gets the tooltip and the compact form the hover hint, so a row does not offer
    // both.
    if (!form.isCompact) row.tooltip = row.title;
    row.dropTarget = SidebarDrop::todoTarget(placeIdentifier(place));
    return row;
}

SidebarHeader header(const InboxModel& model, const SidebarForm& form) {
    const SidebarKeyLabels& keys = SidebarKeyLabels::shared();
    const bool trayOpen = isAccountsTray(model.trays.tray.get());
    SidebarHeader made;
    made.title = model.currentAccountTitle();
    made.isAccountChosen = model.currentAccount().has_value();
    made.isSelected = trayOpen;
    // Filled and selected differ: with an account chosen and the tray closed, the icon is filled
    // but the header is not selected.
    made.isIconFilled = made.isAccountChosen || trayOpen;
    made.key = keys.accountSwitch;
    made.accessibilityLabel = made.isAccountChosen ? "Showing " + made.title : "Showing all accounts";
    made.accessibilityHint = "Switch account";
    made.hint = {made.title, std::nullopt, made.key, HorizontalEdge::trailing};
    // The open tray already says what the hint would.
    made.isHintEnabled = form.isCompact && !trayOpen;
    if (!form.isCompact) made.tooltip = made.title;
    return made;
}

}  // namespace

// The labels are built on the first call, so the shortcut table has to be ready by then, and later
// changes to it do not show. The returned reference stays valid for the rest of the process.
const SidebarKeyLabels& SidebarKeyLabels::shared() {
    static const SidebarKeyLabels labels = [] {
        SidebarKeyLabels made;
        made.accountSwitch = strokeLabel(ShortcutAction::chooseAccount, "G");
        made.today = strokeLabel(ShortcutAction::showToday, "Ctrl+T");
        made.toggleSidebar = strokeLabel(ShortcutAction::toggleSidebar, "F9");
        // No fallback here: without a binding the label stays empty and the Settings button shows
        // no key.
        if (const auto stroke = Shortcuts::stroke(ShortcutAction::settings)) made.settings = stroke->hint();
        return made;
    }();
    return labels;
}

SidebarContent sidebarContent(const InboxModel& model, const SidebarForm& form) {
    SidebarContent content;
    if (model.hasSeveralAccounts()) content.header = header(model, form);
    content.showsTodos = model.todos.get() != nullptr;
    if (const auto& list = model.todos.get()) {
        for (const TodoPlace place : {TodoPlace::today, TodoPlace::todos}) {
            content.todoRows.push_back(todoRow(model, *list, form, place));
        }
    }
    // With editing possible the block shows even when no space exists yet.
    content.showsSpaces = !model.sidebar->spaces.empty() || model.triageModel.canEditSpaces();

    // The order is both the order on screen and the source of the stacks' digits: Inbox takes
    // index 0, so Must see gets "1", FYI "2" and Low priority "3". A place put in before a stack
    // would shift its digit.
    const std::array<DestinationPlan, 5> plans{{
        {Destination::inbox(), "Inbox", Icon::inbox, std::nullopt},
        {Destination::stack(StackKind::mustSee), "Must see", std::nullopt, StackKind::mustSee},
        {Destination::stack(StackKind::fyi), "FYI", std::nullopt, StackKind::fyi},
        {Destination::stack(StackKind::low), "Low priority", std::nullopt, StackKind::low},
        {Destination::later(), "Later", Icon::snooze, std::nullopt},
    }};
    for (std::size_t index = 0; index < plans.size(); ++index) {
        content.destinations.push_back(destinationRow(model, form, plans[index], index));
    }

    const SidebarKeyLabels& keys = SidebarKeyLabels::shared();
    if (form.hasSettings) content.settings = SidebarFootButton{"Settings", Icon::settings, keys.settings, "Control+comma"};
    if (form.hasToggle) {
        content.toggle = SidebarFootButton{form.isCompact ? "Expand sidebar" : "Collapse sidebar", Glyph::sidebar,
                                           keys.toggleSidebar, "F9"};
    }
    return content;
}

// The keyboard region is set first, so whatever reacts to the new destination already finds the
// keyboard in the sidebar.
void chooseDestination(InboxModel& model, const Destination& destination) {
    model.keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    model.showDestination(destination);
}

// A listed space without a tint gives the same answer as an unknown id, so the result cannot tell
// whether the space exists.
SpaceTint tint(const std::optional<std::string>& spaceID, const InboxModel& model) {
    if (!spaceID) return SpaceTint::none;
    for (const SpaceSummary& space : model.sidebar->spaces) {
        if (space.id == *spaceID) return space.tint;
    }
    return SpaceTint::none;
}

// The switch has no default, which lets the compiler warn about a stack kind without a colour; the
// last return serves values outside the enumeration.
ColorToken stackColor(StackKind stack) noexcept {
    switch (stack) {
        case StackKind::mustSee: return ColorToken::stackMustSee;
        case StackKind::fyi: return ColorToken::stackFYI;
        case StackKind::low: return ColorToken::stackLow;
    }
    return ColorToken::stackMustSee;
}

}  // namespace velmo
