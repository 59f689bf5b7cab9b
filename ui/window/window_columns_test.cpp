#include <gtest/gtest.h>

#include <memory>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/window_columns.hpp"

namespace velmo {
namespace {

ColumnInputs columnInputs(double width) {
    ColumnInputs inputs;
    inputs.windowWidth = width;
    return inputs;
}

TEST(ColumnFlags, ListGivesWayToAnOpenThreadWhenItMayNotStayBesideIt) {
    ColumnInputs inputs = columnInputs(1400);
    inputs.showsListBesideThread = false;
    inputs.hasOpenThread = true;
    const ColumnFlags flags = columnFlags(inputs);
    const WindowLayout wide(std::nullopt, {}, 1400);
    ASSERT_FALSE(wide.isSingleColumn);

    EXPECT_TRUE(flags.layout.isSingleColumn);
    EXPECT_EQ(flags.layout.paneWidth, wide.listWidth + wide.paneWidth);
    EXPECT_EQ(flags.layout.listWidth, flags.layout.paneWidth);
    EXPECT_TRUE(flags.isListHidden);
    EXPECT_FALSE(flags.isListReachable);
    EXPECT_FALSE(flags.isPaneHidden);
    EXPECT_FALSE(flags.isSidebarHidden);
    EXPECT_EQ(flags.paneTopInset(), 44);
    ASSERT_TRUE(flags.backToList);
    EXPECT_FALSE(flags.backToList->collapses);
    EXPECT_EQ(flags.backToList->leadingPadding(), 32);
    EXPECT_TRUE(flags.showsDividers);
    EXPECT_EQ(flags.trayCanvasInset, 232);

    // With no thread open the list stays, side by side with the pane.
    inputs.hasOpenThread = false;
    const ColumnFlags listed = columnFlags(inputs);
    EXPECT_EQ(listed.layout, wide);
    EXPECT_FALSE(listed.isListHidden || listed.isPaneHidden || listed.hasTopInset || listed.backToList);
}

TEST(ColumnFlags, ExpandedReadingCoversTheWindowOnlyWithAnOpenThread) {
    ColumnInputs inputs = columnInputs(1400);
    inputs.isReadingExpanded = true;
    inputs.hasOpenThread = true;
    const ColumnFlags expanded = columnFlags(inputs);
    EXPECT_TRUE(expanded.paneFillsWindow);
    EXPECT_TRUE(expanded.isSidebarHidden);
    EXPECT_TRUE(expanded.isListHidden);
    EXPECT_FALSE(expanded.isPaneHidden);
    EXPECT_FALSE(expanded.showsDividers);
    EXPECT_EQ(expanded.trayCanvasInset, 0);
    EXPECT_EQ(expanded.paneTopInset(), 44);
    ASSERT_TRUE(expanded.backToList);
    EXPECT_TRUE(expanded.backToList->collapses);
    EXPECT_EQ(expanded.backToList->leadingPadding(), 96);

    inputs.hasOpenThread = false;
    ColumnInputs plain = inputs;
    plain.isReadingExpanded = false;
    EXPECT_EQ(columnFlags(inputs), columnFlags(plain));
    EXPECT_FALSE(columnFlags(inputs).paneFillsWindow);
}

TEST(ColumnFlags, OneColumnShowsThePaneForAThreadOrAToDoPaneHoldingTheKeyboard) {
    const struct {
        const char* name;
        bool hasOpenThread;
        bool todoPaneHasKeyboard;
        bool isPaneShown;
    } cases[] = {
        {"nothing open shows the list", false, false, false},
        {"an open thread", true, false, true},
        {"the to-do pane with the keyboard", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnInputs inputs = columnInputs(700);
        inputs.hasOpenThread = c.hasOpenThread;
        inputs.todoPaneHasKeyboard = c.todoPaneHasKeyboard;
        const ColumnFlags flags = columnFlags(inputs);
        ASSERT_TRUE(flags.layout.isSingleColumn);
        EXPECT_TRUE(flags.hasTopInset);
        EXPECT_EQ(flags.isPaneShown, c.isPaneShown);
        EXPECT_EQ(flags.isListHidden, c.isPaneShown);
        EXPECT_EQ(flags.isPaneHidden, !c.isPaneShown);
        EXPECT_EQ(flags.backToList.has_value(), c.isPaneShown);
    }
}

TEST(ColumnFlags, TheCompactSidebarHandsTheStatusLineToTheList) {
    const struct {
        const char* name;
        std::optional<WindowLayout::Sidebar> preference;
        bool listShowsStatusLine;
    } cases[] = {
        {"full", std::nullopt, false},
        {"compact by choice", WindowLayout::Sidebar::compact, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnInputs inputs = columnInputs(1400);
        inputs.sidebarPreference = c.preference;
        const ColumnFlags flags = columnFlags(inputs);
        EXPECT_EQ(flags.listShowsStatusLine, c.listShowsStatusLine);
        EXPECT_EQ(flags.trayCanvasInset, flags.layout.sidebarWidth);
    }
}

TEST(ColumnFlags, OpenSettingsTakeTheKeyboardFromTheList) {
    ColumnInputs inputs = columnInputs(1400);
    inputs.isSettingsOpen = true;
    const ColumnFlags flags = columnFlags(inputs);
    EXPECT_FALSE(flags.isListHidden);
    EXPECT_FALSE(flags.isListReachable);
}

TEST(WindowColumns, AnUnspecifiedSideOfTheProposalIsTenPoints) {
    EXPECT_EQ(WindowColumns::sizeThatFits(std::nullopt, std::nullopt), (Size{10, 10}));
    EXPECT_EQ(WindowColumns::sizeThatFits(900, std::nullopt), (Size{900, 10}));
    EXPECT_EQ(WindowColumns::sizeThatFits(std::nullopt, 600), (Size{10, 600}));
}

TEST(WindowColumns, PlacesTheThreeColumnsForEachArrangement) {
    const Rect bounds{{5, 7}, {1400, 800}};
    const WindowLayout two(std::nullopt, {}, 1400);  // sidebar 232, list 584, pane 584
    const WindowLayout one(std::nullopt, {}, 700);   // compact: 64, then 636 for list and pane
    const struct {
        const char* name;
        WindowColumns columns;
        std::vector<Rect> frames;
    } cases[] = {
        {"two columns", {two, false},
         {{{5, 7}, {232, 800}}, {{237, 7}, {584, 800}}, {{821, 7}, {584, 800}}}},
        {"one column", {one, false},
         {{{5, 7}, {64, 800}}, {{69, 7}, {636, 800}}, {{69, 7}, {636, 800}}}},
        {"pane fills the window", {two, true},
         {{{5, 7}, {232, 800}}, {{237, 7}, {584, 800}}, bounds}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.columns.frames(bounds, 3), c.frames);
    }
    EXPECT_TRUE((WindowColumns{two, false}.frames(bounds, 2).empty()));
    EXPECT_TRUE((WindowColumns{two, false}.frames(bounds, 4).empty()));
}

class BackToListTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        ThreadSummary thread;
        thread.id = {"a", "t1"};
        model->openThread.set(thread);
        model->isReadingExpanded.set(true);
    }
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
};

TEST_F(BackToListTest, CollapsingKeepsTheThreadOpenAndClosingReturnsToTheList) {
    BackToListPlacement{true}.perform(*model);
    EXPECT_FALSE(model->isReadingExpanded.get());
    EXPECT_TRUE(model->openThread.get());

    BackToListPlacement{false}.perform(*model);
    EXPECT_FALSE(model->openThread.get());
}

}  // namespace
}  // namespace velmo
