#pragma once
// What the to-do list's rows, its fold row, a row's menu and the open thread's to-do line draw,
// worked out without a toolkit from the list model's presentation, the selection and the key caps.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/todos/todo_book.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/morph_icon.hpp"
#include "ui/design/row_ground.hpp"
#include "ui/design/text_style.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_row_presentation.hpp"

namespace velmo {

class Locale;

// One to-do row.
struct TodoRowLook {
    static constexpr double kHeightWithSource = 56;
    static constexpr double kHeightWithoutSource = 36;
    static constexpr double kRadius = 12;
    static constexpr std::string_view kNotSaved = "Not saved";

    // The text after the steps: "Not saved" for a failed save, else the due text.
    struct Status {
        std::string text;
        ColorToken color = ColorToken::textTertiary;
        bool monospacedDigits = true;
        bool operator==(const Status&) const = default;
    };

    double height = kHeightWithoutSource;
    RowGround ground = RowGround::none;
    bool showsFocusRing = false;

    bool isCheckFilled = false;
    std::string checkTooltip;  // "Done  D", "Open again  D"
    std::string checkLabel;    // "Mark done", "Open again"

    bool showsUnreadDot = false;
    std::string title;
    TextStyle titleStyle = TextStyle::rowSubject;
    ColorToken titleColor = ColorToken::textPrimary;
    std::vector<std::string> chips;
    std::optional<std::string> moreSpaces;  // "+2"; none below 1
    std::optional<std::string> steps;
    std::optional<Status> status;
    std::optional<std::string> source;
    ColorToken sourceColor = ColorToken::textSecondary;

    std::string accessibilityLabel;
    // The spoken name of the row's state action: "Mark done" or "Open again".
    std::string toggleActionName;

    // `isFailed`: the model lists the to-do's last save as failed.
    [[nodiscard]] static TodoRowLook of(const TodoRowPresentation& presentation, bool isFailed, bool isSelected,
                                        bool isHovered, bool showsFocusRing, const TodoKeys& keys);

    bool operator==(const TodoRowLook&) const = default;
};

// The fold row of the done to-dos.
struct TodoFoldLook {
    static constexpr double kHeight = 36;
    static constexpr double kChevronSize = 10;

    MorphGlyph chevron = MorphGlyph::chevronRight;
    std::string text;  // "3 done"
    RowGround ground = RowGround::none;
    bool showsFocusRing = false;
    std::string accessibilityLabel;  // "3 done"
    std::string accessibilityValue;  // "Shown", "Folded"

    [[nodiscard]] static TodoFoldLook of(std::int64_t count, bool isOpen, bool isSelected, bool isHovered,
                                         bool showsFocusRing, const Locale& locale);

    bool operator==(const TodoFoldLook&) const = default;
};

// One entry of a to-do row's context menu, in its order.
struct TodoMenuEntry {
    enum class Action { toggleDone, when, addStep, openMail, remove };

    std::string title;
    Action action = Action::toggleDone;
    // A divider stands before the entry.
    bool followsDivider = false;

    // "Done" or "Open again", "When…", "Add a step", "Open mail" only when `hasMail` (a linked
    // thread the list can open), then after a divider "Delete to-do"; each with its key cap.
    [[nodiscard]] static std::vector<TodoMenuEntry> of(const TodoEntry& entry, bool hasMail, const TodoKeys& keys);

    bool operator==(const TodoMenuEntry&) const = default;
};

// The open thread's to-do line.
struct TodoLineLook {
    static constexpr std::string_view kSeparator = "  \u00B7  ";

    std::string text;  // the title, and "  ·  " and the due text when there is one
    std::string accessibilityLabel;  // "To-do, Call Bob, Today 2:00 PM"
    std::string accessibilityHint;   // "Change when, key W"
    std::string doneKey;
    std::string whenKey;

    [[nodiscard]] static TodoLineLook of(const std::string& title, const std::optional<std::string>& when,
                                         const TodoKeys& keys);

    bool operator==(const TodoLineLook&) const = default;
};

}  // namespace velmo
