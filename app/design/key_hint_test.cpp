#include "app/design/key_hint.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include <unistd.h>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

struct Measured {
    int width;
    int height;
};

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
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chip.get_width() > 0; }));

    for (KeyHint* hint : {&chip, &empty}) {
        GskRenderNode* node = widgetRenderNode(*hint);
        const auto clips = renderNodes(node, GSK_ROUNDED_CLIP_NODE);
        ASSERT_EQ(clips.size(), 1u);
        const GskRoundedRect* shape = gsk_rounded_clip_node_get_clip(clips[0]);
        EXPECT_FLOAT_EQ(shape->corner[0].width, 4);
        EXPECT_FLOAT_EQ(shape->bounds.size.width, 18);
        EXPECT_FLOAT_EQ(shape->bounds.size.height, 18);
        gsk_render_node_unref(node);
    }
    GskRenderNode* quietNode = widgetRenderNode(quiet);
    EXPECT_TRUE(renderNodes(quietNode, GSK_ROUNDED_CLIP_NODE).empty());
    EXPECT_FALSE(renderNodes(quietNode, GSK_TEXT_NODE).empty());
    gsk_render_node_unref(quietNode);
    window.unset_child();
    window.destroy();
}

// The test programs start GTK without accessibility, where nothing a widget says of itself is
// kept; a fresh process with GTK's test backend keeps it, as the desktop's bridge would.
TEST(KeyHintDeathTest, IsHiddenFromAssistiveTechnologies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* before = std::getenv("GTK_A11Y");
    const std::string restore = before != nullptr ? before : "";
    setenv("GTK_A11Y", "test", 1);
    EXPECT_EXIT(
        {
            initGtkForTests();
            bool hidden = true;
            {
                for (const KeyHint::Style style : {KeyHint::Style::chip, KeyHint::Style::plain}) {
                    KeyHint hint("K", style);
                    char* wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(hint.gobj()),
                                                                  GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
                    hidden = hidden && wrong == nullptr && gtk_test_accessible_has_state(GTK_ACCESSIBLE(hint.gobj()),
                                                                                         GTK_ACCESSIBLE_STATE_HIDDEN);
                    g_free(wrong);
                }
            }
            // _exit: the child must not run the parent's exit-time destructors, among them the
            // test runner's listeners, which the runner takes back only when the run returns.
            _exit(hidden ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    setenv("GTK_A11Y", restore.c_str(), 1);
}

}  // namespace
}  // namespace velmo
