/*
 * Pins down the list height, the spoken row label and the icon footer of the chooser trays, and
 * the key caps of the account shortcuts. Most checks run from tables of cases, with a scoped trace
 * that names the failing case.
 */
#include "ui/trays/chooser_tray.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/trays/account_keys.hpp"

namespace velmo {
namespace {

// Thirty rows would need 30 · 40 − 4 = 1196. With 300 below, 300 − 92 = 208 remain; with 150 below
// just 58 remain, so the floor of 120 applies. The floor raises the room and not the list itself,
// which is why two rows in little room still take 76.
TEST(ChooserTray, TheAccountListShowsEveryRowItHasRoomForButNeverFewerThanThree) {
    const struct {
        const char* name;
        int rows;
        double roomBelow;
        double height;
    } cases[] = {
        {"one row", 1, 600, 36},
        {"five rows with room", 5, 600, 196},
        {"many rows, 300 below", 30, 300, 208},
        {"many rows, 150 below", 30, 150, 120},
        {"many rows, no room at all", 30, -40, 120},
        {"two rows with little room", 2, 100, 76},
        {"no rows", 0, 600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works here because all the measures are whole numbers, which a double
        // holds exactly.
        EXPECT_EQ(ChooserTray::accountListHeight(c.rows, c.roomBelow), c.height);
    }
}

TEST(ChooserTray, ARowSaysItsPartsAndLeavesOutAZeroCount) {
    // The locale is dereferenced without a check, so the test relies on en_US being found. Its
    // grouping is what turns 12345 into "12,345".
    const auto numbers = NumberFormatter::integer(*Locale::named("en_US"));
    const struct {
        const char* name;
        InboxTrayOption option;
        const char* spoken;
    } cases[] = {
        {"current with a count", {"a", "Ann", "ann@example.com", 3, true}, "Ann, ann@example.com, 3 unread, current"},
        {"count 0 is not said", {"b", "Ben", "ben@example.com", 0, false}, "Ben, ben@example.com"},
        {"no detail", {"accounts.add", "Add account…", std::nullopt, 0, false}, "Add account…"},
        {"grouped count", {"accounts.all", "All accounts", std::nullopt, 12345, true}, "All accounts, 12,345 unread, current"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooserTray::spokenLabel(c.option, numbers), c.spoken);
    }
}

TEST(ChooserTray, TheIconFooterNamesTheHighlightedIconWithSpacesForHyphens) {
    // Three icons make 0 to 2 the valid highlights, so 3 is the first index past the end.
    const std::vector<Icon> icons{Icon::mail, Icon::mailRead, Icon::folderUpload};
    EXPECT_EQ(ChooserTray::iconFooterText(icons, 1), "Use mail read");
    EXPECT_EQ(ChooserTray::iconFooterText(icons, 2), "Use folder upload");
    EXPECT_EQ(ChooserTray::iconFooterText(icons, 3), "Choose");  // the list shrank under the highlight
    EXPECT_EQ(ChooserTray::iconFooterText(icons, -1), "Choose");
    // With no icons even index 0 is out of range.
    EXPECT_EQ(ChooserTray::iconFooterText({}, 0), "Choose");
}

// The expected caps are the same as the fixed texts in the accessors, so binding one of these
// actions to another first stroke fails here.
TEST(AccountKeys, CapsShowTheTablesFirstStrokeOrTheFixedText) {
    EXPECT_EQ(AccountKeys::chooseAccount(), "G");
    EXPECT_EQ(AccountKeys::previousAccount(), ",");
    EXPECT_EQ(AccountKeys::nextAccount(), ".");
    EXPECT_EQ(AccountKeys::quickSwitch(), "Ctrl+Tab");
    EXPECT_EQ(AccountKeys::quickSwitchBack(), "Ctrl+Shift+Tab");
    // Made once: the same text object on every read.
    EXPECT_EQ(&AccountKeys::quickSwitch(), &AccountKeys::quickSwitch());

    // An action the table binds no key to shows the fixed text.
    EXPECT_EQ(AccountKeys::capText(ShortcutAction::showSpace(42), "G"), "G");
    // An empty optional picks the overload for a stroke, so the shortcut table takes no part in
    // this check.
    EXPECT_EQ(AccountKeys::capText(std::nullopt, "Ctrl+Tab"), "Ctrl+Tab");
}

}  // namespace
}  // namespace velmo
