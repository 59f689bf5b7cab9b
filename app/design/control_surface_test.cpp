/*
 * Tests the surface together with its readers: the states they receive, the press scale, the focus
 * ring and plain hover. Pointer crossings are emitted straight on the motion controllers, so hover
 * does not depend on where the real pointer is. The fixture owns a window, a button and a surface,
 * which tests needing layout or focus join up and then show. Settings shared by the whole process
 * are put back after use, as later tests read them too.
 */
#include "app/design/control_surface.hpp"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <vector>

#include "app/design/control_state_reader.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

using SurfacePhase = ControlState::Phase;

// Sends the widget's motion controller the pointer crossing the toolkit would.
void crossPointer(Gtk::Widget& widget, bool entering) {
    // The list is a new reference owned by the caller, as is each item taken from it, hence the
    // unref for every item and one for the list.
    GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        if (GTK_IS_EVENT_CONTROLLER_MOTION(controller)) {
            if (entering) {
                g_signal_emit_by_name(controller, "enter", 4.0, 4.0);
            } else {
                g_signal_emit_by_name(controller, "leave");
            }
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
}

// One call of a reader's content, kept so that the state and its animation can be checked as a
// pair.
struct Seen {
    ControlState state;
    std::optional<Animation> animation;
};

class ControlSurfaceTest : public testing::Test {
protected:
    void TearDown() override {
        // GTK's default settings outlive a single test, and a test here turns animations off.
        Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
        // The child is released before the members are destroyed, while the window is still
        // intact.
        window.unset_child();
        window.destroy();
    }

    void show() {
        // The test's X server keeps the pointer where an earlier test left it, which may be where
        // this window opens: it starts in the screen's far corner, away from the window.
        ASSERT_TRUE(xdotool("mousemove 1279 799"));
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && surface.get_width() > 0; }));
    }

    // Members are built in declaration order, so GTK is started before the first widget is made.
    GtkStarted started;
    Gtk::Window window;
    // Declared before the surface, which lets go of it as it goes.
    Gtk::Button child{"Send"};
    ControlSurface surface{PressSize::regular, 200, 8.0};
};

// The reader is made before its widget has a surface and picks it up through the parent change.
// Hover and press then survive a disabled spell, because the surface keeps both flags and only the
// enabled one changes.
TEST_F(ControlSurfaceTest, HandsItsStateToReadersAndKeepsHoverWhileDisabled) {
    std::vector<Seen> seen;
    ControlStateReader reader(child, [&](const ControlState& state, const std::optional<Animation>& animation) {
        seen.push_back({state, animation});
    });
    surface.setChild(&child);
    window.set_child(surface);
    show();
    // The constructor already calls the content once, so there is an entry before any input.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().state, ControlState{});

    crossPointer(surface, true);
    EXPECT_EQ(seen.back().state.phase(), SurfacePhase::hovered);
    EXPECT_EQ(seen.back().animation, std::nullopt);  // the hovered look shows at once

    surface.setPressed(true);
    surface.set_sensitive(false);
    EXPECT_EQ(reader.state().phase(), SurfacePhase::disabled);
    EXPECT_EQ(reader.state().fill(), ControlState::Fill::none);
    // A disabled control returns to full size even though its pressed flag is still set.
    EXPECT_DOUBLE_EQ(surface.targetScale(), 1);

    surface.set_sensitive(true);
    // The flags are hovered, pressed and enabled, in that order: the first two come back without
    // new input.
    EXPECT_EQ(seen.back().state, (ControlState{true, true, true}));
    surface.setPressed(false);
    EXPECT_EQ(seen.back().state.phase(), SurfacePhase::hovered);

    crossPointer(surface, false);
    EXPECT_EQ(seen.back().state.phase(), SurfacePhase::rest);
    // Leaving fades out over 0.12 seconds, while entering carried no animation.
    EXPECT_EQ(seen.back().animation, Animation::easeOut(0.12));
}

TEST_F(ControlSurfaceTest, AReaderOutsideAnySurfaceSeesAnEnabledControlAtRest) {
    Gtk::Label alone("alone");
    std::optional<ControlState> seen;
    ControlStateReader reader(alone, [&](const ControlState& state, const std::optional<Animation>&) { seen = state; });
    // Filled by the call made during construction, with no main loop turn needed.
    EXPECT_EQ(seen, ControlState{});

    // Moved into a surface, it follows that surface.
    surface.setChild(&alone);
    crossPointer(surface, true);
    EXPECT_EQ(seen, (ControlState{true, false, true}));
    // The label is local and the surface belongs to the fixture, so the label is detached before
    // it goes out of scope.
    surface.setChild(nullptr);
}

TEST_F(ControlSurfaceTest, ShrinksOnThePressSpringsUnlessMotionIsReduced) {
    surface.setChild(&child);
    window.set_child(surface);
    show();
    surface.setPressed(true);
    // 3 / 200 = 0.015, and 1 - 0.015 = 0.985.
    EXPECT_DOUBLE_EQ(surface.targetScale(), 0.985);  // regular, at most 3 points off 200
    // The target jumps at once while the shown scale follows frame by frame, so the main loop has
    // to run until it passes 0.99.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return surface.shownScale() < 0.99; }));
    surface.setPressed(false);
    EXPECT_DOUBLE_EQ(surface.targetScale(), 1);

    // The desktop's setting: colours still change, the scale stays.
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    surface.setPressed(true);
    EXPECT_EQ(surface.state().fill(), ControlState::Fill::strong);
    EXPECT_DOUBLE_EQ(surface.targetScale(), 1);
}

TEST_F(ControlSurfaceTest, NeverScalesWithoutAPressSizeOrUnderTheReducedMotionSwitch) {
    ControlSurface unscaled(std::nullopt, 0, std::nullopt);
    unscaled.setPressed(true);
    EXPECT_DOUBLE_EQ(unscaled.targetScale(), 1);

    // These settings are global to the process, so the old ones are kept for restoring below.
    const MotionSettings before = Motion::settings();
    Motion::setSettings(MotionSettings{.reducesMotion = true});
    ControlSurface large(PressSize::large, 600, std::nullopt);
    large.setPressed(true);
    EXPECT_DOUBLE_EQ(large.targetScale(), 1);
    Motion::setSettings(before);
    // Changing the settings does not touch a surface by itself; releasing and pressing again runs
    // the update that reads them.
    large.setPressed(false);
    large.setPressed(true);
    // 600 * 0.995 = 597, which is three points off the width.
    EXPECT_DOUBLE_EQ(large.targetScale(), 0.995);
}

TEST_F(ControlSurfaceTest, DrawsItsRingAroundTheControlOnlyWhileTheWindowShowsKeyboardFocus) {
    surface.setChild(&child);
    window.set_child(surface);
    show();
    // The button inside takes the focus, not the surface, so this also covers focus within.
    child.grab_focus();
    window.set_focus_visible(false);
    EXPECT_FALSE(surface.showsFocusRing());

    window.set_focus_visible(true);
    ASSERT_TRUE(surface.showsFocusRing());
    GskRenderNode* node = widgetRenderNode(surface);
    const auto borders = renderNodes(node, GSK_BORDER_NODE);
    // The child may draw borders of its own, so the ring is picked out by its geometry.
    bool ringFound = false;
    ASSERT_NE(node, nullptr);
    for (GskRenderNode* border : borders) {
        const GskRoundedRect* outline = gsk_border_node_get_outline(border);
        // The ring lies 2 points outside the surface: its origin is 0 - 2 = -2 and its corner
        // radius 8 + 2 = 10. Two points on both sides make it 4 wider than the surface.
        if (outline->bounds.origin.x == -2 && outline->corner[0].width == 10) {
            ringFound = true;
            EXPECT_FLOAT_EQ(outline->bounds.size.width, static_cast<float>(surface.get_width() + 4));
            EXPECT_FLOAT_EQ(gsk_border_node_get_widths(border)[0], 2);
        }
    }
    EXPECT_TRUE(ringFound);
    gsk_render_node_unref(node);

    Gtk::Button other("Other");
    ControlSurface ringless(PressSize::regular, 0, std::nullopt);
    ringless.setChild(&other);
    // Frees the fixture's surface of its child before another surface takes its place in the
    // window.
    surface.setChild(nullptr);
    window.set_child(ringless);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return ringless.get_mapped(); }));
    other.grab_focus();
    window.set_focus_visible(true);
    EXPECT_FALSE(ringless.showsFocusRing());
    // The window outlives the local surface, so it must let go of it here.
    window.unset_child();
}

TEST(HoverReader, ReportsNoHoverForADisabledWidgetAndFadesOnlyWhenLeaving) {
    initGtkForTests();
    Gtk::Label label("hint");
    std::vector<std::pair<bool, std::optional<Animation>>> seen;
    HoverReader reader(label, [&](bool hovered, const std::optional<Animation>& animation) {
        seen.emplace_back(hovered, animation);
    });
    crossPointer(label, true);
    // One entry from the constructor and one from the pointer entering.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), std::make_pair(true, std::optional<Animation>{}));
    // Disabling fades the hover out although the pointer has not moved.
    label.set_sensitive(false);
    EXPECT_FALSE(reader.isHovered());
    EXPECT_EQ(seen.back(), std::make_pair(false, std::optional<Animation>{Motion::hoverOut()}));
    label.set_sensitive(true);
    // The pointer was remembered as inside while the label was disabled, so hover returns without
    // a new crossing.
    EXPECT_TRUE(reader.isHovered());
    crossPointer(label, false);
    EXPECT_EQ(seen.back(), std::make_pair(false, std::optional<Animation>{Motion::hoverOut()}));
}

}  // namespace
}  // namespace velmo
