#include "app/design/row_ground_view.hpp"

#include <gtest/gtest.h>
#include <gtkmm/snapshot.h>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

GskRenderNode* drawnGround(RowGround ground, bool isDark, int scale) {
    auto snapshot = Gtk::Snapshot::create();
    drawRowGround(snapshot, 200, 40, ground, 12, isDark, scale);
    return gtk_snapshot_free_to_node(GTK_SNAPSHOT(g_object_ref(snapshot->gobj())));
}

TEST(RowGroundView, SelectedHasAHairlineOfOneDevicePixelAndAShadowOnlyInLight) {
    initGtkForTests();
    const struct {
        bool isDark;
        int scale;
        float hairline;
        bool shadow;
    } cases[] = {{false, 1, 1.0f, true}, {true, 1, 1.0f, false}, {true, 2, 0.5f, false}, {false, 2, 0.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dark " << c.isDark << " scale " << c.scale);
        GskRenderNode* node = drawnGround(RowGround::selected, c.isDark, c.scale);
        ASSERT_NE(node, nullptr);
        const auto borders = renderNodes(node, GSK_BORDER_NODE);
        ASSERT_EQ(borders.size(), 1u);
        EXPECT_FLOAT_EQ(gsk_border_node_get_widths(borders[0])[0], c.hairline);
        EXPECT_EQ(renderNodes(node, GSK_OUTSET_SHADOW_NODE).empty(), !c.shadow);
        EXPECT_EQ(renderNodes(node, GSK_COLOR_NODE).size(), 1u);
        gsk_render_node_unref(node);
    }
    GskRenderNode* hover = drawnGround(RowGround::hover, false, 1);
    EXPECT_TRUE(renderNodes(hover, GSK_BORDER_NODE).empty());
    EXPECT_EQ(renderNodes(hover, GSK_COLOR_NODE).size(), 1u);
    gsk_render_node_unref(hover);
    // Nothing at all at rest, so a parent's ground shows through.
    EXPECT_EQ(drawnGround(RowGround::none, false, 1), nullptr);
}

}  // namespace
}  // namespace velmo
