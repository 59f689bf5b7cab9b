/*
 * Checks the progress line through what it shows: the bar is read from the colour nodes of its
 * render tree, the sweep from the child widget, and the moving widths from layers(). ShownLine
 * gives the line a window 200 points wide, so a fraction of 0.5 is a width of 100. The accessible
 * value is checked without a window, as the constructor and setFraction set it themselves.
 */
#include "app/design/sync_progress_views.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <optional>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// The widths of the bar (a plain colour) and the sweep the line shows.
struct Drawn {
    // An empty bar means that no colour node was drawn. An empty sweep means a hidden widget,
    // which differs from 0: there the sweep is visible but has no width.
    std::optional<float> bar;
    std::optional<float> sweep;
    float barAlpha = 0;
};

Drawn drawnBy(SyncProgressLine& line) {
    Drawn drawn;
    GskRenderNode* node = widgetRenderNode(line);
    for (GskRenderNode* colour : renderNodes(node, GSK_COLOR_NODE)) {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(colour, &bounds);
        drawn.bar = bounds.size.width;
        drawn.barAlpha = gsk_color_node_get_color(colour)->alpha;
    }
    // The highlight may lie outside the edge at this moment: the sweep is read from its widget.
    if (line.sweep().get_visible()) drawn.sweep = static_cast<float>(line.sweep().width());
    // A widget that draws nothing can yield no node at all, so null has to be allowed for.
    if (node != nullptr) gsk_render_node_unref(node);
    return drawn;
}

// Keeps a line in a presented window for as long as the object lives. The constructor returns
// after the line has a width and frames have passed, so its first allocation, which sizes the
// sweep, is done.
struct ShownLine {
    Gtk::Window window;
    SyncProgressLine line;
    ShownLine(std::optional<double> fraction, bool reduced) : line(fraction, reduced) {
        window.set_default_size(200, 20);
        window.set_child(line);
        window.present();
        iterateMainLoopUntil([&] { return line.get_width() > 0; });
        waitForFrames(line);
    }
    // The line is a member and is destroyed after this body, so it is taken out of the window
    // while both still exist.
    ~ShownLine() {
        window.unset_child();
        window.destroy();
    }
};

// Covers known, unknown and out-of-range fractions with and without reduced motion. -1 behaves
// like 0 and 1.5 like 1, so the bar never leaves the 200 points.
TEST(SyncProgressLine, DrawsTheBarAndSweepTheFractionAndMotionCallFor) {
    initGtkForTests();
    const std::optional<float> none;
    const struct {
        std::optional<double> fraction;
        bool reduced;
        std::optional<float> bar, sweep;  // a sweep of no width draws nothing
    } cases[] = {
        {0.0, false, none, 0.f},      {0.5, false, 100.f, 100.f},   {0.5, true, 100.f, none},
        {-1.0, false, none, 0.f},     {1.5, false, 200.f, 200.f},   {std::nullopt, false, none, 200.f},
        {std::nullopt, true, 200.f, none},
    };
    for (const auto& c : cases) {
        ShownLine shown(c.fraction, c.reduced);
        ASSERT_EQ(shown.line.get_width(), 200);
        const Drawn drawn = drawnBy(shown.line);
        // An unknown fraction is printed as -99 when the check fails, a value that none of the
        // cases uses.
        EXPECT_EQ(drawn.bar, c.bar) << c.fraction.value_or(-99) << " " << c.reduced;
        EXPECT_EQ(drawn.sweep, c.sweep) << c.fraction.value_or(-99) << " " << c.reduced;
        if (drawn.bar) {
            EXPECT_NEAR(drawn.barAlpha, 0.6 * tokenColor(ColorToken::syncLine).get_alpha(), 1e-3);
        }
        EXPECT_EQ(shown.line.get_height(), 2);
    }
}

TEST(SyncProgressLine, AFractionChangeMovesOverAMomentUnlessReduced) {
    initGtkForTests();
    {
        ShownLine shown(0.2, false);
        shown.line.setFraction(0.6);
        EXPECT_TRUE(shown.line.isAnimating());
        // No frame has run since the change, so the bar is still at 0.2 of 200, which is 40. It
        // ends at 0.6 of 200, which is 120.
        EXPECT_NEAR(*shown.line.layers().barWidth, 40, 1e-9);
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !shown.line.isAnimating(); }));
        EXPECT_NEAR(*shown.line.layers().barWidth, 120, 1e-9);
    }
    // The line is still built with `reduced` false, so it is the process switch alone that removes
    // the animation and the sweep. It is put back at the end for the tests that follow.
    Motion::setSettings(MotionSettings{.reducesMotion = true});
    {
        ShownLine shown(0.2, false);
        shown.line.setFraction(0.6);
        EXPECT_FALSE(shown.line.isAnimating());
        EXPECT_NEAR(*shown.line.layers().barWidth, 120, 1e-9);
        EXPECT_EQ(shown.line.layers().sweepWidth, std::nullopt);
    }
    Motion::setSettings(MotionSettings{});
}

TEST(SyncSweep, CrossesWhileShown) {
    initGtkForTests();
    ShownLine shown(std::nullopt, false);
    // The elapsed time advances only in the sweep's tick callback, so passing 0.1 seconds shows
    // that the callback runs while the line is on screen.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.line.sweep().elapsed() > 0.1; }));
}

TEST(SyncProgressLineAccessibility, ReadsTheHundredfoldOfTheGivenFraction) {
    expectInAccessibleProcess([] {
        SyncProgressLine line(std::nullopt, false);
        auto* node = GTK_ACCESSIBLE(line.gobj());
        bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_PROGRESS_BAR);
        // Collects each outcome in `held`, so one early mismatch makes the final result false
        // whatever the later checks say.
        const auto check = [&](const char* value) {
            char* wrong = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, value);
            held = held && wrong == nullptr;
            g_free(wrong);
        };
        char* wrong = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, "Sync progress");
        held = held && wrong == nullptr;
        g_free(wrong);
        check("In progress");
        // The percentage is cut, not rounded: 99.9 reads as 99, so a sync isn't announced as
        // complete too early.
        line.setFraction(0.999);
        check("99 percent");
        // The spoken value comes from the fraction as given, so it can pass 100 although the bar
        // stops at the full width.
        line.setFraction(1.5);
        check("150 percent");
        return held;
    });
}

TEST(SyncStatusText, ShowsTheLineAsItIsWithItAsTooltip) {
    initGtkForTests();
    SyncStatusText text("Updated 2 minutes ago");
    EXPECT_EQ(text.get_text(), "Updated 2 minutes ago");
    EXPECT_EQ(text.get_tooltip_text(), "Updated 2 minutes ago");
    text.setLine("Syncing 12 messages");
    EXPECT_EQ(text.get_tooltip_text(), "Syncing 12 messages");
}

}  // namespace
}  // namespace velmo
