#include "app/design/subtle_scroller.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

// GDK 4.8 exports it without a public declaration; GTK calls it after a layout under the pointer.
extern "C" void gdk_surface_request_motion(GdkSurface* surface);

namespace velmo {
namespace {

Gtk::Widget* findByCssName(Gtk::Widget& root, const std::string& name) {
    if (root.get_css_name().raw() == name) return &root;
    for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (Gtk::Widget* found = findByCssName(*child, name)) return found;
    }
    return nullptr;
}

struct Knob {
    graphene_rect_t bounds{};
    float alpha = 0;
};

// The knob as the slider drew it, in the slider's coordinates with its margin box at 0.
std::optional<Knob> drawnKnob(Gtk::Widget& slider) {
    GskRenderNode* node = widgetRenderNode(slider);
    const auto colours = renderNodes(node, GSK_COLOR_NODE);
    std::optional<Knob> knob;
    if (colours.size() == 1) {
        knob.emplace();
        gsk_render_node_get_bounds(colours[0], &knob->bounds);
        knob->alpha = gsk_color_node_get_color(colours[0])->alpha;
    }
    if (node != nullptr) gsk_render_node_unref(node);
    return knob;
}

struct ScrolledList {
    Gtk::Window window;
    Gtk::ScrolledWindow scrolled;
    Gtk::Box content;
    Gtk::Widget* bar = nullptr;
    Gtk::Widget* slider = nullptr;

    explicit ScrolledList(int contentHeight) {
        window.set_default_size(200, 200);
        content.set_size_request(100, contentHeight);
        scrolled.set_child(content);
        useSubtleScroller(scrolled);
        useSubtleScroller(scrolled);
        window.set_child(scrolled);
        window.present();
        iterateMainLoopUntil([&] { return scrolled.get_height() > 0; });
        bar = scrolled.get_vscrollbar();
        slider = bar != nullptr ? findByCssName(*bar, "slider") : nullptr;
        waitForFrames(scrolled);
    }
    ~ScrolledList() {
        window.unset_child();
        window.destroy();
    }
};

float restAlpha() { return static_cast<float>(0.08 * tokenColor(ColorToken::textPrimary).get_alpha()); }

TEST(SubtleScroller, DrawsANarrowKnobInsetFromItsSlot) {
    initGtkForTests();
    // 200 of 1000 points shown: a slot of 40; of 100000: a slot too short for the knob.
    const struct {
        int contentHeight;
        float knobHeight;
    } cases[] = {{1000, 36}, {100000, 6}};
    for (const auto& c : cases) {
        ScrolledList list(c.contentHeight);
        ASSERT_NE(list.slider, nullptr);
        EXPECT_TRUE(list.scrolled.get_overlay_scrolling());
        // An overlay scrollbar shows only once the pointer comes near.
        ASSERT_TRUE(presentForInput(list.window, list.scrolled));
        ASSERT_TRUE(pointAtCentre(*list.bar));
        std::optional<Knob> knob;
        ASSERT_TRUE(iterateMainLoopUntil([&] { return (knob = drawnKnob(*list.slider)).has_value(); }))
            << c.contentHeight;
        EXPECT_FLOAT_EQ(knob->bounds.size.width, 6) << c.contentHeight;
        EXPECT_FLOAT_EQ(knob->bounds.size.height, c.knobHeight) << c.contentHeight;
        // 2 points in from the scrollbar's trailing edge, 10 points wide in all.
        double x = 0;
        double y = 0;
        ASSERT_TRUE(list.slider->translate_coordinates(*list.bar, knob->bounds.origin.x + 6, 0, x, y));
        EXPECT_NEAR(x, list.bar->get_width() - 2, 0.5) << c.contentHeight;
        EXPECT_EQ(list.bar->get_width(), 10) << c.contentHeight;
    }
}

TEST(SubtleScroller, DarkensWhileHoveredAndThroughoutADrag) {
    initGtkForTests();
    ScrolledList list(1000);
    ASSERT_NE(list.slider, nullptr);
    ASSERT_TRUE(presentForInput(list.window, list.scrolled));
    const auto alpha = [&] { return drawnKnob(*list.slider).value_or(Knob{}).alpha; };
    const float active = 2 * restAlpha();

    ASSERT_TRUE(pointAtCentre(*list.slider));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return std::abs(alpha() - active) < 0.002; }));

    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(pointAtCentre(list.content));
    ASSERT_TRUE(xdotool("mousemove_relative -- -150 0"));
    waitForFrames(list.scrolled);
    EXPECT_NEAR(alpha(), active, 0.002);
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return std::abs(alpha() - restAlpha()) < 0.002; }));
}

// After a layout that moves what lies under a still pointer, GTK asks its surface for a motion at
// that pointer (gdk_surface_request_motion), stamped with no time. Any subtle scroller keeps those
// from its knob, which a moved pointer still shows.
TEST(SubtleScroller, TheKnobStaysHiddenForMotionsRepeatedAtAStillPointer) {
    initGtkForTests();
    ScrolledList list(1000);
    ASSERT_NE(list.bar, nullptr);
    ASSERT_TRUE(presentForInput(list.window, list.scrolled));
    // The content reaches far below the view: the pointer goes to the middle of what shows.
    ASSERT_TRUE(pointAtCentre(list.scrolled));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return list.bar->get_opacity() > 0; }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return list.bar->get_opacity() == 0; }));
    double shown = 0;
    const gulong watched = g_signal_connect(list.bar->gobj(), "notify::opacity",
                                            G_CALLBACK(+[](GtkWidget* bar, GParamSpec*, double* most) {
                                                *most = std::max(*most, gtk_widget_get_opacity(bar));
                                            }),
                                            &shown);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(list.window.gobj()));
    for (int repeat = 0; repeat < 3; ++repeat) {
        gdk_surface_request_motion(surface);
        // The surface makes the motion when it next flushes its events, as it does for any input.
        gdk_frame_clock_request_phase(gdk_surface_get_frame_clock(surface), GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS);
        ASSERT_TRUE(waitForQuietFrames(gtk_widget_get_frame_clock(list.bar->gobj()), std::chrono::milliseconds(300)));
    }
    EXPECT_EQ(shown, 0) << "the knob showed for a motion repeated at the still pointer";

    ASSERT_TRUE(xdotool("mousemove_relative -- 0 20"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return shown > 0; }));
    g_signal_handler_disconnect(list.bar->gobj(), watched);
}

}  // namespace
}  // namespace velmo
