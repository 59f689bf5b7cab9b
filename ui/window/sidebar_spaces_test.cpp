/*
 * Runs the spaces section and the sidebar menu lines against a real inbox model fed by a scripted
 * source. Each test sets the model's state directly, such as the sidebar snapshot, the editing
 * object or the to-do list, then builds the section again and compares the values. A section is a
 * copy of one moment, so a test has to ask for a new one after changing the model.
 */
#include "ui/window/sidebar_spaces.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/window/sidebar_menu_lines.hpp"

namespace velmo {
namespace {

// Space editing that answers at once and keeps nothing: the section only asks whether it exists.
class SpacesSectionEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return false; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit) override { co_return true; }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return std::nullopt;
    }
};

// Gives each test its own model with a fixed calendar, time zone and locale, so that grouped
// numbers such as "1,234" do not depend on the machine.
class SidebarSpacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
    }
    void TearDown() override {
        // The model is let go first and the executor drained afterwards, so work still queued runs
        // here, inside the test, and not later.
        model.reset();
        main.runUntilNoWork();
    }
    // Replaces the whole snapshot, so spaces shown earlier in the same test do not linger.
    void showSpaces(std::vector<SpaceSummary> spaces, std::int64_t allUnread = 0) {
        SidebarSnapshot snapshot;
        snapshot.spaces = std::move(spaces);
        snapshot.allUnreadCount = allUnread;
        model->sidebar.set(std::move(snapshot));
    }
    // Collects every selected row instead of stopping at the first, so a second selected row would
    // make the comparison fail.
    std::vector<std::string> selectedNames(bool compact = false) const {
        std::vector<std::string> names;
        for (const auto& row : sidebarSpaces(*model, compact).rows) {
            if (row.isSelected) names.push_back(row.name);
        }
        return names;
    }

    // Declared before the model, which is given its executor, and so destroyed after it.
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

// The four cases are all the combinations of having a space and being able to edit: "All" depends
// on the first alone, "New space" on the second alone.
TEST_F(SidebarSpacesTest, TheSectionShowsAllOnlyWithSpacesAndNewSpaceOnlyWithEditing) {
    const struct {
        const char* name;
        bool hasSpace;
        bool canEdit;
        std::vector<std::string> rows;
        bool offersNewSpace;
    } cases[] = {
        {"nothing at all", false, false, {}, false},
        {"editing only", false, true, {}, true},
        {"spaces only", true, false, {"All", "Work"}, false},
        {"both", true, true, {"All", "Work"}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        showSpaces(test.hasSpace ? std::vector<SpaceSummary>{{"w", "Work", Icon::label, SpaceTint::none, 0}} : std::vector<SpaceSummary>{});
        // Assigned in each pass, null included, so the editing object of the case before does not
        // carry over.
        model->triageModel.spaceEditing = test.canEdit ? std::make_shared<SpacesSectionEditing>() : nullptr;
        const SidebarSpaces shown = sidebarSpaces(*model, false);
        std::vector<std::string> names;
        for (const auto& row : shown.rows) names.push_back(row.name);
        EXPECT_EQ(names, test.rows);
        EXPECT_EQ(shown.newSpace.has_value(), test.offersNewSpace);
        // With editing alone the section has no rows and still is not empty, because the "New
        // space" row counts.
        EXPECT_EQ(shown.isEmpty(), !test.hasSpace && !test.canEdit);
    }
}

TEST_F(SidebarSpacesTest, RowsCarryTheirKeysCountsTintsAndSpokenLabels) {
    std::vector<SpaceSummary> spaces{{"w", "Work", Icon::mailAlt, SpaceTint::rose, 0},
                                     {"h", "Home", Icon::label, SpaceTint::none, 1},
                                     {"t", "Trips", Icon::label, SpaceTint::sage, 4}};
    // Seven fillers, s4 to s10, bring the spaces to ten, the smallest number that leaves one
    // without a key. With "All" in front that makes the 11 rows expected below.
    for (int index = 4; index <= 10; ++index) spaces.push_back({"s" + std::to_string(index), "Space", Icon::label, SpaceTint::none, 0});
    showSpaces(spaces, 1234);
    const SidebarSpaces shown = sidebarSpaces(*model, false);
    ASSERT_EQ(shown.rows.size(), 11U);

    const SidebarSpaceRow& all = shown.rows[0];
    EXPECT_EQ(all.spaceID, std::nullopt);
    EXPECT_EQ(all.icon, Icon::all);
    EXPECT_EQ(all.tint, SpaceTint::none);
    EXPECT_EQ(all.key, "Ctrl+0");
    // The total comes from the snapshot's own count: the spaces here add up to just 5, yet the row
    // says 1,234.
    EXPECT_EQ(all.accessibilityLabel, "All, 1,234 unread threads");
    EXPECT_EQ(all.countText, "1,234");
    EXPECT_EQ(all.iconAccessibilityLabel, std::nullopt);

    // The rows sit on the edges of the rules. Rows 1, 2 and 3 have 0, 1 and 4 unread, for no
    // words, the singular and the plural; rows 9 and 10 are the last with a key and the first
    // without.
    const struct {
        std::size_t row;
        const char* label;
        std::optional<std::string> key;
        std::optional<std::string> unreadText;
        SpaceTint tint;
    } cases[] = {
        {1, "Work", "Ctrl+1", std::nullopt, SpaceTint::rose},
        {2, "Home, 1 unread thread", "Ctrl+2", "1 unread", SpaceTint::none},
        {3, "Trips, 4 unread threads", "Ctrl+3", "4 unread", SpaceTint::sage},
        {9, "Space", "Ctrl+9", std::nullopt, SpaceTint::none},
        {10, "Space", std::nullopt, std::nullopt, SpaceTint::none},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const SidebarSpaceRow& row = shown.rows[test.row];
        EXPECT_EQ(row.position, static_cast<int>(test.row));
        EXPECT_EQ(row.accessibilityLabel, test.label);
        EXPECT_EQ(row.key, test.key);
        EXPECT_EQ(row.unreadText, test.unreadText);
        EXPECT_EQ(row.tint, test.tint);
        // The hint repeats the row's own name, unread words and key, so missing ones must be
        // missing there too.
        EXPECT_EQ(row.hint, (HoverHintContent{row.name, test.unreadText, test.key, HorizontalEdge::trailing}));
    }
    EXPECT_EQ(shown.rows[1].iconAccessibilityLabel, "Icon of Work: mail alt. Change icon");
    EXPECT_EQ(shown.rows[1].countText, std::nullopt);
}

TEST_F(SidebarSpacesTest, OnlyTheShownPlaceIsSelectedAndNothingWhileATodoPlaceShows) {
    showSpaces({{"w", "Work", Icon::label, SpaceTint::none, 0}, {"w2", "Work", Icon::label, SpaceTint::none, 0}});
    // No space has been chosen yet, so the query has no id and "All" is the selected row.
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"All"});
    // Two spaces of one name are told apart by their ids.
    model->showSpace(std::optional<std::string>("w2"));
    const SidebarSpaces shown = sidebarSpaces(*model, false);
    // Index 0 is "All"; 1 and 2 are the two spaces named "Work", of which the second was shown.
    EXPECT_FALSE(shown.rows[1].isSelected);
    EXPECT_TRUE(shown.rows[2].isSelected);

    auto todos = storedTodoList(main.executor());
    todos->place.set(TodoPlace::today);
    model->todos.set(todos);
    // The space w2 was shown just before, yet neither it nor "All" may stay selected once a to-do
    // place shows.
    EXPECT_EQ(selectedNames(), std::vector<std::string>{});
}

// Walks the row through its states in order, each step building on the tray the one before left
// open.
TEST_F(SidebarSpacesTest, NewSpaceFollowsItsEditorAndHintsOnlyWhenCompactAndClosed) {
    model->triageModel.spaceEditing = std::make_shared<SpacesSectionEditing>();
    showSpaces({{"w", "Work", Icon::label, SpaceTint::none, 0}});
    EXPECT_FALSE(sidebarSpaces(*model, false).newSpace->isHintEnabled);
    EXPECT_TRUE(sidebarSpaces(*model, true).newSpace->isHintEnabled);
    EXPECT_EQ(sidebarSpaces(*model, true).newSpace->hint,
              (HoverHintContent{"New space", std::nullopt, std::nullopt, HorizontalEdge::trailing}));

    // Opens the editor on an existing space, whose tray carries the id "w" and so differs from the
    // new space's tray.
    model->triageModel.openSpaceEditor(std::string("w"), SpaceEditorState::Field::name);
    EXPECT_FALSE(sidebarSpaces(*model, true).newSpace->isEditorOpen);
    // With the editor of "w" open, this toggle switches to the new-space editor; the next toggle
    // closes it.
    model->triageModel.toggleNewSpaceEditor();
    EXPECT_TRUE(sidebarSpaces(*model, true).newSpace->isEditorOpen);
    EXPECT_FALSE(sidebarSpaces(*model, true).newSpace->isHintEnabled);
    model->triageModel.toggleNewSpaceEditor();
    EXPECT_FALSE(sidebarSpaces(*model, true).newSpace->isEditorOpen);
}

// Ten spaces again, so that the last one has no key and the first and last each lack one direction
// to move in.
TEST_F(SidebarSpacesTest, MenuLinesCarryTitlesAndKeysInLinuxWords) {
    std::vector<SpaceSummary> spaces;
    for (int index = 1; index <= 10; ++index) spaces.push_back({"s" + std::to_string(index), "Space", Icon::label, SpaceTint::none, 0});
    showSpaces(spaces);
    // Flattens a line to one string to keep the expected menus readable: "|" for a separator,
    // otherwise the title, followed by a space and the key if there is one.
    const auto titlesAndKeys = [&](const SidebarMenu::Target& target) {
        std::vector<std::string> lines;
        for (const SidebarMenuLine& line : sidebarMenuLines(*model, target)) {
            lines.push_back(line.isSeparator() ? "|" : line.title + (line.keyLabel ? " " + *line.keyLabel : ""));
        }
        return lines;
    };
    // The first space cannot move up and the tenth cannot move down, so each menu offers just the
    // other direction.
    EXPECT_EQ(titlesAndKeys(SidebarMenu::Target::space("s1")),
              (std::vector<std::string>{"Open Ctrl+1", "Change icon", "Move down", "|", "Remove space"}));
    EXPECT_EQ(titlesAndKeys(SidebarMenu::Target::space("s10")),
              (std::vector<std::string>{"Open", "Change icon", "Move up", "|", "Remove space"}));
    EXPECT_EQ(titlesAndKeys(SidebarMenu::Target::all()), (std::vector<std::string>{"Open Ctrl+0"}));
    // The key of a stack is a bare digit, while those of spaces carry Ctrl.
    EXPECT_EQ(titlesAndKeys(SidebarMenu::Target::destination(Destination::stack(StackKind::low))),
              (std::vector<std::string>{"Open 3"}));
    EXPECT_EQ(titlesAndKeys(SidebarMenu::Target::emptySpace()), (std::vector<std::string>{"Show All mail"}));
}

}  // namespace
}  // namespace velmo
