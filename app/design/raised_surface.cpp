#include "app/design/raised_surface.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "app/design/token_colors.hpp"

namespace velmo {
namespace {

// What the ground and shadow of a raised surface are drawn from.
struct Backdrop {
    GskRoundedRect shape;
    GdkRGBA shadow;
    float shadowX = 0;
    float shadowY = 0;
    float blur = 0;
    GdkRGBA ground;

    static Backdrop of(double width, double height, const RaisedSurfaceLook& look) {
        Backdrop made{};
        const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
        gsk_rounded_rect_init_from_rect(&made.shape, &bounds, static_cast<float>(look.radius));
        made.shadow = {0, 0, 0, static_cast<float>(ElevationShadow::opacity(look.elevation, look.appearance.isDark))};
        made.shadowX = static_cast<float>(ElevationShadow::offsetX(look.elevation));
        made.shadowY = static_cast<float>(ElevationShadow::offsetY(look.elevation));
        made.blur = static_cast<float>(ElevationShadow::radius(look.elevation));
        made.ground = *tokenColor(ColorToken::surfaceRaised, look.appearance).gobj();
        return made;
    }

    void append(GtkSnapshot* raw) const {
        gtk_snapshot_append_outset_shadow(raw, &shape, &shadow, shadowX, shadowY, 0, blur);
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, &ground, &shape.bounds);
        gtk_snapshot_pop(raw);
    }

    bool operator==(const Backdrop& other) const {
        bool sameCorners = true;
        for (int corner = 0; corner < 4; ++corner) {
            sameCorners = sameCorners && graphene_size_equal(&shape.corner[corner], &other.shape.corner[corner]);
        }
        return sameCorners && graphene_rect_equal(&shape.bounds, &other.shape.bounds) &&
               gdk_rgba_equal(&shadow, &other.shadow) &&
               shadowX == other.shadowX && shadowY == other.shadowY && blur == other.blur &&
               gdk_rgba_equal(&ground, &other.ground);
    }
};

// A backdrop drawn once into an image in device pixels, `origin` being its top-left corner in points.
struct BackdropImage {
    Backdrop backdrop;
    int scale = 1;
    graphene_point_t origin{};
    std::shared_ptr<cairo_surface_t> image;
};

// The software renderer blurs a shadow anew on every frame that repaints any part of it, and the
// floating bars and pills lie over the list, which every triage step repaints. Their backdrops are
// kept as images, the latest few; a backdrop larger than this many square points (a message card
// of some lines) is drawn as nodes, since its image would cost more memory than its shadow costs
// to draw. The kept images come to 2 MiB at the most at one device pixel per point.
constexpr std::size_t kKeptBackdrops = 8;
constexpr double kLargestKeptBackdrop = 64.0 * 1024.0;

std::shared_ptr<const BackdropImage> backdropImage(const Backdrop& backdrop, int scale) {
    static std::vector<std::shared_ptr<const BackdropImage>> kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->scale != scale || !((*it)->backdrop == backdrop)) continue;
        auto found = *it;
        kept.erase(it);
        kept.insert(kept.begin(), found);
        return found;
    }
    GtkSnapshot* drawing = gtk_snapshot_new();
    backdrop.append(drawing);
    GskRenderNode* node = gtk_snapshot_free_to_node(drawing);
    if (node == nullptr) return nullptr;
    graphene_rect_t bounds;
    gsk_render_node_get_bounds(node, &bounds);
    // On the device-pixel grid, so the image's pixels land where the nodes' would.
    const double left = std::floor(bounds.origin.x * scale);
    const double top = std::floor(bounds.origin.y * scale);
    const int width = static_cast<int>(std::ceil((bounds.origin.x + bounds.size.width) * scale) - left);
    const int height = static_cast<int>(std::ceil((bounds.origin.y + bounds.size.height) * scale) - top);
    if (width <= 0 || height <= 0 ||
        static_cast<double>(width) * height > kLargestKeptBackdrop * static_cast<double>(scale) * scale) {
        gsk_render_node_unref(node);
        return nullptr;
    }
    auto made = std::make_shared<BackdropImage>();
    made->backdrop = backdrop;
    made->scale = scale;
    made->origin = {static_cast<float>(left / scale), static_cast<float>(top / scale)};
    made->image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    // Placed by the surface's device offset and scale, as the renderer places its own targets.
    cairo_surface_t* target = made->image.get();
    cairo_surface_set_device_scale(target, scale, scale);
    cairo_surface_set_device_offset(target, -left, -top);
    cairo_t* cr = cairo_create(target);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_set_device_offset(target, 0, 0);
    cairo_surface_set_device_scale(target, 1, 1);
    gsk_render_node_unref(node);
    kept.insert(kept.begin(), made);
    if (kept.size() > kKeptBackdrops) kept.pop_back();
    return made;
}

void drawHairline(GtkSnapshot* raw, const GskRoundedRect& shape, const RaisedSurfaceLook& look) {
    // A border node lies inside its outline, so the hairline never spills past the shape.
    const auto hairline = 1.0f / static_cast<float>(look.scaleFactor > 0 ? look.scaleFactor : 1);
    const std::array<float, 4> widths{hairline, hairline, hairline, hairline};
    const GdkRGBA separator = *tokenColor(ColorToken::separator, look.appearance).gobj();
    const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
}

// The backdrop as nodes, then the content, then the hairline.
void drawAsNodes(GtkSnapshot* raw, const Backdrop& backdrop, const RaisedSurfaceLook& look,
                 const std::function<void()>& content) {
    backdrop.append(raw);
    if (content) content();
    drawHairline(raw, backdrop.shape, look);
}

}  // namespace

void raisedSurface(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height,
                   const RaisedSurfaceLook& look, const std::function<void()>& content) {
    drawAsNodes(snapshot->gobj(), Backdrop::of(width, height, look), look, content);
}

void raisedSurface(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, Elevation elevation, double radius,
                   const std::function<void()>& content) {
    const RaisedSurfaceLook look{elevation, radius, currentAppearance(), widget.get_scale_factor()};
    raisedSurface(widget, snapshot, widget.get_width(), widget.get_height(), look, content);
}

void raisedSurface(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height,
                   const RaisedSurfaceLook& look, const std::function<void()>& content) {
    GtkNative* native = gtk_widget_get_native(widget.gobj());
    GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
    const Backdrop backdrop = Backdrop::of(width, height, look);
    const auto kept = renderer != nullptr && GSK_IS_CAIRO_RENDERER(renderer)
                          ? backdropImage(backdrop, std::max(look.scaleFactor, 1))
                          : nullptr;
    GtkSnapshot* raw = snapshot->gobj();
    if (!kept) {
        drawAsNodes(raw, backdrop, look, content);
        return;
    }
    cairo_surface_t* image = kept->image.get();
    const graphene_rect_t area{kept->origin,
                               {static_cast<float>(cairo_image_surface_get_width(image)) / kept->scale,
                                static_cast<float>(cairo_image_surface_get_height(image)) / kept->scale}};
    cairo_t* cr = gtk_snapshot_append_cairo(raw, &area);
    cairo_translate(cr, area.origin.x, area.origin.y);
    cairo_scale(cr, 1.0 / kept->scale, 1.0 / kept->scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (content) content();
    drawHairline(raw, backdrop.shape, look);
}

}  // namespace velmo
