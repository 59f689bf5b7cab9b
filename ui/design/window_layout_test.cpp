/*
 * Pins how a window width and the stored choices become a sidebar state and a set of column
 * widths. Constructing a WindowLayout does the whole calculation, and the tests compare its fields
 * with exact numbers. The static functions go the other way: a drag or a toggle gives back the
 * choices to store, in the form the constructor takes. The JSON tests cover the written form of
 * those choices.
 */
#include "ui/design/window_layout.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <stdexcept>

#include "ui/design/layout.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using Widths = WindowLayout::ColumnWidths;

// Reading takes a missing key and an explicit null alike as unset. A value of another type, such
// as true, throws instead of being turned into a number.
TEST(WindowLayout, ColumnWidthsWriteOnlyTheWidthsThatAreSet) {
    EXPECT_EQ(json(Widths{}), json::object());
    EXPECT_EQ(json(Widths{.sidebar = 240, .list = std::nullopt}), json::parse(R"({"sidebar": 240.0})"));
    EXPECT_EQ(json::parse(R"({"list": 380.5, "sidebar": null})").get<Widths>(), (Widths{.sidebar = std::nullopt, .list = 380.5}));
    EXPECT_THROW((void)json::parse(R"({"list": true})").get<Widths>(), json::type_error);
}

// JSON has no NaN or infinity, and nlohmann::json would dump either as null, which reads back as
// an unset width. Throwing at conversion prevents that silent loss, even when the other width is
// good.
TEST(WindowLayout, ColumnWidthsRefuseToWriteAWidthThatIsNotFinite) {
    EXPECT_THROW(json(Widths{.sidebar = std::numeric_limits<double>::quiet_NaN(), .list = std::nullopt}), std::domain_error);
    EXPECT_THROW(json(Widths{.sidebar = 200, .list = std::numeric_limits<double>::infinity()}), std::domain_error);
}

TEST(WindowLayout, SidebarIsItsRawText) {
    EXPECT_EQ(json(WindowLayout::Sidebar::compact), json("compact"));
    EXPECT_EQ(json("full").get<WindowLayout::Sidebar>(), WindowLayout::Sidebar::full);
    EXPECT_THROW((void)json("Full").get<WindowLayout::Sidebar>(), json::type_error);
}

using Sidebar = WindowLayout::Sidebar;

// The fields up to width go into the constructor, the others are the expected results. An empty
// stored leaves the choice between full and compact to the window width and the stored sidebar
// width.
struct LayoutCase {
    const char* name;
    std::optional<Sidebar> stored;
    Widths columns;
    double width;
    Sidebar sidebar;
    bool isSingleColumn;
    double sidebarWidth, listWidth, paneWidth;
    // False once the window is under 420 plus the full sidebar. With the default 232 that is 652,
    // so 651 also turns a stored full into compact, while 900 keeps it.
    bool canToggleSidebar;
};

// The automatic sidebar is full from its own width plus 800, which is 420 for the list and 380 for
// the pane. With no stored list width the rest is halved and the list held between 420 and 680: at
// 1032 the rest is 800, half is 400, so the list gets 420 and the pane 380. In the single-column
// rows list and pane each get the whole rest, which stops at 0.
TEST(WindowLayout, LaysOutTheColumnsForTheWidthAndTheStoredChoices) {
    const LayoutCase cases[] = {
        {"below the automatic threshold", std::nullopt, {}, 1031, Sidebar::compact, false, 64, 483.5, 483.5, true},
        {"at the automatic threshold", std::nullopt, {}, 1032, Sidebar::full, false, 232, 420, 380, true},
        {"wide: the list stops at 680", std::nullopt, {}, 2000, Sidebar::full, false, 232, 680, 1088, true},
        {"too narrow for two columns", std::nullopt, {}, 600, Sidebar::compact, true, 64, 536, 536, false},
        {"narrower than the sidebar", std::nullopt, {}, 40, Sidebar::compact, true, 64, 0, 0, false},
        {"a wide stored sidebar moves the threshold", std::nullopt, {.sidebar = 360}, 1159, Sidebar::compact, false, 64, 547.5, 547.5, true},
        {"a wide stored sidebar at its threshold", std::nullopt, {.sidebar = 360}, 1160, Sidebar::full, false, 360, 420, 380, true},
        {"a narrow stored sidebar is 184", std::nullopt, {.sidebar = 100}, 984, Sidebar::full, false, 184, 420, 380, true},
        {"a narrow stored sidebar below 984", std::nullopt, {.sidebar = 100}, 983, Sidebar::compact, false, 64, 459.5, 459.5, true},
        {"a stored list keeps 380 for the pane", std::nullopt, {.list = 900}, 1332, Sidebar::full, false, 232, 720, 380, true},
        {"a stored list is at least 420", std::nullopt, {.list = 300}, 1332, Sidebar::full, false, 232, 420, 680, true},
        {"stored compact on a wide window", Sidebar::compact, {}, 1400, Sidebar::compact, false, 64, 668, 668, true},
        {"stored full below the threshold", Sidebar::full, {}, 900, Sidebar::full, true, 232, 668, 668, true},
        {"stored full too narrow for it", Sidebar::full, {}, 651, Sidebar::compact, true, 64, 587, 587, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowLayout layout(c.stored, c.columns, c.width);
        // Exact comparison of doubles works because the expected widths are whole or half numbers,
        // which binary floating point holds exactly.
        EXPECT_EQ(layout.sidebar, c.sidebar);
        EXPECT_EQ(layout.isSingleColumn, c.isSingleColumn);
        EXPECT_EQ(layout.sidebarWidth, c.sidebarWidth);
        EXPECT_EQ(layout.listWidth, c.listWidth);
        EXPECT_EQ(layout.paneWidth, c.paneWidth);
        EXPECT_EQ(layout.canToggleSidebar, c.canToggleSidebar);
    }
}

// The stored sidebar is held between 184 and 360 before the 800 is added, so 900 counts as 360 and
// gives 1160. The threshold itself is not narrow.
TEST(WindowLayout, IsNarrowBelowTheStoredSidebarPlus800) {
    EXPECT_TRUE(WindowLayout::isNarrow({}, 1031));
    EXPECT_FALSE(WindowLayout::isNarrow({}, 1032));
    EXPECT_TRUE(WindowLayout::isNarrow({.sidebar = 360}, 1159));
    EXPECT_FALSE(WindowLayout::isNarrow({.sidebar = 900}, 1160));
    EXPECT_TRUE(WindowLayout::isNarrow({.sidebar = 100}, 983));
    EXPECT_FALSE(WindowLayout::isNarrow({.sidebar = 100}, 984));
}

// A proposed 100 collapses the sidebar, while 150 is raised to 184. The upper limit is 360 or the
// window less 420, whichever is smaller: at 700 a proposed 300 becomes 280, and as 280 + 800 =
// 1080 is wider than the window, full has to be stored. At 600 only 180 would be left, under 184,
// so nothing changes.
TEST(WindowLayout, DraggingTheSidebarStoresAWidthOrCollapses) {
    const struct {
        const char* name;
        std::optional<Sidebar> stored;
        Widths columns;
        double proposed, width;
        WindowLayout::StoredChoices result;
    } cases[] = {
        {"collapsed on a wide window: compact", std::nullopt, {.list = 500}, 100, 1400, {Sidebar::compact, {.list = 500}}},
        {"collapsed below the threshold: automatic", Sidebar::full, {}, 100, 1000, {std::nullopt, {}}},
        {"past the widest: 360, automatic", Sidebar::compact, {.list = 500}, 500, 1400, {std::nullopt, {.sidebar = 360, .list = 500}}},
        {"below 184: 184", std::nullopt, {}, 150, 1400, {std::nullopt, {.sidebar = 184}}},
        {"limited by the window, below its threshold: full", std::nullopt, {}, 300, 700, {Sidebar::full, {.sidebar = 280}}},
        {"no room for a full sidebar: unchanged", Sidebar::compact, {.sidebar = 200}, 300, 600, {Sidebar::compact, {.sidebar = 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowLayout::draggingSidebar(c.proposed, c.stored, c.columns, c.width), c.result);
    }
}

// At 900, under the default 1032, the automatic state is compact: toggling stores full, and
// toggling again clears it, so the sidebar follows the window once more. At 651, under 232 + 420,
// full would not fit.
TEST(WindowLayout, TogglingStoresTheOppositeUnlessItIsTheAutomaticChoice) {
    const struct {
        const char* name;
        std::optional<Sidebar> stored;
        double width;
        std::optional<Sidebar> result;
    } cases[] = {
        {"automatic full: compact", std::nullopt, 1400, Sidebar::compact},
        {"stored compact on a wide window: back to automatic", Sidebar::compact, 1400, std::nullopt},
        {"automatic compact: full", std::nullopt, 900, Sidebar::full},
        {"stored full below the threshold: back to automatic", Sidebar::full, 900, std::nullopt},
        {"narrower than 420 + the sidebar: unchanged", Sidebar::compact, 651, Sidebar::compact},
        {"narrower, nothing stored: unchanged", std::nullopt, 651, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowLayout::toggledSidebar(c.stored, {}, c.width), c.result);
    }
}

// The argument is measured from the window's left edge, so the sidebar comes off first: 732 - 232
// = 500. The upper bound is the rest less the pane's 380, here 820, and not the 680 of the
// automatic split. A single column gives no width.
TEST(WindowLayout, DraggingTheListDividerKeepsBothColumnsInBounds) {
    const WindowLayout layout(std::nullopt, {}, 1432);  // rest 1200
    EXPECT_EQ(layout.listWidthDragging(232 + 500), 500);
    EXPECT_EQ(layout.listWidthDragging(300), 420);
    EXPECT_EQ(layout.listWidthDragging(1400), 820);
    EXPECT_EQ(WindowLayout(std::nullopt, {}, 600).listWidthDragging(300), std::nullopt);
}

// The sidebar stays: 1432 - 232 = 1200 goes to both list and pane, as in a narrow window. A layout
// that is already a single column comes back equal.
TEST(WindowLayout, APaneFillingTheWindowTakesTheListsPlace) {
    const WindowLayout layout(std::nullopt, {}, 1432);
    const WindowLayout filled = layout.withPaneFillingWindow(true);
    EXPECT_TRUE(filled.isSingleColumn);
    EXPECT_EQ(filled.listWidth, 1200);
    EXPECT_EQ(filled.paneWidth, 1200);
    EXPECT_EQ(filled.sidebarWidth, 232);
    EXPECT_EQ(layout.withPaneFillingWindow(false), layout);
    const WindowLayout single(std::nullopt, {}, 600);
    EXPECT_EQ(single.withPaneFillingWindow(true), single);
}

TEST(Layout, RowHeightFollowsTheDensity) {
    EXPECT_EQ(Layout::rowHeightFor(Layout::RowDensity::twoLine), 56);
    EXPECT_EQ(Layout::rowHeightFor(Layout::RowDensity::compact), 36);
}

}  // namespace
}  // namespace velmo
