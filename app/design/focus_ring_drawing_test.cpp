#include "app/design/focus_ring_drawing.hpp"

#include <gtest/gtest.h>
#include <gtkmm/snapshot.h>

#include "app/design/render_node_fixture.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(FocusRingDrawing, StrokesATwoPointAccentBandInsideOrAroundTheControl) {
    initGtkForTests();
    const struct {
        const char* name;
        FocusRing ring;
        float origin, width, radius;
    } cases[] = {
        {"inside", {8, true, true}, 0, 100, 8},
        {"around", {8, true, false}, -2, 104, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snapshot = Gtk::Snapshot::create();
        focusRing(snapshot, 100, 28, c.ring);
        GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
        const auto borders = renderNodes(node, GSK_BORDER_NODE);
        ASSERT_EQ(borders.size(), 1u);
        const GskRoundedRect* outline = gsk_border_node_get_outline(borders[0]);
        EXPECT_FLOAT_EQ(outline->bounds.origin.x, c.origin);
        EXPECT_FLOAT_EQ(outline->bounds.size.width, c.width);
        EXPECT_FLOAT_EQ(outline->corner[0].width, c.radius);
        EXPECT_FLOAT_EQ(gsk_border_node_get_widths(borders[0])[0], 2);
        EXPECT_TRUE(gdk_rgba_equal(gsk_border_node_get_colors(borders[0]), tokenColor(ColorToken::accent).gobj()));
        gsk_render_node_unref(node);
    }

    auto hidden = Gtk::Snapshot::create();
    focusRing(hidden, 100, 28, FocusRing{8, false, true});
    GskRenderNode* nothing = gtk_snapshot_to_node(hidden->gobj());
    EXPECT_TRUE(renderNodes(nothing, GSK_BORDER_NODE).empty());
    if (nothing != nullptr) gsk_render_node_unref(nothing);
}

}  // namespace
}  // namespace velmo
