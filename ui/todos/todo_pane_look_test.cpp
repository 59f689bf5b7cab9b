/*
 * Checks the pane's look values against exact expected structs and strings, with no window or
 * toolkit. Key caps are read through a lookup that binds nothing, so the expected texts show the
 * fallback keys. Menus are flattened to lists of strings, which lets one comparison cover order,
 * wording and dividers together. The to-do menu from the row look is checked here as well, through
 * the same helper.
 */
#include "ui/todos/todo_pane_look.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"
#include "ui/todos/todo_row_look.hpp"

namespace velmo {
namespace {

std::optional<KeyStroke> noPaneStroke(const ShortcutAction&) { return std::nullopt; }

template <typename Entry>
std::vector<std::string> paneMenuTitles(const std::vector<Entry>& entries) {
    std::vector<std::string> titles;
    // A leading "| " marks an entry that stands after a divider, so a lost or misplaced divider
    // fails the same comparison as a wrong title.
    for (const Entry& entry : entries) titles.push_back((entry.followsDivider ? "| " : "") + entry.title);
    return titles;
}

TEST(PaneChipLook, FollowsTheControlState) {
    using Fill = ControlState::Fill;
    // Members left out of an initializer keep their defaults. The rows cover three rules: a press
    // counts without a hover, a disabled control ignores both, and a quiet chip changes its fill
    // but not its text colour.
    const struct {
        const char* name;
        ControlState state;
        bool isQuiet;
        PaneChipLook look;
    } cases[] = {
        {"at rest", {}, false, {ColorToken::textSecondary, Fill::none}},
        {"hovered", {.isHovered = true}, false, {ColorToken::textPrimary, Fill::quiet}},
        {"pressed", {.isHovered = true, .isPressed = true}, false, {ColorToken::textPrimary, Fill::strong}},
        {"pressed after the pointer left", {.isPressed = true}, false, {ColorToken::textPrimary, Fill::strong}},
        {"disabled and hovered", {.isHovered = true, .isEnabled = false}, false, {ColorToken::textSecondary, Fill::none}},
        {"disabled and pressed", {.isHovered = true, .isPressed = true, .isEnabled = false}, false,
         {ColorToken::textSecondary, Fill::none}},
        {"quiet at rest", {}, true, {ColorToken::textTertiary, Fill::none}},
        {"quiet hovered", {.isHovered = true}, true, {ColorToken::textTertiary, Fill::quiet}},
        {"quiet pressed", {.isHovered = true, .isPressed = true}, true, {ColorToken::textTertiary, Fill::strong}},
        {"quiet disabled and hovered", {.isHovered = true, .isEnabled = false}, true,
         {ColorToken::textTertiary, Fill::none}},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, since the loop reports the same source line
        // for every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaneChipLook::of(c.state, c.isQuiet), c.look);
    }
}

TEST(TodoPaneMailLook, ShowsTheMailAndSpeaksItAsStored) {
    const TodoKeys keys = TodoKeys::read(&noPaneStroke);
    // The "no sender" row also has an empty first line, so it checks that this becomes nullopt and
    // not an empty string. In the last row the shown subject is replaced, while the spoken label
    // ends in ", " with nothing after it.
    const struct {
        const char* name;
        TodoPaneMail mail;
        TodoPaneMailLook look;
    } cases[] = {
        {"all three lines",
         {"Ann", "Invoice", "Please pay by Friday"},
         {"Ann", "Invoice", "Please pay by Friday", "Shift+Enter", "Mail from Ann, Invoice"}},
        {"no sender", {std::nullopt, "Invoice", ""}, {"Mail", "Invoice", std::nullopt, "Shift+Enter", "Mail from unknown, Invoice"}},
        {"an empty subject", {"Ann", "", "Hi"}, {"Ann", "(no subject)", "Hi", "Shift+Enter", "Mail from Ann, "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoPaneMailLook::of(c.mail, keys), c.look);
    }
}

TEST(StepMenuEntry, NamesWhatTheClickWillDo) {
    TodoKeys keys = TodoKeys::read(&noPaneStroke);
    Todo step = fixtureStep("t", "s1", 1);
    EXPECT_EQ(paneMenuTitles(StepMenuEntry::of(step, keys)),
              (std::vector<std::string>{"Done  Space", "Move up  Shift+\u2191", "Move down  Shift+\u2193",
                                        "| Delete step  Delete"}));
    // Only the presence of a completion time matters to the menu, so any timestamp will do.
    step.completedAt = Timestamp{5};
    EXPECT_EQ(StepMenuEntry::of(step, keys).front().title, "Open again  Space");
    EXPECT_EQ(StepMenuEntry::of(step, keys).front().action, StepMenuEntry::Action::toggleDone);
    // Bound keys replace the fallbacks; the done entry's key is fixed.
    keys.stepUp = "Alt+K";
    EXPECT_EQ(StepMenuEntry::of(step, keys)[1].title, "Move up  Alt+K");
    EXPECT_EQ(StepMenuEntry::of(step, keys)[0].title, "Open again  Space");
}

TEST(StepMenuEntry, TheToDoMenuShowsEveryFallbackWithAnEmptyShortcutTable) {
    const TodoKeys keys = TodoKeys::read(&noPaneStroke);
    // "Open mail" needs both a thread id on the to-do and the true passed as hasMail below.
    TodoEntry entry{.todo = fixtureLinked("ann@example.com", "t", "Pay", "m1")};
    EXPECT_EQ(paneMenuTitles(TodoMenuEntry::of(entry, true, keys)),
              (std::vector<std::string>{"Done  D", "When\u2026  W", "Add a step  Shift+T", "Open mail  Shift+Enter",
                                        "| Delete to-do  Delete"}));
    entry.todo.completedAt = Timestamp{5};
    // A to-do toggles with "D", a step with "Space", though both menus use the same wording.
    EXPECT_EQ(TodoMenuEntry::of(entry, true, keys).front().title, "Open again  D");
}

TEST(StepDragPreviewLook, AnUntitledStepIsDraggedAsStep) {
    EXPECT_EQ(StepDragPreviewLook::text(""), "Step");
    EXPECT_EQ(StepDragPreviewLook::text("Call Bob"), "Call Bob");
}

}  // namespace
}  // namespace velmo
