/*
 * Checks the drawn shapes by their path elements and points, and the helpers they rest on: raw
 * names, symbol equality and hashing, and the fill test of paths. Glyphs are mostly drawn into a
 * 24-point square, where the scale is 1 and the points can be compared with the box coordinates
 * directly.
 */
#include "ui/design/glyph.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ui/design/symbol.hpp"

namespace velmo {
namespace {

TEST(Glyph, RawTextsAreTheCaseNames) {
    const auto glyphs = allCases<Glyph>();
    ASSERT_EQ(glyphs.size(), 11u);
    EXPECT_EQ(glyphs.front(), Glyph::replyAll);
    EXPECT_EQ(glyphs.back(), Glyph::microphone);
    EXPECT_EQ(fromRaw<Glyph>("replyAll"), Glyph::replyAll);
    // Lookup is case-sensitive, so a capital first letter finds nothing.
    EXPECT_EQ(fromRaw<Glyph>("ReplyAll"), std::nullopt);
}

TEST(Glyph, StrokesTwoUnitsOfItsBoxWithRoundEnds) {
    const StrokeStyle at24 = glyphStrokeStyle(24);
    EXPECT_DOUBLE_EQ(at24.lineWidth, 2);
    EXPECT_EQ(at24.lineCap, LineCap::round);
    EXPECT_EQ(at24.lineJoin, LineJoin::round);
    EXPECT_DOUBLE_EQ(at24.miterLimit, 10);
    EXPECT_DOUBLE_EQ(glyphStrokeStyle(18).lineWidth, 1.5);
}

TEST(Glyph, WideBoxDrawsAtTheShorterSideInItsLeftSquare) {
    for (const Glyph glyph : allCases<Glyph>()) {
        SCOPED_TRACE(std::string(rawValue(glyph)));
        const ShapePath square = GlyphShape{glyph}.path({{0, 0}, {24, 24}});
        // The extra 12 points of width must change nothing, since the shorter side sets the scale.
        EXPECT_EQ(GlyphShape{glyph}.path({{0, 0}, {36, 24}}), square);
        // A Bézier curve stays within the hull of its control points, so these bounds also hold
        // the curves themselves, though not the stroke's width.
        const Rect bounds = square.controlPointBounds();
        EXPECT_GE(bounds.origin.x, 0);
        EXPECT_LE(bounds.origin.x + bounds.size.width, 24);
    }
    // A 48-point box in another place doubles the plus and moves it to the box's corner.
    const ShapePath plus = GlyphShape{Glyph::plus}.path({{10, 20}, {48, 60}});
    // Two bars of a move and a line each. The scale is min(48, 60) / 24 = 2, so (12, 5) lands on
    // (2 · 12 + 10, 2 · 5 + 20) = (34, 30).
    ASSERT_EQ(plus.elements().size(), 4u);
    EXPECT_EQ(plus.elements()[0].points[0], (Point{34, 30}));
    EXPECT_EQ(plus.elements()[1].points[0], (Point{34, 58}));
    EXPECT_EQ(plus.elements()[3].points[0], (Point{48, 44}));
}

TEST(Glyph, ReplyAllSqueezesItsArrowButNotItsSecondHead) {
    const ShapePath path = GlyphShape{Glyph::replyAll}.path({{0, 0}, {24, 24}});
    const auto& elements = path.elements();
    EXPECT_DOUBLE_EQ(elements.front().points[0].x, 22 + (2.15 - 22) * 0.76);
    // The second head follows the closed arrow unchanged.
    ASSERT_GE(elements.size(), 3u);
    // The second head is a move and two lines, so it starts three elements from the end.
    EXPECT_EQ(elements[elements.size() - 3].kind, ShapePath::Kind::move);
    EXPECT_EQ(elements[elements.size() - 3].points[0], (Point{8.2, 5.2}));
    EXPECT_EQ(elements.back().points[0], (Point{8.2, 18.8}));
}

TEST(Chevron, PointsDownAcrossItsRectangle) {
    const ShapePath chevron = Chevron{}.path({{10, 20}, {50, 40}});
    ASSERT_EQ(chevron.elements().size(), 3u);
    // The inset is 0.2 · 50 = 10 and the rise 0.15 · 40 = 6 about the middle height 40, giving 34
    // at the ends and 46 at the tip.
    EXPECT_EQ(chevron.elements()[0].points[0], (Point{20, 34}));
    EXPECT_EQ(chevron.elements()[1].points[0], (Point{35, 46}));
    EXPECT_EQ(chevron.elements()[2].points[0], (Point{50, 34}));
    EXPECT_EQ(Chevron::strokeStyle(), (StrokeStyle{1.5, LineCap::round, LineJoin::round, 10, {}, 0}));
}

TEST(Symbol, IsEqualAndHashedByCaseAndPayload) {
    const Symbol trash{Icon::trash};
    EXPECT_EQ(trash, Symbol{Icon::trash});
    EXPECT_NE(trash, Symbol{Icon::reply});
    // Both sets have a "copy" and a "forward": the case tells them apart.
    EXPECT_NE(Symbol{Icon::copy}, Symbol{Glyph::copy});
    // Unequal values may share a hash in general; this pins that the case takes part in it for
    // this pair.
    EXPECT_NE(std::hash<Symbol>{}(Symbol{Icon::forward}), std::hash<Symbol>{}(Symbol{Glyph::forward}));
    EXPECT_EQ(std::hash<Symbol>{}(trash), std::hash<Symbol>{}(Symbol{Icon::trash}));
}

TEST(ShapePath, FillsByTheNonZeroRule) {
    ShapePath path;
    path.addRoundedRect({{0, 0}, {10, 10}}, 2);
    path.addRoundedRect({{2, 2}, {6, 6}}, 1);  // the same direction: no hole
    // Both outlines wind the same way, so the count at the centre is 2, which is not zero.
    EXPECT_TRUE(path.contains({5, 5}));
    path.addRoundedRect({{2, 2}, {6, 6}}, 1, ShapePath::Direction::counterClockwise);
    // One reversed outline would only bring the count down to 1; it takes two to reach 0 and open
    // the hole.
    path.addRoundedRect({{2, 2}, {6, 6}}, 1, ShapePath::Direction::counterClockwise);
    EXPECT_FALSE(path.contains({5, 5}));  // +1 +1 −1 −1
    EXPECT_TRUE(path.contains({1, 5}));
    // The corner's arc is centred on (2, 2) with radius 2, and this point is about 2.69 away.
    EXPECT_FALSE(path.contains({0.1, 0.1}));  // cut off by the rounded corner
    EXPECT_FALSE(path.contains({11, 5}));

    ShapePath circle;
    circle.addArc({0, 0}, 5, 0, 6.283185307179586);
    EXPECT_TRUE(circle.contains({4.9, 0}));
    // 3.5 on both axes is about 4.95 from the centre, 3.6 about 5.09, on either side of the radius
    // 5.
    EXPECT_TRUE(circle.contains({3.5, 3.5}));
    EXPECT_FALSE(circle.contains({3.6, 3.6}));
}

}  // namespace
}  // namespace velmo
