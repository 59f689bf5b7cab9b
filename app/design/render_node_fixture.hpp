#pragma once
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <vector>

#include "app/design/token_colors.hpp"
#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {

// The nodes of a render tree of one type, in drawing order, for tests that check what a widget
// drew.
inline void collectRenderNodes(GskRenderNode* node, GskRenderNodeType type, std::vector<GskRenderNode*>& found) {
    if (node == nullptr) return;
    if (gsk_render_node_get_node_type(node) == type) found.push_back(node);
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_CONTAINER_NODE:
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i) {
                collectRenderNodes(gsk_container_node_get_child(node, i), type, found);
            }
            break;
        case GSK_ROUNDED_CLIP_NODE: collectRenderNodes(gsk_rounded_clip_node_get_child(node), type, found); break;
        case GSK_CLIP_NODE: collectRenderNodes(gsk_clip_node_get_child(node), type, found); break;
        case GSK_TRANSFORM_NODE: collectRenderNodes(gsk_transform_node_get_child(node), type, found); break;
        case GSK_OPACITY_NODE: collectRenderNodes(gsk_opacity_node_get_child(node), type, found); break;
        case GSK_DEBUG_NODE: collectRenderNodes(gsk_debug_node_get_child(node), type, found); break;
        case GSK_BLUR_NODE: collectRenderNodes(gsk_blur_node_get_child(node), type, found); break;
        default: break;
    }
}

inline std::vector<GskRenderNode*> renderNodes(GskRenderNode* root, GskRenderNodeType type) {
    std::vector<GskRenderNode*> found;
    collectRenderNodes(root, type, found);
    return found;
}

// Whether the tree holds a border drawn all round in `colour` (the kit's focus ring is one).
inline bool hasBorderOfColor(GskRenderNode* root, const GdkRGBA& colour) {
    for (GskRenderNode* border : renderNodes(root, GSK_BORDER_NODE)) {
        if (gdk_rgba_equal(&gsk_border_node_get_colors(border)[0], &colour)) return true;
    }
    return false;
}

// Lets the widget's frame clock run two frames, so pending layout and drawing are done.
inline void waitForFrames(Gtk::Widget& widget) {
    int frames = 0;
    const guint id = gtk_widget_add_tick_callback(
        widget.gobj(),
        [](GtkWidget*, GdkFrameClock*, gpointer counter) -> gboolean {
            ++*static_cast<int*>(counter);
            return G_SOURCE_CONTINUE;
        },
        &frames, nullptr);
    iterateMainLoopUntil([&] { return frames >= 2; });
    gtk_widget_remove_tick_callback(widget.gobj(), id);
}

// What a shown widget draws, as a render tree the caller unrefs (null when it draws nothing). The
// widget's paintable holds the widget's image from its next drawing on.
inline GskRenderNode* widgetRenderNode(Gtk::Widget& shown) {
    GtkWidget* widget = shown.gobj();
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    gtk_widget_queue_draw(widget);
    waitForFrames(shown);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    return node;
}

// Whether a shown widget draws the kit's focus ring: a border in the accent colour.
inline bool drawsFocusRing(Gtk::Widget& shown) {
    GskRenderNode* node = widgetRenderNode(shown);
    const bool found = hasBorderOfColor(node, *tokenColor(ColorToken::accent).gobj());
    if (node != nullptr) gsk_render_node_unref(node);
    return found;
}

}  // namespace velmo
