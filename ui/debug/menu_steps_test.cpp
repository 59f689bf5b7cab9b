/*
 * Checks the menu listing, name matching, label conversion, right-click parsing and the pending
 * pick on literal values, without opening a menu. The pending pick is the one case where the order
 * of the calls matters, as each expectation builds on the state left by those before it.
 */
#include "ui/debug/menu_steps.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(MenuSteps, TheMenuFileListsItemsKeysAndSeparators) {
    const std::vector<MenuFileItem> items{
        {.title = "Archive", .key = "A"},
        {.isSeparator = true},
        {.title = "Reply all", .key = "Shift+R", .isEnabled = false},
        {.title = "Copy subject", .isEnabled = false},
        {.title = "Open"},
    };
    // A disabled item keeps its key, and the mark follows it.
    EXPECT_EQ(menuFileText(items), "Archive  [A]\n---\nReply all  [Shift+R]  (disabled)\nCopy subject  (disabled)\nOpen");
    EXPECT_EQ(menuFileText({}), "");
}

TEST(MenuSteps, ANamePicksTheFirstItemWhoseTitleItSpellsWithDashes) {
    const std::vector<MenuFileItem> items{
        {.title = "Reply"}, {.isSeparator = true}, {.title = "Reply all"}, {.title = "Reply all"}, {.title = "Archive"},
    };
    // Separators keep their place in the count, so the first "Reply all" is 2. The equal title at
    // 3 is never reached.
    EXPECT_EQ(menuItemNamed(items, "Reply-all"), 2u);
    EXPECT_EQ(menuItemNamed(items, "Archive"), 4u);
    // The misses cover a name with a space, a different case, the text a separator is listed as,
    // and an empty name.
    EXPECT_FALSE(menuItemNamed(items, "Reply all"));
    EXPECT_FALSE(menuItemNamed(items, "archive"));
    EXPECT_FALSE(menuItemNamed(items, "---"));
    EXPECT_FALSE(menuItemNamed(items, ""));
}

TEST(MenuSteps, TitlesLoseTheirMnemonicMarks) {
    EXPECT_EQ(shownMenuTitle("Cu_t"), "Cut");
    EXPECT_EQ(shownMenuTitle("my__label"), "my_label");
    EXPECT_EQ(shownMenuTitle("Archive"), "Archive");
    // A mark with no character after it disappears.
    EXPECT_EQ(shownMenuTitle("end_"), "end");
}

TEST(MenuSteps, KeysAreWrittenAsTheShortcutTableWritesThem) {
    // Includes modifiers in lower case, two modifiers together, and keys without a table label
    // ("Page_Up", "F5"), which keep their names.
    const struct {
        const char* accelerator;
        const char* label;
    } cases[] = {
        {"a", "A"},
        {"<Shift>r", "Shift+R"},
        {"<Control>1", "Ctrl+1"},
        {"<Primary><Shift>z", "Ctrl+Shift+Z"},
        {"<control>comma", "Ctrl+,"},
        {"ISO_Enter", "Enter"},
        {"Delete", "Delete"},
        {"space", "Space"},
        {"Escape", "Esc"},
        {"Down", "\u2193"},
        {"<Alt>Left", "Alt+\u2190"},
        {"<Control><Alt>k", "Ctrl+Alt+K"},
        {"Page_Up", "Page_Up"},
        {"<Shift>F5", "Shift+F5"},
    };
    // The accelerator is added to the message because the loop shares one expectation.
    for (const auto& each : cases) EXPECT_EQ(menuKeyLabel(each.accelerator), each.label) << each.accelerator;
}

TEST(MenuSteps, ARightClickNeedsAPointBeforeItsItem) {
    EXPECT_EQ(rightClickArgument("200,300>Archive"),
              (RightClickArgument{.point = {200, 300}, .item = std::string("Archive")}));
    EXPECT_EQ(rightClickArgument("200,300"), (RightClickArgument{.point = {200, 300}}));
    // An empty item reads the same as none at all.
    EXPECT_EQ(rightClickArgument("200,300>"), (RightClickArgument{.point = {200, 300}}));
    // Only the first ">" cuts: the rest belongs to the name.
    EXPECT_EQ(rightClickArgument("200,300>a>b"), (RightClickArgument{.point = {200, 300}, .item = std::string("a>b")}));
    EXPECT_FALSE(rightClickArgument(">Archive"));
    // A single number is not a point, even with an item behind it.
    EXPECT_FALSE(rightClickArgument("200>Archive"));
    EXPECT_FALSE(rightClickArgument(""));
}

TEST(MenuSteps, OnlyATopLevelMenuTakesThePendingPick) {
    PendingMenuPick pick;
    EXPECT_FALSE(pick.menuOpened(false));
    pick.set("Archive");
    EXPECT_FALSE(pick.menuOpened(true));  // a submenu leaves it for the next menu
    EXPECT_EQ(pick.pending(), "Archive");
    EXPECT_EQ(pick.menuOpened(false), "Archive");
    EXPECT_FALSE(pick.pending());
    // The pick was handed out once and does not repeat for a second menu.
    EXPECT_FALSE(pick.menuOpened(false));
    pick.set("dump");
    // Setting none withdraws a pick that no menu has taken yet.
    pick.set(std::nullopt);
    EXPECT_FALSE(pick.menuOpened(false));
}

}  // namespace
}  // namespace velmo
