/*
 * Shows one symbol as a widget of fixed size: measuring depends on the size alone, and the
 * snapshot centres the square in whatever room the parent gave, then draws it through the shared
 * symbol drawing functions. The colour is read from the style at each snapshot, so none is stored
 * here.
 */
#include "app/design/symbol_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

#include "app/design/symbol_drawing.hpp"
#include "ui/design/glyph.hpp"

namespace velmo {

SymbolView::SymbolView(Symbol symbol, double size, bool isFilled)
    : Glib::ObjectBase("VelmoSymbolView"), symbol_(symbol), size_(size), isFilled_(isFilled) {}

SymbolView::~SymbolView() = default;

// A redraw is enough, with no new measuring, because the requested size doesn't depend on the
// symbol.
void SymbolView::setSymbol(Symbol symbol, bool isFilled) {
    if (symbol == symbol_ && isFilled == isFilled_) return;
    symbol_ = symbol;
    isFilled_ = isFilled;
    queue_draw();
}

Gtk::SizeRequestMode SymbolView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SymbolView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    // A size of 17.5 asks for 18, so the square is not cut. A baseline of -1 tells GTK there is
    // none.
    minimum = natural = static_cast<int>(std::ceil(size_));
    minimumBaseline = naturalBaseline = -1;
}

void SymbolView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double x = (get_width() - size_) / 2;
    const double y = (get_height() - size_) / 2;
    const Gdk::RGBA color = get_style_context()->get_color();
    const graphene_rect_t bounds{{static_cast<float>(x), static_cast<float>(y)},
                                 {static_cast<float>(size_), static_cast<float>(size_)}};
    // The context belongs to this method and must be destroyed below, which completes the node.
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    if (const auto* glyph = std::get_if<Glyph>(&symbol_)) {
        appendShapePath(cr, GlyphShape{*glyph}.path({{x, y}, {size_, size_}}));
        applyStrokeStyle(cr, glyphStrokeStyle(size_));
        gdk_cairo_set_source_rgba(cr, color.gobj());
        cairo_stroke(cr);
    } else {
        // The glyph's path already carries the offset, but drawTemplateImage draws at the origin,
        // so the origin is moved.
        cairo_translate(cr, x, y);
        drawTemplateImage(cr, assetName(std::get<Icon>(symbol_), isFilled_), size_, size_, color);
    }
    cairo_destroy(cr);
}

}  // namespace velmo
