/*
 * Pins what is drawn for a to-do row, the fold row, the row menu and the open thread's line, by
 * feeding small values to each `of` function and comparing the returned fields. No toolkit or
 * model is started: selection, hover and a failed save are plain flags passed by the tests. Row
 * and fold share one table for ground and focus ring, because both must answer the same flags
 * alike. One helper fixes the key caps, so expected texts such as "Done  D" stay the same wherever
 * the tests run.
 */
#include "ui/todos/todo_row_look.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

TodoKeys linuxKeys() {
    TodoKeys keys;
    keys.toggleDone = "D";
    keys.when = "W";
    keys.addStep = "Shift+T";
    keys.expandThread = "Shift+Enter";
    return keys;
}

TEST(TodoRowLook, DrawsThePresentationsPartsAndStatus) {
    // Each case starts from the same titled presentation and changes only what its name tells, so
    // a differing look can be traced to that one change.
    const auto with = [](auto change) {
        TodoRowPresentation presentation{.title = "Call Bob"};
        change(presentation);
        return presentation;
    };
    // The height follows the source alone: 56 with one, 36 without, whatever the due text or the
    // failed save. The status has one slot, so in the case with "Fri" and a failed save "Not
    // saved" takes the place of the due text, in the danger colour and without monospaced digits.
    const struct {
        const char* name;
        TodoRowPresentation presentation;
        bool isFailed;
        double height;
        std::optional<TodoRowLook::Status> status;
        ColorToken sourceColor;
    } cases[] = {
        {"no source, no due text", with([](auto&) {}), false, 36, std::nullopt, ColorToken::textSecondary},
        {"a source", with([](auto& p) { p.source = "Ann \u00b7 Invoice"; }), false, 56, std::nullopt,
         ColorToken::textSecondary},
        {"a missing mail's source",
         with([](auto& p) {
             p.source = std::string(TodoRowPresentation::kMailNoLongerHere);
             // The flag goes with the text: the spoken label puts "from " before the source unless
             // this is set.
             p.sourceIsMissing = true;
         }),
         false, 56, std::nullopt, ColorToken::textTertiary},
        {"a future due text", with([](auto& p) { p.when = "Fri"; }), false, 36,
         TodoRowLook::Status{"Fri", ColorToken::textTertiary, true}, ColorToken::textSecondary},
        {"an overdue due text",
         with([](auto& p) {
             p.when = "Mon";
             // Being overdue lifts the due text from the tertiary to the secondary colour; the
             // text itself stays as given.
             p.isOverdue = true;
         }),
         false, 36, TodoRowLook::Status{"Mon", ColorToken::textSecondary, true}, ColorToken::textSecondary},
        {"a failed save over a due text", with([](auto& p) { p.when = "Fri"; }), true, 36,
         TodoRowLook::Status{"Not saved", ColorToken::danger, false}, ColorToken::textSecondary},
        {"a failed save without one", with([](auto&) {}), true, 36,
         TodoRowLook::Status{"Not saved", ColorToken::danger, false}, ColorToken::textSecondary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = TodoRowLook::of(c.presentation, c.isFailed, false, false, true, linuxKeys());
        EXPECT_EQ(look.height, c.height);
        // Compares text, colour and digit style in one go, and tells an absent status from a
        // present one.
        EXPECT_EQ(look.status, c.status);
        EXPECT_EQ(look.source, c.presentation.source);
        EXPECT_EQ(look.sourceColor, c.sourceColor);
        // The label is the presentation's own even in the two failed cases, so "Not saved" is
        // drawn but not part of this label.
        EXPECT_EQ(look.accessibilityLabel, c.presentation.accessibilityLabel());
    }
}

TEST(TodoRowLook, UnreadDoneChipsAndTheCheck) {
    TodoRowPresentation open{.title = "Call Bob"};
    // The four flags are, in order, failed, selected, hovered and focus ring; all are off here so
    // that only the presentation decides.
    const auto plain = TodoRowLook::of(open, false, false, false, false, linuxKeys());
    EXPECT_FALSE(plain.showsUnreadDot);
    EXPECT_EQ(plain.titleStyle, TextStyle::rowSubject);
    EXPECT_EQ(plain.titleColor, ColorToken::textPrimary);
    EXPECT_FALSE(plain.isCheckFilled);
    EXPECT_EQ(plain.checkTooltip, "Done  D");
    EXPECT_EQ(plain.checkLabel, "Mark done");
    // A count of 0 gives no text at all, not "+0".
    EXPECT_FALSE(plain.moreSpaces);

    TodoRowPresentation unread = open;
    unread.isUnread = true;
    unread.spaces = {"One", "Two", "Three", "Four", "Five"};
    unread.moreSpaces = 2;
    const auto heavy = TodoRowLook::of(unread, false, false, false, false, linuxKeys());
    EXPECT_TRUE(heavy.showsUnreadDot);
    EXPECT_EQ(heavy.titleStyle, TextStyle::rowSubjectUnread);
    EXPECT_EQ(heavy.chips, unread.spaces);
    EXPECT_EQ(heavy.moreSpaces, "+2");

    TodoRowPresentation done = open;
    done.isDone = true;
    const auto finished = TodoRowLook::of(done, false, false, false, false, linuxKeys());
    EXPECT_TRUE(finished.isCheckFilled);
    EXPECT_EQ(finished.titleColor, ColorToken::textTertiary);
    // The tooltip and the action name tell what pressing the check will do, not the state the row
    // is in: a done row offers "Open again".
    EXPECT_EQ(finished.checkTooltip, "Open again  D");
    EXPECT_EQ(finished.toggleActionName, "Open again");
}

TEST(TodoRowLook, GroundAndRingFollowSelectionHoverAndTheModel) {
    // Two rules are pinned. Selection beats hover, as in the third case, where both are set and
    // the ground is `selected`. The model's wish for a ring counts only on a selected row, so the
    // first two cases ask for one and get none.
    const struct {
        bool isSelected, isHovered, modelShowsRing;
        RowGround ground;
        bool ring;
    } cases[] = {
        {false, false, true, RowGround::none, false},
        {false, true, true, RowGround::hover, false},
        {true, true, false, RowGround::selected, false},
        {true, false, true, RowGround::selected, true},
    };
    for (const auto& c : cases) {
        const auto row = TodoRowLook::of({.title = "x"}, false, c.isSelected, c.isHovered, c.modelShowsRing, linuxKeys());
        EXPECT_EQ(row.ground, c.ground);
        EXPECT_EQ(row.showsFocusRing, c.ring);
        // The locale is a temporary that ends with this statement, so the fold look has to own its
        // texts.
        const auto fold = TodoFoldLook::of(3, false, c.isSelected, c.isHovered, c.modelShowsRing, *Locale::named("en_US"));
        EXPECT_EQ(fold.ground, c.ground);
        EXPECT_EQ(fold.showsFocusRing, c.ring);
    }
}

TEST(TodoFoldLook, CountsAndTellsWhetherItIsOpen) {
    const Locale locale = *Locale::named("en_US");
    const auto folded = TodoFoldLook::of(3, false, false, false, false, locale);
    EXPECT_EQ(folded.text, "3 done");
    EXPECT_EQ(folded.accessibilityLabel, "3 done");
    EXPECT_EQ(folded.accessibilityValue, "Folded");
    EXPECT_EQ(folded.chevron, MorphGlyph::chevronRight);
    // A count above 999 shows that the number is written by the locale's rules: 1234 becomes
    // "1,234" in en_US.
    const auto shown = TodoFoldLook::of(1234, true, false, false, false, locale);
    EXPECT_EQ(shown.text, "1,234 done");
    EXPECT_EQ(shown.accessibilityValue, "Shown");
    EXPECT_EQ(shown.chevron, MorphGlyph::chevronDown);
}

TEST(TodoMenuEntry, ListsTheEntriesForTheToDosState) {
    using Action = TodoMenuEntry::Action;
    TodoEntry open;
    open.todo.id = "t1";
    // Folds the divider flag into the text as a leading "| ", so that one comparison checks
    // titles, order and the place of the divider.
    const auto titles = [](const std::vector<TodoMenuEntry>& entries) {
        std::vector<std::string> shown;
        for (const auto& entry : entries) shown.push_back((entry.followsDivider ? "| " : "") + entry.title);
        return shown;
    };
    // Mail is said to be available here, yet the to-do has no thread, and "Open mail" stays out:
    // the entry needs both.
    EXPECT_EQ(titles(TodoMenuEntry::of(open, true, linuxKeys())),
              (std::vector<std::string>{"Done  D", "When\u2026  W", "Add a step  Shift+T", "| Delete to-do  Delete"}));

    TodoEntry linked = open;
    linked.todo.threadID = "m1";
    // The completion time is what makes the to-do done and turns the first entry into "Open
    // again".
    linked.todo.completedAt = Timestamp{5};
    const auto entries = TodoMenuEntry::of(linked, true, linuxKeys());
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Open again  D", "When\u2026  W", "Add a step  Shift+T",
                                                         "Open mail  Shift+Enter", "| Delete to-do  Delete"}));
    // The mail entry sits fourth and pushes the removal from index 3 to index 4, so the actions
    // are checked against the titles at the same places.
    EXPECT_EQ(entries[3].action, Action::openMail);
    EXPECT_EQ(entries[4].action, Action::remove);
    // A linked thread the list cannot find offers no mail to open.
    EXPECT_EQ(TodoMenuEntry::of(linked, false, linuxKeys()).size(), 4u);
}

TEST(TodoLineLook, JoinsTheTitleAndTheDueText) {
    const auto timed = TodoLineLook::of("Call Bob", "Today 2:00 PM", linuxKeys());
    EXPECT_EQ(timed.text, "Call Bob  \u00B7  Today 2:00 PM");
    EXPECT_EQ(timed.accessibilityLabel, "To-do, Call Bob, Today 2:00 PM");
    EXPECT_EQ(timed.accessibilityHint, "Change when, key W");
    // Without a due text the separator goes as well, in the drawn text and in the spoken one, so
    // neither ends in a dangling dot or comma.
    const auto undated = TodoLineLook::of("Call Bob", std::nullopt, linuxKeys());
    EXPECT_EQ(undated.text, "Call Bob");
    EXPECT_EQ(undated.accessibilityLabel, "To-do, Call Bob");
}

}  // namespace
}  // namespace velmo
