#include "app/design/raised_surface.hpp"

#include <gtest/gtest.h>
#include <gtkmm/snapshot.h>

#include "app/design/render_node_fixture.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

TEST(RaisedSurface, DrawsAnOpaqueGroundItsShadowAndAOneDevicePixelHairlineOverTheContent) {
    initGtkForTests();
    const struct {
        const char* name;
        Elevation elevation;
        bool isDark;
        int scaleFactor;
        float shadowOpacity, blur, offsetY, hairline;
    } cases[] = {
        {"light card at 1x", Elevation::card, false, 1, 0.06f, 3, 1, 1},
        {"light tray at 2x", Elevation::tray, false, 2, 0.1f, 24, 8, 0.5f},
        {"dark card at 2x", Elevation::card, true, 2, 0.3f, 3, 1, 0.5f},
        {"dark tray at 1x", Elevation::tray, true, 1, 0.26f, 24, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Appearance appearance{.isDark = c.isDark};
        auto snapshot = Gtk::Snapshot::create();
        bool contentDrawn = false;
        raisedSurface(snapshot, 200, 100, RaisedSurfaceLook{c.elevation, 20, appearance, c.scaleFactor}, [&] {
            contentDrawn = true;
            const GdkRGBA mark{1, 0, 0, 1};
            const graphene_rect_t area{{10, 10}, {20, 20}};
            gtk_snapshot_append_color(snapshot->gobj(), &mark, &area);
        });
        EXPECT_TRUE(contentDrawn);
        GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
        ASSERT_NE(node, nullptr);

        const auto shadows = renderNodes(node, GSK_OUTSET_SHADOW_NODE);
        ASSERT_EQ(shadows.size(), 1u);
        const GdkRGBA* shadow = gsk_outset_shadow_node_get_color(shadows[0]);
        EXPECT_FLOAT_EQ(shadow->red + shadow->green + shadow->blue, 0);
        EXPECT_FLOAT_EQ(shadow->alpha, c.shadowOpacity);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_blur_radius(shadows[0]), c.blur);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_dy(shadows[0]), c.offsetY);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_dx(shadows[0]), 0);

        // Shadow, then the opaque ground, then the content, then the hairline on top.
        const auto colours = renderNodes(node, GSK_COLOR_NODE);
        ASSERT_EQ(colours.size(), 2u);
        const GdkRGBA* ground = gsk_color_node_get_color(colours[0]);
        EXPECT_FLOAT_EQ(ground->alpha, 1);
        EXPECT_TRUE(gdk_rgba_equal(ground, tokenColor(ColorToken::surfaceRaised, appearance).gobj()));
        const auto clips = renderNodes(node, GSK_ROUNDED_CLIP_NODE);
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_FLOAT_EQ(gsk_rounded_clip_node_get_clip(clips[0])->corner[0].width, 20);

        const auto borders = renderNodes(node, GSK_BORDER_NODE);
        ASSERT_EQ(borders.size(), 1u);
        EXPECT_FLOAT_EQ(gsk_border_node_get_widths(borders[0])[0], c.hairline);
        EXPECT_FLOAT_EQ(gsk_border_node_get_outline(borders[0])->bounds.size.width, 200);
        EXPECT_TRUE(gdk_rgba_equal(gsk_border_node_get_colors(borders[0]),
                                   tokenColor(ColorToken::separator, appearance).gobj()));
        ASSERT_EQ(gsk_render_node_get_node_type(node), GSK_CONTAINER_NODE);
        const guint last = gsk_container_node_get_n_children(node) - 1;
        EXPECT_EQ(gsk_container_node_get_child(node, last), borders[0]);
        gsk_render_node_unref(node);
    }
}

}  // namespace
}  // namespace velmo
