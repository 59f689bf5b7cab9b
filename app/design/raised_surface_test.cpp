/*
 * Checks the drawing of raised surfaces in two ways: by the render nodes they leave in a snapshot,
 * and by the pixels those nodes produce. The first test draws without a widget, which gives plain
 * nodes on every renderer, and takes the tree apart. The second needs a mapped widget, since the
 * choice of a kept image depends on the renderer of the widget's window. It then holds the image
 * against the plain nodes drawn with the same look, so the node path serves as the reference for
 * the image path.
 */
#include "app/design/raised_surface.hpp"

#include <gtest/gtest.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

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
        // The hairline is 1 / scaleFactor points, so 0.5 at 2x, while blur and offset are in
        // points and do not change with the scale. Light and dark differ only in the shadow's
        // opacity.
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
        // The content callback runs before this call returns, so it may capture locals by
        // reference and append to the same snapshot.
        raisedSurface(snapshot, 200, 100, RaisedSurfaceLook{c.elevation, 20, appearance, c.scaleFactor}, [&] {
            contentDrawn = true;
            const GdkRGBA mark{1, 0, 0, 1};
            const graphene_rect_t area{{10, 10}, {20, 20}};
            gtk_snapshot_append_color(snapshot->gobj(), &mark, &area);
        });
        EXPECT_TRUE(contentDrawn);
        // The snapshot still belongs to its RefPtr, so the node is taken without freeing it; the
        // node itself is the test's to unref.
        GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
        ASSERT_NE(node, nullptr);

        // The collected pointers are borrowed from the tree, so the root's unref has to stay after
        // the last check that uses them.
        const auto shadows = renderNodes(node, GSK_OUTSET_SHADOW_NODE);
        ASSERT_EQ(shadows.size(), 1u);
        const GdkRGBA* shadow = gsk_outset_shadow_node_get_color(shadows[0]);
        // Colour channels are not negative, so a sum of 0 means that each one is 0 and the shadow
        // is black.
        EXPECT_FLOAT_EQ(shadow->red + shadow->green + shadow->blue, 0);
        EXPECT_FLOAT_EQ(shadow->alpha, c.shadowOpacity);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_blur_radius(shadows[0]), c.blur);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_dy(shadows[0]), c.offsetY);
        EXPECT_FLOAT_EQ(gsk_outset_shadow_node_get_dx(shadows[0]), 0);

        // Shadow, then the opaque ground, then the content, then the hairline on top.
        const auto colours = renderNodes(node, GSK_COLOR_NODE);
        // The search goes down into the rounded clip and keeps drawing order, so the ground comes
        // first and the content's red mark second.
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
        // Shadow, clip, mark and border make four top-level nodes, which the snapshot wraps in a
        // container; the border must be the last, at index 3. Comparing pointers works because the
        // search returns the tree's own nodes.
        ASSERT_EQ(gsk_render_node_get_node_type(node), GSK_CONTAINER_NODE);
        const guint last = gsk_container_node_get_n_children(node) - 1;
        EXPECT_EQ(gsk_container_node_get_child(node, last), borders[0]);
        gsk_render_node_unref(node);
    }
}

// A widget drawn as a raised surface, a red square as its content: over its own area, or over an
// area of its own width at its start when it has one (as a capsule narrower than its bar).
class RaisedPanel final : public Gtk::Widget {
public:
    explicit RaisedPanel(std::optional<double> areaWidth = std::nullopt) : areaWidth_(areaWidth) {}

    // What it draws, unclipped: the shadow reaches past its bounds, where a widget paintable cuts.
    GskRenderNode* drawing() {
        // The panel must already be in a realized window, or no renderer is found and the backdrop
        // falls back to nodes. The caller unrefs the result.
        auto snapshot = Gtk::Snapshot::create();
        snapshot_vfunc(snapshot);
        return gtk_snapshot_to_node(snapshot->gobj());
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        auto content = [&] {
            const GdkRGBA mark{1, 0, 0, 1};
            const graphene_rect_t area{{10, 10}, {20, 20}};
            gtk_snapshot_append_color(snapshot->gobj(), &mark, &area);
        };
        if (!areaWidth_) {
            raisedSurface(*this, snapshot, Elevation::tray, 20, content);
            return;
        }
        // This overload reads nothing from the widget but its renderer, so the look is filled in
        // here with the values the other overload takes by itself.
        const RaisedSurfaceLook look{Elevation::tray, 20, currentAppearance(), get_scale_factor()};
        raisedSurface(*this, snapshot, *areaWidth_, get_height(), look, content);
    }

private:
    std::optional<double> areaWidth_;
};

// The pixels a node draws over `area` through `renderer`, as bytes.
std::vector<guchar> pixelsOf(GskRenderer* renderer, GskRenderNode* node, const graphene_rect_t& area) {
    // The viewport sets both the origin and the size of the texture: an area of 280 × 140 gives
    // 280 * 140 * 4 = 156800 bytes, four to a pixel, with no padding between rows.
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::vector<guchar> bytes(static_cast<std::size_t>(width) * height * 4);
    gdk_texture_download(texture, bytes.data(), static_cast<gsize>(width) * 4);
    g_object_unref(texture);
    return bytes;
}

TEST(RaisedSurface, OnTheSoftwareRendererAWidgetsBackdropIsPaintedFromAnImageThatMatchesTheNodes) {
    GtkStarted started;
    const struct {
        const char* name;
        std::optional<double> areaWidth;
        double drawnWidth;
    } cases[] = {
        {"over the widget's area", std::nullopt, 200},
        {"over an area narrower than the widget", 120, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gtk::Window window;
        RaisedPanel panel(c.areaWidth);
        // Even with 40 points added on each side this is 280 × 140 = 39200 square points, below
        // the 65536 above which a backdrop is drawn as nodes and not kept.
        panel.set_size_request(200, 60);
        for (const auto set : {&Gtk::Widget::set_margin_start, &Gtk::Widget::set_margin_end,
                               &Gtk::Widget::set_margin_top, &Gtk::Widget::set_margin_bottom}) {
            (panel.*set)(40);
        }
        window.set_child(panel);
        window.present();
        // The drawing uses the panel's allocated size, so being mapped is not enough: the width
        // must have reached the 200 that the expected drawing assumes.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return panel.get_mapped() && panel.get_width() == 200; }));
        GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.gobj()));
        // On another renderer the widget's backdrop is drawn as nodes, and the checks for a cairo
        // node below would not hold.
        if (!GSK_IS_CAIRO_RENDERER(renderer)) GTEST_SKIP() << "the images are for the software renderer only";

        // Twice: the second drawing takes the image the first one made. The images are made as the
        // widget draws, which needs no frame: the window's renderer is all it asks for.
        for (int drawing = 0; drawing < 2; ++drawing) {
            SCOPED_TRACE(drawing);
            GskRenderNode* drawn = panel.drawing();
            ASSERT_NE(drawn, nullptr);
            // One cairo node stands for both shadow and ground, so a shadow node here would mean
            // that the image was not used.
            EXPECT_TRUE(renderNodes(drawn, GSK_OUTSET_SHADOW_NODE).empty());
            EXPECT_EQ(renderNodes(drawn, GSK_CAIRO_NODE).size(), 1u);
            EXPECT_EQ(renderNodes(drawn, GSK_BORDER_NODE).size(), 1u) << "the hairline stays a node, over the content";

            auto snapshot = Gtk::Snapshot::create();
            // The look has to equal the panel's own in elevation, radius, appearance and scale, or
            // the two drawings would differ for reasons other than the image.
            const RaisedSurfaceLook look{Elevation::tray, 20, currentAppearance(), panel.get_scale_factor()};
            raisedSurface(snapshot, c.drawnWidth, 60, look, [&] {
                const GdkRGBA mark{1, 0, 0, 1};
                const graphene_rect_t area{{10, 10}, {20, 20}};
                gtk_snapshot_append_color(snapshot->gobj(), &mark, &area);
            });
            GskRenderNode* nodes = gtk_snapshot_to_node(snapshot->gobj());
            // In the panel's coordinates this reaches 40 points past its 200 × 60 on every side,
            // so the shadow outside the edge is compared as well as the ground.
            const graphene_rect_t area{{-40, -40}, {280, 140}};
            const auto fromImage = pixelsOf(renderer, drawn, area);
            const auto fromNodes = pixelsOf(renderer, nodes, area);
            ASSERT_EQ(fromImage.size(), fromNodes.size());
            int largest = 0;
            for (std::size_t i = 0; i < fromImage.size(); ++i) {
                // The bytes are promoted to int before the subtraction, so a negative difference
                // does not wrap. A channel of 127 against 128 still passes the limit of 1; 126
                // against 128 does not.
                largest = std::max(largest, std::abs(fromImage[i] - fromNodes[i]));
            }
            EXPECT_LE(largest, 1) << "the image's pixels are the nodes' own";
            gsk_render_node_unref(nodes);
            gsk_render_node_unref(drawn);
        }
        // The panel is destroyed before the window, being declared after it, so it leaves the
        // window first.
        window.unset_child();
        window.destroy();
    }
}

}  // namespace
}  // namespace velmo
