/*
 * Puts an inbox model into known states, builds the sidebar's content from it and compares the
 * texts, counts, selection and hints. The first fixture sets the sidebar snapshot directly; the
 * second, for the to-do rows, stores to-dos through its base fixture. Content is a copy of one
 * moment, so the tests build it again after each change to the model.
 */
#include "ui/window/sidebar_content.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

// Runs the model without a window, on a main executor that the test drives by hand. The executor
// is declared before the model and so outlives it.
class SidebarContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed calendar and locale keep the expected texts, such as "1,234", the same on every
        // machine.
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
    }
    void TearDown() override {
        // Releases the model before running the remaining work, so that whatever is still queued
        // at that point runs while the executor exists.
        model.reset();
        main.runUntilNoWork();
    }
    // Replaces the whole snapshot, so stacks and spaces left out of a call are empty afterwards,
    // whatever an earlier call set.
    void showSidebar(std::vector<AccountSummary> accounts, std::map<StackKind, std::int64_t> stacks = {},
                     std::vector<SpaceSummary> spaces = {}) {
        SidebarSnapshot snapshot;
        snapshot.accounts = std::move(accounts);
        snapshot.stackCounts = std::move(stacks);
        snapshot.spaces = std::move(spaces);
        // Large enough to need a thousands separator in the count text.
        snapshot.laterCount = 1234;
        model->sidebar.set(std::move(snapshot));
    }
    SidebarContent content(SidebarForm form = {}) const { return sidebarContent(*model, form); }
    // Returns a reference into `shown`, which therefore has to be a content that outlives its use,
    // not a temporary. An unknown title throws, which fails the test with the missing name.
    const SidebarDestinationRow& row(const SidebarContent& shown, std::string_view title) const {
        for (const auto& row : shown.destinations) {
            if (row.title == title) return row;
        }
        throw std::runtime_error("no row " + std::string(title));
    }
    // Collects every selected title instead of the first, so a comparison with a single name also
    // fails when two rows are selected.
    std::vector<std::string> selectedTitles() const {
        std::vector<std::string> titles;
        // The content is a temporary, but the loop binds to its member directly, which keeps the
        // whole object alive until the loop ends.
        for (const auto& row : content().destinations) {
            if (row.isSelected) titles.push_back(row.title);
        }
        return titles;
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

TEST_F(SidebarContentTest, DestinationRowsCountAndSpeakTheirThreads) {
    showSidebar({listedAccount("a", "a@example.com")}, {{StackKind::mustSee, 2}, {StackKind::low, 1}});
    const SidebarContent shown = content();

    std::vector<std::string> titles;
    for (const auto& row : shown.destinations) titles.push_back(row.title);
    // The order is compared too, since the stacks' digits follow from it.
    EXPECT_EQ(titles, (std::vector<std::string>{"Inbox", "Must see", "FYI", "Low priority", "Later"}));

    struct Case {
        std::string_view title;
        std::string label;
        std::optional<std::string> countText;
        std::optional<std::string> key;
    };
    // The counts cover the plural (3 and 2), the singular (1), no count at all and a grouped
    // number (1,234). Only the three stacks have a key.
    const std::vector<Case> cases{
        {"Inbox", "Inbox, 3 threads", "3", std::nullopt},
        {"Must see", "Must see, 2 threads", "2", "1"},
        // A stack the snapshot leaves out has no threads: no count, the title alone.
        {"FYI", "FYI", std::nullopt, "2"},
        {"Low priority", "Low priority, 1 thread", "1", "3"},
        {"Later", "Later, 1,234 threads", "1,234", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto& shownRow = row(shown, c.title);
        EXPECT_EQ(shownRow.accessibilityLabel, c.label);
        EXPECT_EQ(shownRow.countText, c.countText) << c.title;
        EXPECT_EQ(shownRow.key, c.key) << c.title;
        // The hint's content is filled in the full form as well; only the flag checked next keeps
        // it from showing.
        EXPECT_EQ(shownRow.hint, (HoverHintContent{std::string(c.title), c.countText, c.key, HorizontalEdge::trailing}));
        EXPECT_FALSE(shownRow.isHintEnabled) << "the full sidebar shows names, not hints";
    }
    EXPECT_EQ(row(shown, "Inbox").icon, Icon::inbox);
    EXPECT_EQ(row(shown, "Later").icon, Icon::snooze);
    EXPECT_EQ(row(shown, "FYI").stack, StackKind::fyi);
    EXPECT_EQ(stackColor(StackKind::fyi), ColorToken::stackFYI);
}

TEST_F(SidebarContentTest, TheHeaderShowsWithSeveralAccountsAndNamesTheChosenOne) {
    // One account leaves nothing to switch between, so there is no header.
    showSidebar({listedAccount("a", "a@example.com")});
    EXPECT_FALSE(content().header);

    // Only the first account has a short name, so choosing the second shows the fallback to its
    // address.
    showSidebar({listedAccount("a", "a@example.com", "Work"), listedAccount("b", "b@example.com")});
    auto header = content().header;
    ASSERT_TRUE(header);
    EXPECT_EQ(header->title, "All accounts");
    EXPECT_EQ(header->accessibilityLabel, "Showing all accounts");
    EXPECT_EQ(header->accessibilityHint, "Switch account");
    EXPECT_EQ(header->tooltip, "All accounts");
    EXPECT_EQ(header->key, "G");
    EXPECT_FALSE(header->isIconFilled);
    EXPECT_FALSE(header->isSelected);

    // A chosen account fills the icon, but the header counts as selected only while the tray is
    // open.
    model->showPlace(Place::account("a"));
    header = content().header;
    EXPECT_EQ(header->accessibilityLabel, "Showing Work");
    EXPECT_TRUE(header->isAccountChosen);
    EXPECT_TRUE(header->isIconFilled);
    EXPECT_FALSE(header->isSelected);
    model->showPlace(Place::account("b"));
    EXPECT_EQ(content().header->accessibilityLabel, "Showing b@example.com");

    // The open tray selects the header; in the compact form its hint then gives way to the tray.
    model->showPlace(Place::all());
    EXPECT_TRUE(content({.isCompact = true}).header->isHintEnabled);
    EXPECT_EQ(content({.isCompact = true}).header->tooltip, "");
    // No tray is open yet, so the toggle opens this one.
    model->trays.toggleTray(InboxTray{InboxTray::Accounts{}});
    header = content({.isCompact = true}).header;
    EXPECT_TRUE(header->isSelected);
    EXPECT_TRUE(header->isIconFilled);
    // No account is chosen, so the filled icon just above comes from the open tray alone.
    EXPECT_FALSE(header->isAccountChosen);
    EXPECT_FALSE(header->isHintEnabled);
}

TEST_F(SidebarContentTest, OnlyTheShownDestinationIsSelectedAndRingedWhileTheSidebarHasTheKeys) {
    showSidebar({listedAccount("a", "a@example.com")}, {{StackKind::low, 1}});
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{"Inbox"});

    // Starts with the keyboard in the list, so that finding it in the sidebar afterwards is the
    // work of chooseDestination().
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    chooseDestination(*model, Destination::stack(StackKind::low));
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::sidebar);
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::low));
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{"Low priority"});

    struct Case {
        bool showsRings;
        InboxModel::KeyboardRegion region;
        bool ringed;
    };
    // Only the first case has both the rings switched on and the keyboard in the sidebar; each of
    // the others lacks one of them.
    for (const Case& c : std::vector<Case>{{true, InboxModel::KeyboardRegion::sidebar, true},
                                           {true, InboxModel::KeyboardRegion::list, false},
                                           {false, InboxModel::KeyboardRegion::sidebar, false}}) {
        model->showsFocusRing.set(c.showsRings);
        model->keyboardRegion.set(c.region);
        const SidebarContent shown = content();
        EXPECT_EQ(row(shown, "Low priority").showsFocusRing, c.ringed);
        // Inbox is not the shown destination, so it has no ring in any of the cases.
        EXPECT_FALSE(row(shown, "Inbox").showsFocusRing);
    }

    // A shown to-do place takes the selection from every destination, though the query keeps it.
    auto todos = storedTodoList(main.executor());
    model->todos.set(todos);
    // Having a to-do list is enough for the block to show; the selection moves only once a place
    // is set.
    EXPECT_TRUE(content().showsTodos);
    todos->place.set(TodoPlace::today);
    EXPECT_TRUE(selectedTitles().empty());
    // The query still holds the low stack.
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::low));
}

TEST_F(SidebarContentTest, TheCompactFormHintsEveryRowAndTheFootOffersWhatTheWindowCan) {
    showSidebar({listedAccount("a", "a@example.com")}, {{StackKind::mustSee, 5}});
    const SidebarContent compact = content({.isCompact = true, .hasSettings = true, .hasToggle = true});
    for (const auto& shownRow : compact.destinations) EXPECT_TRUE(shownRow.isHintEnabled) << shownRow.title;
    // Must see has 5 threads and stands first among the stacks, hence the count "5" and the key
    // "1".
    EXPECT_EQ(row(compact, "Must see").hint, (HoverHintContent{"Must see", "5", "1", HorizontalEdge::trailing}));

    ASSERT_TRUE(compact.settings && compact.toggle);
    EXPECT_EQ(*compact.settings,
              (SidebarFootButton{"Settings", Icon::settings, std::string("Ctrl+,"), "Control+comma"}));
    EXPECT_EQ(*compact.toggle, (SidebarFootButton{"Expand sidebar", Glyph::sidebar, std::string("F9"), "F9"}));
    // The same button in the full form offers the opposite action.
    EXPECT_EQ(content({.hasSettings = true, .hasToggle = true}).toggle->title, "Collapse sidebar");

    // Each flag governs its own button: without hasSettings the toggle is still there, and with
    // neither flag it is gone too.
    const SidebarContent bare = content({.isCompact = true, .hasToggle = true});
    EXPECT_FALSE(bare.settings);
    EXPECT_TRUE(bare.toggle);
    EXPECT_FALSE(content({}).toggle);
}

TEST_F(SidebarContentTest, TheSpacesBlockNeedsASpaceAndTintsComeFromTheListedSpaces) {
    showSidebar({listedAccount("a", "a@example.com")});
    // No space is listed and this model cannot edit spaces, so neither reason to show the block
    // holds.
    EXPECT_FALSE(content().showsSpaces);
    EXPECT_FALSE(content().showsTodos);

    // Both spaces are called "Team", so a tint looked up by name instead of by id could come out
    // wrong. The second has no tint of its own.
    showSidebar({listedAccount("a", "a@example.com")}, {},
                {{"s1", "Team", Icon::label, SpaceTint::plum, 0}, {"s2", "Team", Icon::label, SpaceTint::none, 2}});
    EXPECT_TRUE(content().showsSpaces);
    EXPECT_EQ(tint(std::string("s1"), *model), SpaceTint::plum);
    EXPECT_EQ(tint(std::string("s2"), *model), SpaceTint::none);
    // An id that is not listed and a missing id both give no tint instead of an error.
    EXPECT_EQ(tint(std::string("gone"), *model), SpaceTint::none);
    EXPECT_EQ(tint(std::nullopt, *model), SpaceTint::none);
}

class SidebarTodoRowsTest : public InboxTodosFixture {
protected:
    [[nodiscard]] std::vector<SidebarTodoRow> rows(SidebarForm form = {}) const {
        return sidebarContent(*model, form).todoRows;
    }
};

TEST_F(SidebarTodoRowsTest, TodayCountsWhatIsDueAndToDosEveryOpenToDo) {
    // Without anything due, Today shows neither a count nor, compact, a dot.
    storeTodos({fixtureTodo("later", 1, dayFromToday(3))});
    auto shown = rows({.isCompact = true});
    // Stops the test here if a row is missing, since the checks below index both rows.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Today");
    EXPECT_EQ(shown[0].countText, std::nullopt);
    EXPECT_EQ(shown[0].accessibilityLabel, "Today");
    EXPECT_FALSE(shown[0].showsDot);
    EXPECT_EQ(shown[1].accessibilityLabel, "To-dos, 1 to-do");

    // An overdue to-do counts in Today beside one due today; To-dos counts the undated ones too.
    Todo done = fixtureTodo("done", 1, dayFromToday(0));
    // Due today but completed, so it must not add to Today's count.
    done.completedAt = Timestamp{2};
    storeTodos({fixtureTodo("overdue", 1, dayFromToday(-2)), fixtureTodo("today", 1, dayFromToday(0)),
                fixtureTodo("undated", 1), done});
    shown = rows();
    EXPECT_EQ(shown[0].place, TodoPlace::today);
    EXPECT_EQ(shown[0].icon, Icon::today);
    // The two are "overdue" and "today"; "undated" has no day on which it could be due.
    EXPECT_EQ(shown[0].countText, "2");
    EXPECT_EQ(shown[0].accessibilityLabel, "Today, 2 to-dos");
    // Compared with the shared label instead of a fixed text, so the check holds whichever stroke
    // the shortcut table binds.
    EXPECT_EQ(shown[0].key, SidebarKeyLabels::shared().today);
    EXPECT_EQ(shown[0].dropTarget, "todo:today");
    EXPECT_EQ(shown[0].tooltip, "Today");
    EXPECT_FALSE(shown[0].isHintEnabled);
    EXPECT_FALSE(shown[0].showsDot);  // the full form draws the count instead
    EXPECT_EQ(shown[1].place, TodoPlace::todos);
    EXPECT_EQ(shown[1].icon, Icon::todo);
    EXPECT_EQ(shown[1].countText, "4");
    EXPECT_EQ(shown[1].key, std::nullopt);
    EXPECT_EQ(shown[1].dropTarget, "todo:todos");

    // Compact: the dot on Today only, the hover hint instead of the tooltip.
    shown = rows({.isCompact = true});
    EXPECT_TRUE(shown[0].showsDot);
    EXPECT_FALSE(shown[1].showsDot);
    EXPECT_TRUE(shown[0].isHintEnabled);
    EXPECT_EQ(shown[0].tooltip, "");
    EXPECT_EQ(shown[0].hint, (HoverHintContent{"Today", "2", SidebarKeyLabels::shared().today, HorizontalEdge::trailing}));
}

TEST_F(SidebarTodoRowsTest, TheShownPlaceIsSelectedInsteadOfTheDestination) {
    // Looks through the to-do rows and the destinations together, so a list of one name proves
    // that nothing else in either block is selected.
    const auto selected = [this] {
        std::vector<std::string> titles;
        const auto shown = sidebarContent(*model, {});
        for (const auto& row : shown.todoRows) {
            if (row.isSelected) titles.push_back(row.title);
        }
        for (const auto& row : shown.destinations) {
            if (row.isSelected) titles.push_back(row.title);
        }
        return titles;
    };
    EXPECT_EQ(selected(), std::vector<std::string>{"Inbox"});
    model->showTodoPlace(TodoPlace::today);
    EXPECT_EQ(selected(), std::vector<std::string>{"Today"});
    model->showTodoPlace(TodoPlace::todos);
    EXPECT_EQ(selected(), std::vector<std::string>{"To-dos"});
    // The inbox stayed the query's destination while the to-dos showed, so closing them selects it
    // again.
    model->closeTodos();
    EXPECT_EQ(selected(), std::vector<std::string>{"Inbox"});
}

// SetUp gives the model no to-do list, so both the block and its rows are absent.
TEST_F(SidebarContentTest, NoToDoRowsWithoutAToDoList) {
    EXPECT_FALSE(content().showsTodos);
    EXPECT_TRUE(content().todoRows.empty());
}

}  // namespace
}  // namespace velmo
