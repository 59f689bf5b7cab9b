/*
 * Drives a WindowState with divider moves and sidebar resizes and checks which widths it stores
 * and whom it tells. Observers hear of changed values, while onCommit is a separate call that a
 * list divider move does not make and a sidebar resize does.
 */
#include "ui/session/window_state.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

constexpr double kWide = 1600;

TEST(WindowState, ListDividerKeepsBothMinimumsAndIsQuietInOneColumn) {
    WindowState state;
    int changes = 0;
    int commits = 0;
    state.observe([&] { ++changes; });
    state.onCommit = [&](auto, const auto&) { ++commits; };

    const WindowLayout layout(std::nullopt, {}, kWide);
    state.moveListDivider(0, kWide);
    EXPECT_EQ(state.columns().list, 420);
    state.moveListDivider(kWide, kWide);
    // The pane's share shows only in a layout built from the stored widths: a drag to the far edge
    // still leaves it 380.
    const WindowLayout dragged(std::nullopt, state.columns(), kWide);
    EXPECT_EQ(dragged.paneWidth, 380);
    EXPECT_EQ(state.columns().sidebar, std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(commits, 0);

    WindowState narrow;
    narrow.moveListDivider(300, 700);
    EXPECT_EQ(narrow.columns(), WindowLayout::ColumnWidths{});
}

TEST(WindowState, ResizingTheSidebarCommitsEvenByZero) {
    WindowState state;
    std::vector<WindowLayout::ColumnWidths> committed;
    state.onCommit = [&](auto, const WindowLayout::ColumnWidths& columns) { committed.push_back(columns); };
    // A move by zero still hands over a definite width, the default one.
    state.resizeSidebar(0, kWide);
    ASSERT_EQ(committed.size(), 1U);
    EXPECT_EQ(committed[0].sidebar, WindowLayout::kDefaultSidebarWidth);

    state.resizeSidebar(-200, kWide);
    EXPECT_EQ(state.sidebarPreference(), WindowLayout::Sidebar::compact);
    EXPECT_EQ(committed.size(), 2U);
}

TEST(WindowState, SettingTheSameValueIsQuiet) {
    WindowState state;
    int changes = 0;
    state.observe([&] { ++changes; });
    // A fresh state already holds these two values, so neither call may notify.
    state.setSidebarPreference(std::nullopt);
    state.setColumns({});
    EXPECT_EQ(changes, 0);
    state.setSidebarPreference(WindowLayout::Sidebar::full);
    EXPECT_EQ(changes, 1);
    state.commit();  // without a handler: nothing to call
}

}  // namespace
}  // namespace velmo
