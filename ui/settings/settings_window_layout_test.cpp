#include "ui/settings/settings_window_layout.hpp"

#include <gtest/gtest.h>

#include "ui/settings/account_notes_state.hpp"

namespace velmo {
namespace {

using L = SettingsWindowLayout;

TEST(SettingsWindowLayoutTest, EightHundredIsTheFirstWideWidth) {
    EXPECT_FALSE(L::isNarrow(800));
    EXPECT_TRUE(L::isNarrow(799.5));
    EXPECT_EQ(L::listWidth(L::isNarrow(800)), 216);
    EXPECT_EQ(L::listWidth(L::isNarrow(799)), 148);
    EXPECT_EQ(L::contentInsets(false), (L::Insets{24, 24, 2, 32}));
    EXPECT_EQ(L::contentInsets(true), (L::Insets{8, 12, 2, 32}));
}

TEST(SettingsWindowLayoutTest, TrayEndsOnItsAnchorInsideTheWindow) {
    const Size tray{320, 120};
    const Size host{1000, 700};
    struct Case {
        const char* name;
        Rect anchor;
        L::TrayPlace expected;
    };
    const Case cases[] = {
        // Room everywhere: trailing edges line up, 8 below.
        {"middle", {{500, 100}, {80, 28}}, {{260, 136}, {1, 0}}},
        // Near the right edge: the tray ends 8 inside it.
        {"right edge", {{930, 100}, {68, 28}}, {{1000 - 320 - 8, 136}, {1, 0}}},
        // Near the left edge: never closer than 8.
        {"left edge", {{0, 100}, {60, 28}}, {{8, 136}, {1, 0}}},
        // Too low to fit below with 8 to spare: above, grown from the bottom trailing corner.
        {"too low", {{500, 560}, {80, 28}}, {{260, 560 - 8 - 120}, {1, 1}}},
        // Fits below with nothing to spare: 564 + 8 + 120 + 8 is the window's 700.
        {"just fits", {{500, 536}, {80, 28}}, {{260, 572}, {1, 1}}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(L::trayPlacement(each.anchor, tray, host), each.expected) << each.name;
    }
}

TEST(SettingsWindowLayoutTest, TrayInAWindowTooNarrowKeepsTheLeadingMargin) {
    const auto placed = L::trayPlacement({{10, 10}, {20, 20}}, {320, 100}, {300, 700});
    EXPECT_EQ(placed.origin.x, 8);
}

std::vector<AccountSummary> accounts(std::initializer_list<const char*> ids) {
    std::vector<AccountSummary> list;
    for (const char* id : ids) list.push_back({.id = id, .email = std::string(id) + "@example.com"});
    return list;
}

TEST(AccountNotesStateTest, FirstAccountIsOpenUntilAHeaderIsUsed) {
    AccountNotesState state;
    EXPECT_EQ(state.shownOpenID({}), std::nullopt);
    EXPECT_EQ(state.shownOpenID(accounts({"a", "b"})), "a");
    // Before any click, removing the first opens the next, which is then first.
    EXPECT_EQ(state.shownOpenID(accounts({"b"})), "b");

    state.toggle("b", accounts({"a", "b"}));
    EXPECT_EQ(state.shownOpenID(accounts({"a", "b"})), "b");
    // The chosen one stays open while listed, wherever it moves.
    EXPECT_EQ(state.shownOpenID(accounts({"c", "b"})), "b");
    // Opening another closes the open one.
    state.toggle("a", accounts({"a", "b"}));
    EXPECT_EQ(state.shownOpenID(accounts({"a", "b"})), "a");
}

TEST(AccountNotesStateTest, ClosingOrRemovingTheOpenAccountLeavesNoneOpen) {
    AccountNotesState state;
    state.toggle("a", accounts({"a", "b"}));  // the first one was open: this closes it
    EXPECT_EQ(state.shownOpenID(accounts({"a", "b"})), std::nullopt);
    // An account added after everything was closed opens nothing.
    EXPECT_EQ(state.shownOpenID(accounts({"a", "b", "c"})), std::nullopt);

    AccountNotesState opened;
    opened.toggle("b", accounts({"a", "b"}));
    EXPECT_EQ(opened.shownOpenID(accounts({"a"})), std::nullopt);
    // It comes back open if listed again: the choice is kept, not dropped.
    EXPECT_EQ(opened.shownOpenID(accounts({"a", "b"})), "b");
}

TEST(AccountNotesStateTest, PreviewIsTheFirstNonEmptyLine) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"Best\nAnn", "Best"},
        {"\n\nThird", "Third"},
        {"\r\n\r\nThird\r\nFourth", "Third"},
        {"\v\fAfter", "After"},
        {"\xC2\x85" "after NEL", "after NEL"},
        {"\xE2\x80\xA8\xE2\x80\xA9" "after separators", "after separators"},
        {"   \nSecond", "   "},
        {"", "(empty)"},
        {"\n\r\n\xE2\x80\xA8", "(empty)"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // a two-byte letter is no break
        {"\xE2\x80\x94 dash", "\xE2\x80\x94 dash"},
    };
    for (const Case& each : cases) EXPECT_EQ(accountNotePreview(each.text, "(empty)"), each.expected) << each.text;
}

TEST(AccountNotesStateTest, HeaderLabelNamesThePreviewOnlyWhileClosed) {
    EXPECT_EQ(accountNoteHeaderLabel("ann@example.com", "Best", false), "ann@example.com, Best");
    EXPECT_EQ(accountNoteHeaderLabel("ann@example.com", "Best", true), "ann@example.com");
}

}  // namespace
}  // namespace velmo
