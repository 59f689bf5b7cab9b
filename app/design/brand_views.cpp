/*
 * Draws a stack of template images at a fixed size, in the widget's current foreground colour. The
 * base class does the measuring and drawing, while the views built on it only supply a size and
 * their layers. Replacing the layers asks for a redraw and not for a new layout, because width and
 * height stay as they were at construction.
 */
#include "app/design/brand_views.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>

#include <cmath>
#include <string>
#include <utility>

#include "app/design/symbol_drawing.hpp"

namespace velmo {
namespace {

// The mark comes first and so lies beneath the letters, as the layers are drawn in list order.
std::vector<Lockup::Layer> lockupLayers(const Lockup& lockup) {
    std::vector<Lockup::Layer> layers{lockup.markLayer()};
    for (Lockup::Layer& letter : lockup.letterLayers()) layers.push_back(std::move(letter));
    return layers;
}

}  // namespace

BrandView::BrandView(const char* typeName, double width, double height, std::vector<Lockup::Layer> layers)
    : Glib::ObjectBase(typeName), width_(width), height_(height), layers_(std::move(layers)) {
    // One image named by the product; the layers drawn inside are no nodes of their own.
    const char* label = Lockup::accessibilityLabel.data();
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label, -1);
}

BrandView::~BrandView() = default;

void BrandView::setLayers(std::vector<Lockup::Layer> layers) {
    layers_ = std::move(layers);
    queue_draw();
}

Gtk::SizeRequestMode BrandView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void BrandView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                              int& naturalBaseline) const {
    // Rounded up so that a fractional size is not cut off: a width of 37.2 asks for 38 points.
    minimum = natural = static_cast<int>(std::ceil(orientation == Gtk::Orientation::HORIZONTAL ? width_ : height_));
    minimumBaseline = naturalBaseline = -1;
}

void BrandView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    const Gdk::RGBA color = get_style_context()->get_color();
    // Spare room is split evenly: an image 100 wide in a widget of 140 starts at 20.
    const graphene_point_t origin{static_cast<float>((get_width() - width_) / 2),
                                  static_cast<float>((get_height() - height_) / 2)};
    for (const Lockup::Layer& layer : layers_) {
        // Skipped before anything is saved or pushed, so the snapshot's stack stays balanced.
        if (layer.opacity <= 0) continue;
        gtk_snapshot_save(raw);
        const graphene_point_t offset{origin.x + static_cast<float>(layer.x), origin.y + static_cast<float>(layer.y)};
        gtk_snapshot_translate(raw, &offset);
        gtk_snapshot_push_opacity(raw, std::min(layer.opacity, 1.0));
        if (layer.blur > 0) gtk_snapshot_push_blur(raw, layer.blur);
        // Every layer is drawn on a canvas of the full image size; its own x and y shift that
        // whole canvas.
        const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width_), static_cast<float>(height_)}};
        cairo_t* cr = gtk_snapshot_append_cairo(raw, &bounds);
        drawTemplateImage(cr, layer.assetName, width_, height_, color);
        cairo_destroy(cr);
        // The pops mirror the pushes in reverse: the blur, under the same condition as its push,
        // then the opacity, then the saved position. A missing pop would draw the next layer
        // inside this one's effects.
        if (layer.blur > 0) gtk_snapshot_pop(raw);
        gtk_snapshot_pop(raw);
        gtk_snapshot_restore(raw);
    }
}

MarkView::MarkView(Mark mark)
    : BrandView("VelmoMark", mark.width(), mark.height, {Lockup::Layer{std::string(Mark::assetName)}}) {}

WordmarkView::WordmarkView(Wordmark wordmark)
    : BrandView("VelmoWordmark", wordmark.width(), wordmark.height, {Lockup::Layer{std::string(Wordmark::assetName)}}) {}

LockupView::LockupView(Lockup lockup) : BrandView("VelmoLockup", lockup.width(), lockup.height, lockupLayers(lockup)) {}

void LockupView::setLockup(const Lockup& lockup) { setLayers(lockupLayers(lockup)); }

}  // namespace velmo
