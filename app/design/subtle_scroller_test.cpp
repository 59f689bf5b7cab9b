#include "app/design/subtle_scroller.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <string>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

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

}  // namespace
}  // namespace velmo
