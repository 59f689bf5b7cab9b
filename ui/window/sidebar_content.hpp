#pragma once
// What the sidebar shows, worked out from the inbox model's state without a toolkit: every row's
// texts, counts, selection, focus ring, spoken label and hover hint. The view draws this and calls
// the model; it keeps no state of its own besides the rows' pressed flags.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/color_token.hpp"
#include "ui/design/hint_label.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/design/symbol.hpp"
#include "ui/todos/todo_place.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class InboxModel;

// The key texts the sidebar shows, looked up in the shortcut table once per process.
struct SidebarKeyLabels {
    std::string accountSwitch;  // "G" when the table binds none
    std::string today;          // "Ctrl+T" when the table binds none
    std::string toggleSidebar;  // "F9" when the table binds none
    std::optional<std::string> settings;

    [[nodiscard]] static const SidebarKeyLabels& shared();

    bool operator==(const SidebarKeyLabels&) const = default;
};

// The account switch above the places: shown only while the sidebar lists two or more accounts.
struct SidebarHeader {
    std::string title;  // the chosen account's short name, else its address; "All accounts"
    bool isAccountChosen = false;
    bool isSelected = false;  // the account tray is open
    bool isIconFilled = false;
    std::string key;
    std::string accessibilityLabel;
    std::string accessibilityHint;
    HoverHintContent hint;
    bool isHintEnabled = false;
    std::string tooltip;  // empty: none

    bool operator==(const SidebarHeader&) const = default;
};

// The inbox, one of the stacks, or later.
struct SidebarDestinationRow {
    Destination destination;
    std::string title;
    std::optional<Icon> icon{};        // the inbox and later lead with an icon
    std::optional<StackKind> stack{};  // a stack leads with its key and shows its dot
    std::optional<std::string> key{};
    std::int64_t count = 0;
    std::optional<std::string> countText{};  // written in the model's locale; none below 1
    bool isSelected = false;
    bool showsFocusRing = false;
    std::string accessibilityLabel;
    HoverHintContent hint;
    bool isHintEnabled = false;

    bool operator==(const SidebarDestinationRow&) const = default;
};

// "Today" or "To-dos", while the inbox model has a to-do list.
struct SidebarTodoRow {
    TodoPlace place = TodoPlace::today;
    std::string title;
    Icon icon = Icon::today;
    std::int64_t count = 0;
    std::optional<std::string> countText{};  // written in the model's locale; none below 1
    std::optional<std::string> key{};        // Today's
    bool isSelected = false;
    // The compact form's dot on Today while something is due.
    bool showsDot = false;
    std::string accessibilityLabel;
    HoverHintContent hint;
    bool isHintEnabled = false;
    std::string tooltip;  // empty: none
    // The key of the row's drop target: "todo:today", "todo:todos".
    std::string dropTarget;

    bool operator==(const SidebarTodoRow&) const = default;
};

// A symbol button of the foot bar.
struct SidebarFootButton {
    std::string title;  // also its spoken label and its hover hint's title
    Symbol symbol = Icon::settings;
    std::optional<std::string> key{};
    // The key in the form assistive technologies read as a control's shortcut ("Control+comma"),
    // not its description: the button is "Settings", with Ctrl+, as its key.
    std::string keyShortcuts;

    bool operator==(const SidebarFootButton&) const = default;
};

// What the sidebar is drawn for besides the model.
struct SidebarForm {
    bool isCompact = false;
    bool hasSettings = false;  // the window can open the settings screen
    bool hasToggle = false;    // the window is wide enough to collapse or expand the sidebar

    bool operator==(const SidebarForm&) const = default;
};

struct SidebarContent {
    // The fixed spoken name of the scrolling list of places.
    static constexpr std::string_view listLabel = "Spaces and stacks";

    std::optional<SidebarHeader> header{};
    // The to-do rows' block, while the inbox model has a to-do list.
    bool showsTodos = false;
    // Today, then To-dos; none without a to-do list.
    std::vector<SidebarTodoRow> todoRows;
    // The spaces' block, while the sidebar lists a space or spaces can be edited.
    bool showsSpaces = false;
    std::vector<SidebarDestinationRow> destinations;
    std::optional<SidebarFootButton> settings{};
    std::optional<SidebarFootButton> toggle{};

    bool operator==(const SidebarContent&) const = default;
};

[[nodiscard]] SidebarContent sidebarContent(const InboxModel& model, const SidebarForm& form);

// A click on a destination row: the keyboard moves to the sidebar, then the list shows the
// destination. The caller runs it without animation.
void chooseDestination(InboxModel& model, const Destination& destination);

// The tint of the sidebar's space with that id; none without an id or for a space it does not list.
[[nodiscard]] SpaceTint tint(const std::optional<std::string>& spaceID, const InboxModel& model);

// The colour of a stack's dot.
[[nodiscard]] ColorToken stackColor(StackKind stack) noexcept;

}  // namespace velmo
