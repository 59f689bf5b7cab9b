#pragma once
// What the to-do pane's linked-mail block, its header chips and a step's menu show, worked out
// without a toolkit from the list model's values, the control state and the key caps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/todos/todo.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_pane_mail.hpp"

namespace velmo {

// The text colour and fill of a pane chip in one control state.
struct PaneChipLook {
    static constexpr double kHeight = 24;
    static constexpr double kPadding = 8;
    static constexpr double kSpacing = 4;
    static constexpr double kRadius = 8;

    ColorToken textColor = ColorToken::textSecondary;
    ControlState::Fill fill = ControlState::Fill::none;

    // Active (enabled, and hovered or pressed): primary text on the quiet fill, the strong one
    // while pressed. A quiet chip keeps the tertiary text in every state.
    [[nodiscard]] static PaneChipLook of(const ControlState& state, bool isQuiet) noexcept;

    bool operator==(const PaneChipLook&) const = default;
};

// The linked-mail block at the foot of the pane.
struct TodoPaneMailLook {
    static constexpr double kRadius = 20;
    static constexpr double kPadding = 16;
    static constexpr double kSpacing = 4;
    static constexpr double kHeaderSpacing = 8;
    static constexpr std::string_view kHint = "Opens the mail, key Shift Enter";

    std::string sender;                    // "Mail" without one
    std::string subject;                   // "(no subject)" for an empty one
    std::optional<std::string> firstLine;  // none when empty
    std::string key;                       // the open-mail key cap
    // "Mail from " the sender or "unknown", ", " and the subject as stored.
    std::string accessibilityLabel;

    [[nodiscard]] static TodoPaneMailLook of(const TodoPaneMail& mail, const TodoKeys& keys);

    bool operator==(const TodoPaneMailLook&) const = default;
};

// One entry of a step row's menu, in its order.
struct StepMenuEntry {
    enum class Action { toggleDone, moveUp, moveDown, remove };
    // The done entry names the key that toggles a step in the pane, which no shortcut line binds.
    static constexpr std::string_view kDoneKey = "Space";

    std::string title;
    Action action = Action::toggleDone;
    // A divider stands before the entry.
    bool followsDivider = false;

    // "Done" or "Open again", "Move up", "Move down", then after a divider "Delete step"; each
    // with its key cap. No entry is ever disabled: the model decides what a request changes.
    [[nodiscard]] static std::vector<StepMenuEntry> of(const Todo& step, const TodoKeys& keys);

    bool operator==(const StepMenuEntry&) const = default;
};

// The card that follows the pointer while a step is dragged.
struct StepDragPreviewLook {
    static constexpr double kHeight = 32;
    static constexpr double kPadding = 12;
    static constexpr double kRadius = 12;

    // The title, "Step" for an empty one.
    [[nodiscard]] static std::string text(const std::string& title);
};

}  // namespace velmo
