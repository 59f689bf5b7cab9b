/*
 * Checks the key cap's requested sizes, the render nodes it draws and its hidden accessibility
 * state. Sizes are measured on widgets without a window, while the drawing test needs a presented
 * window so that the caps have an allocation. The accessibility check goes through
 * expectInAccessibleProcess().
 */
#include "app/design/key_hint.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct Measured {
    int width;
    int height;
};

// Keeps the natural size in both directions, each measured with -1, meaning no constraint from the
// other one. The minimum and the baselines are thrown away.
Measured measure(Gtk::Widget& widget) {
    int minimum = 0;
    int minimumBaseline = 0;
    int naturalBaseline = 0;
    Measured size{};
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, size.width, minimumBaseline, naturalBaseline);
    widget.measure(Gtk::Orientation::VERTICAL, -1, minimum, size.height, minimumBaseline, naturalBaseline);
    return size;
}

TEST(KeyHint, CapsOneCharacterInASquareAndWidensLongTextsOnlyInTheCappedStyles) {
    initGtkForTests();
    KeyHint one("K", KeyHint::Style::chip);
    EXPECT_EQ(measure(one).width, 18);
    EXPECT_EQ(measure(one).height, 18);
    KeyHint empty("", KeyHint::Style::onAccent);
    EXPECT_EQ(measure(empty).width, 18);
    EXPECT_EQ(measure(empty).height, 18);

    const std::string longKey = "Ctrl Shift Return";
    KeyHint chip(longKey, KeyHint::Style::chip);
    KeyHint plain(longKey, KeyHint::Style::plain);
    KeyHint quiet(longKey, KeyHint::Style::quiet);
    EXPECT_GT(measure(plain).width, 18);
    // The cap adds 8 to the text's width, so a plain key measuring 120 must measure 128 as a chip.
    // This holds because the plain text is already wider than the 18 minimum, as checked above.
    EXPECT_EQ(measure(chip).width, measure(plain).width + 8);
    EXPECT_EQ(measure(quiet).width, measure(plain).width);
    EXPECT_EQ(measure(chip).height, 18);
    EXPECT_EQ(KeyHint::space, "space");
}

TEST(KeyHint, DrawsARoundedGroundOnlyInTheCappedStyles) {
    initGtkForTests();
    Gtk::Window window;
    Gtk::Box row(Gtk::Orientation::HORIZONTAL);
    KeyHint chip("K", KeyHint::Style::chip);
    KeyHint quiet("K", KeyHint::Style::quiet);
    KeyHint empty("", KeyHint::Style::chip);
    row.append(chip);
    row.append(quiet);
    row.append(empty);
    window.set_child(row);
    window.present();
    // Width stays 0 until the first allocation, and a widget without a size has no useful drawing
    // to inspect.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chip.get_width() > 0; }));

    // The empty chip is included because its ground must be drawn even though there is no text.
    for (KeyHint* hint : {&chip, &empty}) {
        GskRenderNode* node = widgetRenderNode(*hint);
        const auto clips = renderNodes(node, GSK_ROUNDED_CLIP_NODE);
        ASSERT_EQ(clips.size(), 1u);
        const GskRoundedRect* shape = gsk_rounded_clip_node_get_clip(clips[0]);
        EXPECT_FLOAT_EQ(shape->corner[0].width, 4);
        EXPECT_FLOAT_EQ(shape->bounds.size.width, 18);
        EXPECT_FLOAT_EQ(shape->bounds.size.height, 18);
        // The node returned by the fixture is released here, after the last use of shape, which
        // points into it.
        gsk_render_node_unref(node);
    }
    GskRenderNode* quietNode = widgetRenderNode(quiet);
    EXPECT_TRUE(renderNodes(quietNode, GSK_ROUNDED_CLIP_NODE).empty());
    EXPECT_FALSE(renderNodes(quietNode, GSK_TEXT_NODE).empty());
    gsk_render_node_unref(quietNode);
    // The row and the hints are locals declared after the window and so die before it; detaching
    // them first leaves the window without a child when it is destroyed.
    window.unset_child();
    window.destroy();
}

TEST(KeyHintDeathTest, IsHiddenFromAssistiveTechnologies) {
    expectInAccessibleProcess([] {
        // Starts true and is and-ed with each style's result, so one failing style makes the whole
        // check false.
        bool hidden = true;
        for (const KeyHint::Style style : {KeyHint::Style::chip, KeyHint::Style::plain}) {
            KeyHint hint("K", style);
            // Returns null when the state matches, otherwise an allocated string with the actual
            // value, which is freed below; g_free() accepts null.
            char* wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(hint.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
            // The second call also asks that the state was set at all, beside the comparison of
            // its value.
            hidden = hidden && wrong == nullptr &&
                     gtk_test_accessible_has_state(GTK_ACCESSIBLE(hint.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN);
            g_free(wrong);
        }
        return hidden;
    });
}

}  // namespace
}  // namespace velmo
