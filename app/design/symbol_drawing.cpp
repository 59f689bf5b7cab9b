/*
 * Draws a symbol with cairo by one of two routes: a glyph becomes a path that is stroked, while an
 * icon is rasterised by librsvg and serves as a mask, so its own colours are ignored and the
 * caller's colour fills it. Rasters pass through one static cache shared by the whole process and
 * held without a lock, so callers must stay on one thread. symbolTexture runs either route on a
 * surface of its own and hands the pixels to GDK, while a widget calls the drawing functions
 * directly on its snapshot's context.
 */
#include "app/design/symbol_drawing.hpp"

#include <glibmm/bytes.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "ui/design/glyph.hpp"
#include "ui/design/image_asset.hpp"

namespace velmo {
namespace {

// Lets a unique_ptr own a cairo surface. The deleter isn't run for a null pointer, so an empty
// Surface can stand for an image that could not be drawn.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// The image's coverage at a device size, drawn by librsvg; null when it is missing or unreadable.
Surface renderImage(std::string_view assetName, int width, int height) {
    const auto svg = imageAsset(assetName);
    if (!svg || width <= 0 || height <= 0) return nullptr;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg->data()), svg->size(), &error);
    if (handle == nullptr) {
        g_clear_error(&error);
        return nullptr;
    }
    // The images are stretched to their frame, as the views ask, not fitted by their aspect.
    rsvg_handle_set_dpi(handle, 96);
    gdouble svgWidth = 0;
    gdouble svgHeight = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(handle, &svgWidth, &svgHeight);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    cairo_t* cr = cairo_create(surface.get());
    // Maps the SVG's own units onto the pixels, each axis by itself: a 24 by 24 image asked for at
    // 48 by 36 is scaled by 2 and by 1.5. The viewport below can then stay in SVG units and still
    // cover the whole surface.
    if (svgWidth > 0 && svgHeight > 0) cairo_scale(cr, width / svgWidth, height / svgHeight);
    const RsvgRectangle viewport{0, 0, svgWidth, svgHeight};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // Context and handle are released before the result is looked at, so success and failure both
    // free them. The surface frees itself through its unique_ptr.
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        g_clear_error(&error);
        return nullptr;
    }
    cairo_surface_flush(surface.get());
    return surface;
}

// The returned surface belongs to the cache: callers must not destroy it. It stays valid because
// no entry is ever erased. Each pixel size is an entry of its own, so one icon shown at 20 and at
// 40 pixels is held twice.
cairo_surface_t* cachedImage(std::string_view assetName, int width, int height) {
    static std::map<std::tuple<std::string, int, int>, Surface, std::less<>> cache;
    auto key = std::make_tuple(std::string(assetName), width, height);
    auto found = cache.find(key);
    // A null result is stored as well, so an image that failed is not tried again at that size.
    // renderImage reads assetName and not the key, which is being moved in the same call.
    if (found == cache.end()) found = cache.emplace(std::move(key), renderImage(assetName, width, height)).first;
    return found->second.get();
}

}  // namespace

// Starts with cairo_new_path, so whatever path the context held is dropped rather than extended.
// In each element p[0] is the end point, and control points, where the kind has them, follow in
// p[1] and p[2].
void appendShapePath(cairo_t* cr, const ShapePath& path) {
    cairo_new_path(cr);
    double x = 0;
    double y = 0;
    for (const ShapePath::Element& element : path.elements()) {
        const auto& p = element.points;
        switch (element.kind) {
            case ShapePath::Kind::move: cairo_move_to(cr, p[0].x, p[0].y); break;
            case ShapePath::Kind::line: cairo_line_to(cr, p[0].x, p[0].y); break;
            case ShapePath::Kind::quad:
                // cairo has cubics only: a quad's control point sits two thirds along each handle.
                cairo_get_current_point(cr, &x, &y);
                // From (0, 0) to (6, 0) with the quad's control point at (3, 3), the cubic's
                // control points come out as (2, 2) and (4, 2).
                cairo_curve_to(cr, x + (p[1].x - x) * 2 / 3, y + (p[1].y - y) * 2 / 3, p[0].x + (p[1].x - p[0].x) * 2 / 3,
                               p[0].y + (p[1].y - p[0].y) * 2 / 3, p[0].x, p[0].y);
                break;
            case ShapePath::Kind::curve: cairo_curve_to(cr, p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y); break;
            case ShapePath::Kind::close: cairo_close_path(cr); break;
        }
    }
}

void applyStrokeStyle(cairo_t* cr, const StrokeStyle& style) {
    cairo_set_line_width(cr, style.lineWidth);
    cairo_set_line_cap(cr, style.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : style.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : style.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, style.miterLimit);
    // An empty dash array passes a count of 0, which turns dashing off in cairo, so a solid style
    // also clears a dash set earlier on the same context.
    cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()), style.dashPhase);
}

void drawTemplateImage(cairo_t* cr, std::string_view assetName, double width, double height, const Gdk::RGBA& color) {
    // Rendered at the device size, so the image stays sharp at any scale factor.
    double deviceWidth = width;
    double deviceHeight = height;
    cairo_user_to_device_distance(cr, &deviceWidth, &deviceHeight);
    // The distance is negative where the context flips an axis, hence the absolute value. Rounding
    // up gives a fraction of a pixel a whole one: 20 units at scale 2 ask for 40 pixels, 20.5
    // units at scale 1 for 21.
    const int pixelWidth = static_cast<int>(std::ceil(std::abs(deviceWidth)));
    const int pixelHeight = static_cast<int>(std::ceil(std::abs(deviceHeight)));
    cairo_surface_t* image = cachedImage(assetName, pixelWidth, pixelHeight);
    // Also taken when either pixel size is 0, which keeps the divisions below from dividing by
    // zero.
    if (image == nullptr) return;
    cairo_save(cr);
    // Undoes the device scale for the mask: 20 units over 40 pixels scale by 0.5, so on a context
    // of scale 2 one image pixel lands on one device pixel. The save and restore keep this scale
    // and the colour from the caller.
    cairo_scale(cr, width / pixelWidth, height / pixelHeight);
    cairo_set_source_rgba(cr, color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cairo_mask_surface(cr, image, 0, 0);
    cairo_restore(cr);
}

Glib::RefPtr<Gdk::Texture> symbolTexture(const Symbol& symbol, int size) {
    if (size <= 0) return {};
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
    cairo_t* cr = cairo_create(surface.get());
    bool drawn = true;
    if (const auto* glyph = std::get_if<Glyph>(&symbol)) {
        appendShapePath(cr, GlyphShape{*glyph}.path({{0, 0}, {static_cast<double>(size), static_cast<double>(size)}}));
        applyStrokeStyle(cr, glyphStrokeStyle(size));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
    } else {
        const std::string name = assetName(std::get<Icon>(symbol), false);
        // drawTemplateImage reports nothing back, so a missing image has to be noticed here for
        // the result to be null instead of a blank texture.
        drawn = imageAsset(name).has_value();
        if (drawn) drawTemplateImage(cr, name, size, size, Gdk::RGBA(0, 0, 0, 1));
    }
    cairo_destroy(cr);
    if (!drawn) return {};
    // cairo may still hold pending drawing, so it is flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // Glib::Bytes::create copies the pixels, so the texture outlives the surface, which is
    // destroyed on return. The stride is widened before the multiplication; at size 24 it is 96
    // bytes, 2304 in all.
    const auto bytes = Glib::Bytes::create(cairo_image_surface_get_data(surface.get()), static_cast<gsize>(stride) * size);
    // cairo's ARGB32 is premultiplied, in native byte order.
    const auto format = G_BYTE_ORDER == G_LITTLE_ENDIAN ? GDK_MEMORY_B8G8R8A8_PREMULTIPLIED : GDK_MEMORY_A8R8G8B8_PREMULTIPLIED;
    return Glib::wrap(gdk_memory_texture_new(size, size, format, bytes->gobj(), static_cast<gsize>(stride)));
}

}  // namespace velmo
