/*
 * Turns presentation values and pointer, selection and focus flags into finished looks for to-do
 * rows, the done fold, the to-do menu and a one-line to-do. Every function fills a new value and
 * returns it, so a changed input means calling it again. Rows and the fold take their ground and
 * focus ring by the same rule.
 */
#include "ui/todos/todo_row_look.hpp"

#include "ui/wording/count_phrase.hpp"

namespace velmo {

TodoRowLook TodoRowLook::of(const TodoRowPresentation& presentation, bool isFailed, bool isSelected, bool isHovered,
                            bool showsFocusRing, const TodoKeys& keys) {
    TodoRowLook look;
    look.height = presentation.source ? kHeightWithSource : kHeightWithoutSource;
    look.ground = rowGround(isSelected, isHovered);
    // The ring needs selection as well as the caller's flag, so at most the selected rows can show
    // it.
    look.showsFocusRing = isSelected && showsFocusRing;

    look.isCheckFilled = presentation.isDone;
    look.checkTooltip = (presentation.isDone ? "Open again  " : "Done  ") + keys.toggleDone;
    look.checkLabel = presentation.isDone ? "Open again" : "Mark done";
    // Copies the label set just above, so it must stay after that line.
    look.toggleActionName = look.checkLabel;

    look.showsUnreadDot = presentation.isUnread;
    look.title = presentation.title;
    look.titleStyle = presentation.isUnread ? TextStyle::rowSubjectUnread : TextStyle::rowSubject;
    look.titleColor = presentation.isDone ? ColorToken::textTertiary : ColorToken::textPrimary;
    look.chips = presentation.spaces;
    // Two further spaces give "+2"; zero leaves the member at its default.
    if (presentation.moreSpaces >= 1) look.moreSpaces = "+" + std::to_string(presentation.moreSpaces);
    look.steps = presentation.steps;
    // A failed save is what the user must see first, whatever the due text.
    if (isFailed) {
        look.status = Status{std::string(kNotSaved), ColorToken::danger, false};
    } else if (presentation.when) {
        // Overdue text gets the secondary colour instead of the tertiary one; danger is kept for a
        // failed save. With neither a failure nor a due text, status is left untouched.
        look.status = Status{*presentation.when,
                             presentation.isOverdue ? ColorToken::textSecondary : ColorToken::textTertiary, true};
    }
    look.source = presentation.source;
    look.sourceColor = presentation.sourceIsMissing ? ColorToken::textTertiary : ColorToken::textSecondary;
    look.accessibilityLabel = presentation.accessibilityLabel();
    return look;
}

TodoFoldLook TodoFoldLook::of(std::int64_t count, bool isOpen, bool isSelected, bool isHovered, bool showsFocusRing,
                              const Locale& locale) {
    TodoFoldLook look;
    look.chevron = isOpen ? MorphGlyph::chevronDown : MorphGlyph::chevronRight;
    look.text = wholeNumber(count, locale) + " done";
    look.ground = rowGround(isSelected, isHovered);
    look.showsFocusRing = isSelected && showsFocusRing;
    // The spoken label leaves out the open state, which the value below carries.
    look.accessibilityLabel = look.text;
    look.accessibilityValue = isOpen ? "Shown" : "Folded";
    return look;
}

// The order of the pushes is the order of the menu, which has five entries with mail and four
// without.
std::vector<TodoMenuEntry> TodoMenuEntry::of(const TodoEntry& entry, bool hasMail, const TodoKeys& keys) {
    const bool isDone = entry.todo.completedAt.has_value();
    std::vector<TodoMenuEntry> entries;
    entries.push_back({(isDone ? "Open again  " : "Done  ") + keys.toggleDone, Action::toggleDone});
    entries.push_back({"When\u2026  " + keys.when, Action::when});
    entries.push_back({"Add a step  " + keys.addStep, Action::addStep});
    // A link alone is not enough: the caller must also report that the mail is there.
    if (entry.todo.threadID && hasMail) entries.push_back({"Open mail  " + keys.expandThread, Action::openMail});
    entries.push_back({"Delete to-do  Delete", Action::remove, true});
    return entries;
}

TodoLineLook TodoLineLook::of(const std::string& title, const std::optional<std::string>& when, const TodoKeys& keys) {
    TodoLineLook look;
    look.text = title;
    look.accessibilityLabel = "To-do, " + title;
    if (when) {
        // The same due text is appended twice, after the visual separator here and after a comma
        // in the spoken label. Without one, both end at the title.
        look.text += std::string(kSeparator) + *when;
        look.accessibilityLabel += ", " + *when;
    }
    look.accessibilityHint = "Change when, key W";
    look.doneKey = keys.toggleDone;
    look.whenKey = keys.when;
    return look;
}

}  // namespace velmo
