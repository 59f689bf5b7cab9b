#include "ui/palette/palette_geometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/palette/palette_hover.hpp"

namespace velmo {
namespace {

// Sections of the given sizes; command ids are "s<section>c<index>".
std::vector<PaletteSection> sectionsOf(const std::vector<int>& sizes) {
    std::vector<PaletteSection> sections;
    for (std::size_t section = 0; section < sizes.size(); ++section) {
        PaletteSection made{.group = {"g" + std::to_string(section), "Group", static_cast<int>(section)}};
        for (int index = 0; index < sizes[section]; ++index) {
            made.commands.push_back({.id = "s" + std::to_string(section) + "c" + std::to_string(index), .title = "T"});
        }
        sections.push_back(std::move(made));
    }
    return sections;
}

TEST(PaletteGeometry, HoldsTheListLimitBetweenItsBounds) {
    const struct { const char* name; double content, limit; } cases[] = {
        {"short window", 300, 114}, {"bound below", 314, 114}, {"between", 500, 300},
        {"just under the top", 560, 360}, {"at the top", 561, 361}, {"tall window", 1200, 361}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(PaletteGeometry::listMaxHeight(c.content), c.limit);
    }
}

TEST(PaletteGeometry, SumsHeadersAndRowsAndHoldsThemToTheLimit) {
    EXPECT_DOUBLE_EQ(PaletteGeometry::contentHeight({}), 0);
    EXPECT_DOUBLE_EQ(PaletteGeometry::listHeight({}, 361), 0);
    EXPECT_DOUBLE_EQ(PaletteGeometry::listHeight(sectionsOf({2}), 361), 104);
    EXPECT_DOUBLE_EQ(PaletteGeometry::contentHeight(sectionsOf({10})), 408);
    EXPECT_DOUBLE_EQ(PaletteGeometry::listHeight(sectionsOf({10}), 114), 114);
    EXPECT_DOUBLE_EQ(PaletteGeometry::contentHeight(sectionsOf({2, 3})), 28 + 76 + 28 + 114);
}

TEST(PaletteGeometry, PlacesHeadersAndRowsByArithmetic) {
    const auto sections = sectionsOf({2, 3});
    EXPECT_DOUBLE_EQ(PaletteGeometry::headerTop(sections, 0), 0);
    EXPECT_DOUBLE_EQ(PaletteGeometry::headerTop(sections, 1), 104);
    EXPECT_EQ(PaletteGeometry::rowTop(sections, "s0c0"), 28);
    EXPECT_EQ(PaletteGeometry::rowTop(sections, "s1c2"), 104 + 28 + 76);
    EXPECT_EQ(PaletteGeometry::rowTop(sections, "missing"), std::nullopt);
}

TEST(PaletteGeometry, NarrowsThePanelInsideTheWindow) {
    EXPECT_DOUBLE_EQ(PaletteGeometry::panelWidth(1280), 560);
    EXPECT_DOUBLE_EQ(PaletteGeometry::panelWidth(500), 452);
    EXPECT_DOUBLE_EQ(PaletteGeometry::panelWidth(20), 0);
}

TEST(PaletteGeometry, RevealsWithTheLeastMovement) {
    EXPECT_DOUBLE_EQ(PaletteGeometry::revealing(50, 38, 0, 114), 0);      // in view
    EXPECT_DOUBLE_EQ(PaletteGeometry::revealing(100, 38, 0, 114), 24);    // below: bottom edge
    EXPECT_DOUBLE_EQ(PaletteGeometry::revealing(10, 38, 40, 114), 10);    // above: top edge
}

TEST(PaletteGeometry, ScrollsEachKeyboardMoveAsTheHighlightGoes) {
    // Two sections of three rows in a 114 pt view.
    const auto sections = sectionsOf({3, 3});
    std::optional<std::string> last;
    using Kind = PaletteGeometry::Scroll::Kind;

    EXPECT_EQ(PaletteGeometry::afterKeyboardMove(sections, std::nullopt, last).kind, Kind::none);
    EXPECT_EQ(last, std::nullopt);

    // Down through the list: each row comes into view at the bottom edge.
    double offset = 0;
    for (const char* id : {"s0c1", "s0c2", "s1c0", "s1c1"}) {
        SCOPED_TRACE(id);
        const auto scroll = PaletteGeometry::afterKeyboardMove(sections, std::string(id), last);
        EXPECT_EQ(scroll.kind, Kind::row);
        offset = PaletteGeometry::offsetFor(scroll, sections, offset, 114);
        EXPECT_EQ(last, id);
    }
    // s1c1 stands at 142 + 28 + 38 = 208; its bottom 246 at the view's bottom.
    EXPECT_DOUBLE_EQ(offset, 246 - 114);
    offset = PaletteGeometry::offsetFor(PaletteGeometry::afterKeyboardMove(sections, std::string("s1c2"), last),
                                        sections, offset, 114);
    EXPECT_DOUBLE_EQ(offset, 284 - 114);
    offset = PaletteGeometry::offsetFor(PaletteGeometry::afterKeyboardMove(sections, std::string("s1c1"), last),
                                        sections, offset, 114);
    EXPECT_DOUBLE_EQ(offset, 170) << "the row is in view";

    // Up onto the first row of the second section reveals its header (at 142), not just the row
    // (at 170, in view already).
    auto scroll = PaletteGeometry::afterKeyboardMove(sections, std::string("s1c0"), last);
    EXPECT_EQ(scroll, (PaletteGeometry::Scroll{.kind = Kind::header, .section = 1}));
    offset = PaletteGeometry::offsetFor(scroll, sections, offset, 114);
    EXPECT_DOUBLE_EQ(offset, 142);

    // Up to the first command of all shows the top, first header included.
    scroll = PaletteGeometry::afterKeyboardMove(sections, std::string("s0c2"), last);
    EXPECT_EQ(scroll.kind, Kind::row);
    offset = PaletteGeometry::offsetFor(scroll, sections, offset, 114);
    EXPECT_DOUBLE_EQ(offset, 104);
    scroll = PaletteGeometry::afterKeyboardMove(sections, std::string("s0c0"), last);
    EXPECT_EQ(scroll.kind, Kind::top);
    EXPECT_DOUBLE_EQ(PaletteGeometry::offsetFor(scroll, sections, offset, 114), 0);

    // Down onto a first row is an ordinary row move; an unlisted highlight scrolls nowhere.
    last = "s0c2";
    EXPECT_EQ(PaletteGeometry::afterKeyboardMove(sections, std::string("s1c0"), last).kind, Kind::row);
    scroll = PaletteGeometry::afterKeyboardMove(sections, std::string("gone"), last);
    EXPECT_DOUBLE_EQ(PaletteGeometry::offsetFor(scroll, sections, 40, 114), 40);
    EXPECT_EQ(last, "gone");
}

TEST(PaletteGeometry, SizesTheQuickSwitchList) {
    const struct { const char* name; std::size_t entries; double host, height; } cases[] = {
        {"two accounts", 2, 800, 76},
        {"twenty in a 500 pt host scroll", 20, 500, 400},
        {"twenty in a 200 pt host keep three rows", 20, 200, 120},
        {"none", 0, 800, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(PaletteGeometry::quickSwitchListHeight(c.entries, c.host), c.height);
    }
}

TEST(PaletteHover, OnlyRealMovementTakesTheHighlight) {
    PaletteHover hover;
    // The palette opens under a resting pointer: its first report only records it.
    EXPECT_FALSE(hover.pointerAt({200, 180}));
    // Rows scrolled under the resting pointer report the same window location.
    EXPECT_FALSE(hover.pointerAt({200, 180}));
    EXPECT_FALSE(hover.pointerAt({200, 180}));
    // The pointer moves.
    EXPECT_TRUE(hover.pointerAt({200, 181}));
    EXPECT_TRUE(hover.pointerAt({210, 220}));
    EXPECT_FALSE(hover.pointerAt({210, 220}));

    // Told where the pointer rests, the first report elsewhere is movement.
    PaletteHover told;
    told.restsAt({5, 5});
    EXPECT_FALSE(told.pointerAt({5, 5}));
    EXPECT_TRUE(told.pointerAt({5, 6}));

    // A row's report of the resting pointer comes through float transforms a hair off the place
    // the panel was told; a quarter pixel is still movement.
    PaletteHover rounded;
    rounded.restsAt({500, 267});
    EXPECT_FALSE(rounded.pointerAt({500.000030518, 266.999986649}));
    EXPECT_TRUE(rounded.pointerAt({500.25, 267}));
}

}  // namespace
}  // namespace velmo
