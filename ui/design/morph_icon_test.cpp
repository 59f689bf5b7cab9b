/*
 * Checks the morphing icon from its glyph table up to its animations, and the morphing text's
 * animations after it. Glyph data flows from `geometry` into a `MorphIconShape`, and the resulting
 * path is probed with points just inside and just outside an expected edge, so a failure points at
 * a wrong width, position or turn. The last two tests write the process-wide motion settings. They
 * set the values they need first and put the defaults back at their end, because any test run
 * later in the same process reads the same object.
 */
#include "ui/design/morph_icon.hpp"

#include <string>

#include <gtest/gtest.h>

#include "ui/design/morphing_text.hpp"

namespace velmo {
namespace {

constexpr double kC = 12;  // every empty slot sits at the centre of the box

// Compares two paths element by element with a tolerance of 1e-9, since scaling inside `path` and
// transforming a finished path may round differently. The size assertion leaves this helper before
// the loop could index past the shorter path, but the calling test goes on. All three points count
// for each element, whatever its kind.
void expectSameOutline(const ShapePath& actual, const ShapePath& expected) {
    ASSERT_EQ(actual.elements().size(), expected.elements().size());
    for (std::size_t i = 0; i < actual.elements().size(); ++i) {
        EXPECT_EQ(actual.elements()[i].kind, expected.elements()[i].kind) << i;
        for (std::size_t p = 0; p < 3; ++p) {
            EXPECT_NEAR(actual.elements()[i].points[p].x, expected.elements()[i].points[p].x, 1e-9) << i;
            EXPECT_NEAR(actual.elements()[i].points[p].y, expected.elements()[i].points[p].y, 1e-9) << i;
        }
    }
}

TEST(MorphGlyph, GeometryHoldsTheTableSixteenValuesAndTurn) {
    // Plus and close, the two chevrons, and expand and collapse hold the same sixteen values and
    // differ only in the turn, so a morph within such a pair is a pure rotation. Changing a stroke
    // of one means changing its partner's row as well.
    const struct { MorphGlyph glyph; std::array<double, 16> values; double rotation; } cases[] = {
        {MorphGlyph::copy, {3, 3, 3, 15, 3, 3, 15, 3, kC, kC, kC, kC, 9, 9, 12, 12}, 0},
        {MorphGlyph::done, {10, 19, 5, 12.75, 10, 19, 19, 5, kC, kC, kC, kC, kC, kC, 0, 0}, 0},
        {MorphGlyph::plus, {12, 5, 12, 19, 5, 12, 19, 12, kC, kC, kC, kC, kC, kC, 0, 0}, 0},
        {MorphGlyph::close, {12, 5, 12, 19, 5, 12, 19, 12, kC, kC, kC, kC, kC, kC, 0, 0}, 45},
        {MorphGlyph::chevronDown, {4.8, 8.4, 12, 15.6, 12, 15.6, 19.2, 8.4, kC, kC, kC, kC, kC, kC, 0, 0}, 0},
        {MorphGlyph::chevronRight, {4.8, 8.4, 12, 15.6, 12, 15.6, 19.2, 8.4, kC, kC, kC, kC, kC, kC, 0, 0}, -90},
        {MorphGlyph::expand, {6.5, 17.5, 17.5, 6.5, 9, 6.5, 17.5, 6.5, 17.5, 6.5, 17.5, 15, kC, kC, 0, 0}, 0},
        {MorphGlyph::collapse, {6.5, 17.5, 17.5, 6.5, 9, 6.5, 17.5, 6.5, 17.5, 6.5, 17.5, 15, kC, kC, 0, 0}, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.glyph)));
        EXPECT_EQ(geometry(c.glyph).values, c.values);
        EXPECT_EQ(geometry(c.glyph).rotation, c.rotation);
    }
    EXPECT_EQ(fromRaw<MorphGlyph>("chevronDown"), MorphGlyph::chevronDown);
    EXPECT_EQ(fromRaw<MorphGlyph>("Copy"), std::nullopt);
    EXPECT_EQ(family(MorphGlyph::collapse), MorphGlyphFamily::arrow);
}

TEST(MorphGeometry, IsAVectorOfSixteenValuesAndATurn) {
    const MorphGeometry copy = geometry(MorphGlyph::copy);
    const MorphGeometry done = geometry(MorphGlyph::done);
    const MorphGeometry half = copy.interpolated(done, 0.5);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(half.values[i], (copy.values[i] + done.values[i]) / 2) << i;
    // Exact equality works across the two routes because these coordinates are short binary
    // fractions that add and halve without rounding: value 3 runs from 15 to 12.75 and gives
    // 13.875 either way.
    EXPECT_EQ(half, (copy + done).scale(0.5));
    EXPECT_EQ(done - done, MorphGeometry::zero());
    // The sixteen shared values cancel out, which leaves the square of the turn in degrees, 2025.
    EXPECT_DOUBLE_EQ(geometry(MorphGlyph::close).magnitudeSquared() - geometry(MorphGlyph::plus).magnitudeSquared(),
                     45.0 * 45.0);
    // chevronDown → chevronRight passes −45° halfway and changes nothing else.
    const MorphGeometry turning = geometry(MorphGlyph::chevronDown).interpolated(geometry(MorphGlyph::chevronRight), 0.5);
    EXPECT_EQ(turning.rotation, -45);
    EXPECT_EQ(turning.values, geometry(MorphGlyph::chevronDown).values);
    // A sheet given from its far corner is stored from its near one.
    const MorphSegment one{{1, 2}, {3, 4}};
    // Negative sizes run back from the origin: x spans 10 − 4 = 6 to 10 and y spans 10 − 2 = 8 to
    // 10, hence the near corner (6, 8) and the size 4 × 2.
    const MorphGeometry flipped({&one, 1}, Rect{{10, 10}, {-4, -2}}, 0);
    EXPECT_EQ(flipped.sheet(), (Rect{{6, 8}, {4, 2}}));
    EXPECT_EQ(flipped.segments()[0], one);
    EXPECT_EQ(flipped.segments()[2], MorphSegment::collapsed());
}

TEST(MorphIconShape, DrawsOnlyStrokesLongerThanAThousandth) {
    const Rect box{{0, 0}, {24, 24}};
    // 0.0005 long, half the length below which a stroke is dropped.
    const MorphSegment almostPoint{{12, 12}, {12.0005, 12}};
    const MorphSegment line{{4, 12}, {20, 12}};
    const MorphSegment both[] = {almostPoint, line};
    const ShapePath path = MorphIconShape{MorphGeometry(both, std::nullopt, 0), 2}.path(box);
    // The dropped stroke holds the first slot, so equality shows that it leaves no element behind
    // and does not disturb the stroke after it.
    EXPECT_EQ(path, (MorphIconShape{MorphGeometry({&line, 1}, std::nullopt, 0), 2}.path(box)));
    // Width 2 puts the edges one unit either side of y = 12, at 11 and 13.
    EXPECT_TRUE(path.contains({4, 12.9}));
    EXPECT_FALSE(path.contains({12, 13.1}));
    EXPECT_TRUE(path.contains({3.1, 12}));  // the round cap reaches past the end
    const MorphIconShape dot{MorphGeometry({&almostPoint, 1}, std::nullopt, 0), 2};
    EXPECT_TRUE(dot.path(box).isEmpty());
}

TEST(MorphIconShape, NeverDrawsAStrokeWiderThanItIsLong) {
    const MorphSegment shortLine{{11, 12}, {13, 12}};  // 2 long, asked 6 wide
    const ShapePath path = MorphIconShape{MorphGeometry({&shortLine, 1}, std::nullopt, 0), 6}.path({{0, 0}, {24, 24}});
    // The width is cut from 6 to the length 2, so the edge lies at y = 13 instead of 15.
    EXPECT_TRUE(path.contains({12, 12.9}));
    EXPECT_FALSE(path.contains({12, 13.2}));
    EXPECT_FALSE(path.contains({12, 14.5}));  // it would be inside at width 6
}

TEST(MorphIconShape, TheSheetIsARingUntilItsShorterSideVanishes) {
    const Rect box{{0, 0}, {24, 24}};
    const MorphIconShape copy{geometry(MorphGlyph::copy), 2};
    const ShapePath path = copy.path(box);
    EXPECT_TRUE(path.contains({21, 15}));    // on the sheet's right side
    EXPECT_FALSE(path.contains({15, 15}));   // inside the sheet
    EXPECT_TRUE(path.contains({3, 9}));      // on the back corner
    // With every slot collapsed only the sheet can draw, so an empty path speaks for the sheet
    // alone.
    const MorphSegment none[] = {MorphSegment::collapsed()};
    // The width of 12 does not save it: one side at or below 0.001 is enough to drop the sheet.
    EXPECT_TRUE((MorphIconShape{MorphGeometry(none, Rect{{9, 9}, {12, 0.0009}}, 0), 2}.path(box)).isEmpty());
    EXPECT_FALSE((MorphIconShape{MorphGeometry(none, Rect{{9, 9}, {12, 0.002}}, 0), 2}.path(box)).isEmpty());
    // Halfway to done the sheet has shrunk towards the centre but is still drawn.
    const ShapePath halfway = MorphIconShape{geometry(MorphGlyph::copy).interpolated(geometry(MorphGlyph::done), 0.5), 2}.path(box);
    // The sheet goes from (9, 9) sized 12 to (12, 12) sized 0, so halfway it starts at 10.5 and is
    // 6 wide. Its right side is at x = 16.5, no longer at 21.
    EXPECT_TRUE(halfway.contains({16.5, 14}));
    EXPECT_FALSE(halfway.contains({21, 15}));
}

TEST(MorphIconShape, TurnsAboutTheCentreAndFitsTheShorterSideCentred) {
    const MorphIconShape close{geometry(MorphGlyph::close), 2};
    const ShapePath square = close.path({{0, 0}, {24, 24}});
    // The strokes reach 7 units from the centre, which on a diagonal is about 4.95 along each
    // axis, so they end near 7.05 before the cap.
    EXPECT_TRUE(square.contains({7.2, 7.2}));   // the cross lies on the diagonals
    EXPECT_FALSE(square.contains({12, 6}));     // where plus has its upright stroke
    const MorphIconShape plus{geometry(MorphGlyph::plus), 2};
    EXPECT_TRUE(plus.path({{0, 0}, {24, 24}}).contains({12, 6}));
    // A 48 × 24 frame draws the same glyph in its middle square.
    const ShapePath wide = close.path({{0, 0}, {48, 24}});
    // The shorter side keeps the scale at 1, and the spare 24 points of width are split evenly, 12
    // on each side.
    expectSameOutline(wide, square.transformed(AffineTransform::translation(12, 0)));
    // In a 48-point square everything doubles, line width included.
    expectSameOutline(close.path({{0, 0}, {48, 48}}), square.transformed(AffineTransform::scale(2, 2)));
}

TEST(MorphIcon, StrokesTheGlyphWidthOfItsSizeUnlessGivenOne) {
    const MorphIcon todo{MorphGlyph::chevronDown, 10, std::nullopt, true};
    EXPECT_DOUBLE_EQ(todo.lineWidthPoints(), 10.0 * 2 / 24);
    EXPECT_DOUBLE_EQ(todo.shape().lineWidth, 2);  // the same in box units
    const MorphIcon thick{MorphGlyph::copy, 16, 3.0, true};
    // 3 points on a 16-point icon are 4.5 units of the 24-unit box, which `path` scales back to 3
    // points.
    EXPECT_DOUBLE_EQ(thick.shape().lineWidth, 3.0 * 24 / 16);
    EXPECT_EQ(thick.shape().geometry, geometry(MorphGlyph::copy));
}

TEST(MorphIcon, ChangesWithTheMorphSpringOrNotAtAll) {
    Motion::setSettings({});
    const MorphIcon morphing{MorphGlyph::copy, 16, std::nullopt, true};
    EXPECT_EQ(morphing.changeAnimation(false), Animation::spring(0.25, 1));
    EXPECT_FALSE(MorphIcon::crossFades(false));
    EXPECT_EQ(morphing.changeAnimation(true), Animation::easeOut(0.15));
    EXPECT_TRUE(MorphIcon::crossFades(true));
    const MorphIcon still{MorphGlyph::copy, 16, std::nullopt, false};
    EXPECT_EQ(still.changeAnimation(false), std::nullopt);
    EXPECT_EQ(still.changeAnimation(true), std::nullopt);

    // The ease-out stays at 0.15 s despite the slowdown, and the switch wins although the view
    // passes false.
    Motion::setSettings({.reducesMotion = true, .morphSlowdown = 4});
    EXPECT_TRUE(MorphIcon::crossFades(false));
    EXPECT_EQ(morphing.changeAnimation(false), Animation::easeOut(0.15));
    // The settings are replaced as a whole, so leaving out `reducesMotion` turns it off again. The
    // response becomes 0.25 × 4 = 1 s.
    Motion::setSettings({.morphSlowdown = 4});
    EXPECT_EQ(morphing.changeAnimation(false), Animation::spring(1, 1));
    Motion::setSettings({});
}

TEST(MorphingText, AnimatesOnlyAChangedText) {
    // The slowdown is set so that using the morph spring here by mistake would show up as a
    // response of 1 s.
    Motion::setSettings({.morphSlowdown = 4});
    const MorphingText title{"Reply"};
    EXPECT_EQ(title.changeAnimation("Reply", false), std::nullopt);
    EXPECT_EQ(title.changeAnimation("Reply all", false), Animation::spring(0.25, 1));  // never slowed
    EXPECT_EQ(title.changeAnimation("Reply all", true), Animation::easeOut(0.15));
    EXPECT_EQ(MorphingText::contentTransition(false), ContentTransition::interpolate);
    EXPECT_EQ(MorphingText::contentTransition(true), ContentTransition::opacity);
    Motion::setSettings({});
}

}  // namespace
}  // namespace velmo
