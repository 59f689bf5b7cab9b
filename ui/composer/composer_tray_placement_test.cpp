/*
 * Checks the tray geometry with plain numbers, and the lookup that gives an open tray the
 * rectangle of the control it belongs to. The placement tests run tables of anchors through
 * place(), one for the origin and one for the transition corner, against the same 1000 by 800
 * overlay. The anchors test builds up one collection step by step, so its later expectations
 * depend on the marks made before them.
 */
#include "ui/composer/composer_tray_placement.hpp"

#include <gtest/gtest.h>

#include "ui/composer/composer_anchors.hpp"

namespace velmo {
namespace {

constexpr Size kOverlay{1000, 800};

Rect rectAt(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

}  // namespace

// The expected y is the anchor's bottom plus 8: for y 100 and height 30 that is 138. The panel
// turns upwards only when its bottom would pass 792. An anchor at 554 gives 592, and 592 + 200 =
// 792 still stays below; one at 700 gives 738, which is too low, so y becomes 700 - 8 - 200 = 492.
TEST(ComposerTrayPlacement, PlacesEachCase) {
    const struct {
        const char* name;
        Rect anchor;
        Size panel;
        Size overlay;
        Point origin;
    } cases[] = {
        {"left half: leading edges line up, 8 below", rectAt(100, 100, 80, 30), {300, 200}, kOverlay, {100, 138}},
        {"right half, wider panel: trailing edges line up", rectAt(800, 100, 100, 30), {300, 200}, kOverlay,
         {600, 138}},
        {"right half, narrower panel: leading edges line up", rectAt(600, 100, 320, 30), {300, 200}, kOverlay,
         {600, 138}},
        {"kept 8 from the leading edge", rectAt(2, 100, 40, 30), {300, 200}, kOverlay, {8, 138}},
        {"pushed in to keep 8 from the trailing edge", rectAt(300, 100, 40, 30), {800, 200}, kOverlay, {192, 138}},
        {"a panel of W - 8 or wider sits at 0", rectAt(400, 100, 80, 30), {992, 200}, kOverlay, {0, 138}},
        {"less than 16 left: at W - w - 8, inside the leading margin", rectAt(400, 100, 80, 30), {988, 200},
         kOverlay, {4, 138}},
        {"no room below opens above", rectAt(100, 700, 80, 30), {300, 200}, kOverlay, {100, 492}},
        {"exactly room below stays below", rectAt(100, 554, 80, 30), {300, 200}, kOverlay, {100, 592}},
        {"too tall both ways gives y 8", rectAt(100, 300, 80, 30), {300, 700}, kOverlay, {100, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerTrayPlacement::place(c.anchor, c.panel, c.overlay).origin, c.origin);
    }
}

// The halves are told apart by a strict comparison: the anchor at 460, 385 has its middle at
// exactly 500, 400 and so yields 0 on both axes.
TEST(ComposerTrayPlacement, GrowsFromTheCornerOfTheAnchorsQuarter) {
    const struct {
        const char* name;
        Rect anchor;
        UnitPoint corner;
    } cases[] = {
        {"top leading", rectAt(100, 100, 80, 30), {0, 0}},
        {"top trailing", rectAt(800, 100, 80, 30), {1, 0}},
        {"bottom leading", rectAt(100, 600, 80, 30), {0, 1}},
        {"bottom trailing", rectAt(800, 600, 80, 30), {1, 1}},
        {"a middle on the centre lines counts as top leading", rectAt(460, 385, 80, 30), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerTrayPlacement::place(c.anchor, {300, 100}, kOverlay).transitionAnchor, c.corner);
    }
}

TEST(ComposerAnchors, EachTrayFindsItsControlAndTheLaterMarkWins) {
    using Anchors = ComposerAnchorsOf<Rect>;
    Anchors anchors;
    Anchors::reduce(anchors, Anchors::mark(ComposerAnchor::send(), rectAt(1, 1, 1, 1)));
    Anchors::reduce(anchors, Anchors::mark(ComposerAnchor::recipients(ComposerField::cc), rectAt(2, 2, 2, 2)));
    // This second mark for send replaces the first, so the friction tray finds the rectangle of 3s
    // and not the one of 1s.
    Anchors::reduce(anchors, Anchors::mark(ComposerAnchor::send(), rectAt(3, 3, 3, 3)));

    // An ASSERT, because the next line reads through the pointer; an EXPECT would carry on and
    // dereference null.
    ASSERT_NE(anchors.anchorFor(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}})), nullptr);
    EXPECT_EQ(*anchors.anchorFor(ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}})), rectAt(3, 3, 3, 3));
    ASSERT_NE(anchors.anchorFor(ComposerTray::suggestions(ComposerField::cc)), nullptr);
    EXPECT_EQ(*anchors.anchorFor(ComposerTray::suggestions(ComposerField::cc)), rectAt(2, 2, 2, 2));
    // Another field's row is not this field's anchor.
    EXPECT_EQ(anchors.anchorFor(ComposerTray::suggestions(ComposerField::to)), nullptr);
    // Off screen: not drawn.
    EXPECT_EQ(anchors.anchorFor(ComposerTray::sendLater()), nullptr);
    EXPECT_EQ(anchors.anchorFor(ComposerTray::threadReminder(ThreadID{"a1", "t1"})), nullptr);
    // Writing help without its control opens at Send, and at its control once it is there.
    ASSERT_NE(anchors.anchorFor(ComposerTray::rewrite()), nullptr);
    EXPECT_EQ(*anchors.anchorFor(ComposerTray::rewrite()), rectAt(3, 3, 3, 3));
    anchors.add(ComposerAnchor::rewrite(), rectAt(4, 4, 4, 4));
    EXPECT_EQ(*anchors.anchorFor(ComposerTray::rewrite()), rectAt(4, 4, 4, 4));
}

}  // namespace velmo
