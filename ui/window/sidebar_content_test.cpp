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

namespace velmo {
namespace {

class SidebarContentTest : public ::testing::Test {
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
        model.reset();
        main.runUntilNoWork();
    }
    void showSidebar(std::vector<AccountSummary> accounts, std::map<StackKind, std::int64_t> stacks = {},
                     std::vector<SpaceSummary> spaces = {}) {
        SidebarSnapshot snapshot;
        snapshot.accounts = std::move(accounts);
        snapshot.stackCounts = std::move(stacks);
        snapshot.spaces = std::move(spaces);
        snapshot.laterCount = 1234;
        model->sidebar.set(std::move(snapshot));
    }
    SidebarContent content(SidebarForm form = {}) const { return sidebarContent(*model, form); }
    const SidebarDestinationRow& row(const SidebarContent& shown, std::string_view title) const {
        for (const auto& row : shown.destinations) {
            if (row.title == title) return row;
        }
        throw std::runtime_error("no row " + std::string(title));
    }
    std::vector<std::string> selectedTitles() const {
        std::vector<std::string> titles;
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
    EXPECT_EQ(titles, (std::vector<std::string>{"Inbox", "Must see", "FYI", "Low priority", "Later"}));

    struct Case {
        std::string_view title;
        std::string label;
        std::optional<std::string> countText;
        std::optional<std::string> key;
    };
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
        EXPECT_EQ(shownRow.hint, (HoverHintContent{std::string(c.title), c.countText, c.key, HorizontalEdge::trailing}));
        EXPECT_FALSE(shownRow.isHintEnabled) << "the full sidebar shows names, not hints";
    }
    EXPECT_EQ(row(shown, "Inbox").icon, Icon::inbox);
    EXPECT_EQ(row(shown, "Later").icon, Icon::snooze);
    EXPECT_EQ(row(shown, "FYI").stack, StackKind::fyi);
    EXPECT_EQ(stackColor(StackKind::fyi), ColorToken::stackFYI);
}

TEST_F(SidebarContentTest, TheHeaderShowsWithSeveralAccountsAndNamesTheChosenOne) {
    showSidebar({listedAccount("a", "a@example.com")});
    EXPECT_FALSE(content().header);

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
    model->trays.toggleTray(InboxTray{InboxTray::Accounts{}});
    header = content({.isCompact = true}).header;
    EXPECT_TRUE(header->isSelected);
    EXPECT_TRUE(header->isIconFilled);
    EXPECT_FALSE(header->isAccountChosen);
    EXPECT_FALSE(header->isHintEnabled);
}

TEST_F(SidebarContentTest, OnlyTheShownDestinationIsSelectedAndRingedWhileTheSidebarHasTheKeys) {
    showSidebar({listedAccount("a", "a@example.com")}, {{StackKind::low, 1}});
    EXPECT_EQ(selectedTitles(), std::vector<std::string>{"Inbox"});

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
    for (const Case& c : std::vector<Case>{{true, InboxModel::KeyboardRegion::sidebar, true},
                                           {true, InboxModel::KeyboardRegion::list, false},
                                           {false, InboxModel::KeyboardRegion::sidebar, false}}) {
        model->showsFocusRing.set(c.showsRings);
        model->keyboardRegion.set(c.region);
        const SidebarContent shown = content();
        EXPECT_EQ(row(shown, "Low priority").showsFocusRing, c.ringed);
        EXPECT_FALSE(row(shown, "Inbox").showsFocusRing);
    }

    // A shown to-do place takes the selection from every destination, though the query keeps it.
    auto todos = storedTodoList(main.executor());
    model->todos.set(todos);
    EXPECT_TRUE(content().showsTodos);
    todos->place.set(TodoPlace::today);
    EXPECT_TRUE(selectedTitles().empty());
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::low));
}

TEST_F(SidebarContentTest, TheCompactFormHintsEveryRowAndTheFootOffersWhatTheWindowCan) {
    showSidebar({listedAccount("a", "a@example.com")}, {{StackKind::mustSee, 5}});
    const SidebarContent compact = content({.isCompact = true, .hasSettings = true, .hasToggle = true});
    for (const auto& shownRow : compact.destinations) EXPECT_TRUE(shownRow.isHintEnabled) << shownRow.title;
    EXPECT_EQ(row(compact, "Must see").hint, (HoverHintContent{"Must see", "5", "1", HorizontalEdge::trailing}));

    ASSERT_TRUE(compact.settings && compact.toggle);
    EXPECT_EQ(*compact.settings,
              (SidebarFootButton{"Settings", Icon::settings, std::string("Ctrl+,"), "Key Control comma"}));
    EXPECT_EQ(*compact.toggle, (SidebarFootButton{"Expand sidebar", Glyph::sidebar, std::string("F9"), "Key F9"}));
    EXPECT_EQ(content({.hasSettings = true, .hasToggle = true}).toggle->title, "Collapse sidebar");

    const SidebarContent bare = content({.isCompact = true, .hasToggle = true});
    EXPECT_FALSE(bare.settings);
    EXPECT_TRUE(bare.toggle);
    EXPECT_FALSE(content({}).toggle);
}

TEST_F(SidebarContentTest, TheSpacesBlockNeedsASpaceAndTintsComeFromTheListedSpaces) {
    showSidebar({listedAccount("a", "a@example.com")});
    EXPECT_FALSE(content().showsSpaces);
    EXPECT_FALSE(content().showsTodos);

    showSidebar({listedAccount("a", "a@example.com")}, {},
                {{"s1", "Team", Icon::label, SpaceTint::plum, 0}, {"s2", "Team", Icon::label, SpaceTint::none, 2}});
    EXPECT_TRUE(content().showsSpaces);
    EXPECT_EQ(tint(std::string("s1"), *model), SpaceTint::plum);
    EXPECT_EQ(tint(std::string("s2"), *model), SpaceTint::none);
    EXPECT_EQ(tint(std::string("gone"), *model), SpaceTint::none);
    EXPECT_EQ(tint(std::nullopt, *model), SpaceTint::none);
}

}  // namespace
}  // namespace velmo
