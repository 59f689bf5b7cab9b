/*
 * Lays out a hint label and a row of key caps by hand, without a layout manager. Measuring a
 * height and allocating both go through place(), which works out all positions from the width
 * alone, so the height asked for a width matches the places later handed out at that width.
 * place() finds the hint's last line on a private copy of the label's Pango layout, because the
 * label itself may not have been allocated at that width yet. The caps are children parented by
 * hand, so setKeys() and the destructor must unparent them before they are destroyed.
 */
#include "app/onboarding/tour_key_line.hpp"

#include <gtk/gtk.h>
#include <pango/pango.h>

#include <algorithm>

#include "app/design/key_hint.hpp"
#include "ui/design/geometry.hpp"

namespace velmo {
namespace {

// The hint's text laid out as the label lays it out at `width` (none: on one line), so that the
// caps can follow its last line before the label is allocated at that width.
PangoLayout* hintLayout(const Gtk::Label& hint, int width) {
    // A copy, since setting a width on the label's own layout would disturb how the label draws.
    // The caller owns the returned reference and must unref it.
    PangoLayout* layout = pango_layout_copy(gtk_label_get_layout(const_cast<GtkLabel*>(hint.gobj())));
    pango_layout_set_width(layout, width < 0 ? -1 : width * PANGO_SCALE);
    return layout;
}

struct HintLastLine {
    int end = 0;  // the right edge of its text
    int top = 0;
    int height = 0;
};

HintLastLine lastLine(const Gtk::Label& hint, int width) {
    PangoLayout* layout = hintLayout(hint, width);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    while (!pango_layout_iter_at_last_line(iter)) pango_layout_iter_next_line(iter);
    // Pango units, relative to the top left of the whole layout.
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    pango_layout_iter_free(iter);
    g_object_unref(layout);
    // The top is rounded down and the bottom up, so the pixel box covers the line: y 20.5 px and
    // height 17.2 px give top 20, bottom 38 and height 18.
    const int top = PANGO_PIXELS_FLOOR(logical.y);
    return HintLastLine{.end = PANGO_PIXELS_CEIL(logical.x + logical.width),
                        .top = top,
                        .height = PANGO_PIXELS_CEIL(logical.y + logical.height) - top};
}

// The height is measured for the natural width found just before; the minimums are discarded.
Size naturalSize(const Gtk::Widget& widget) {
    int minimum = 0;
    int width = 0;
    int height = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, width, minimumBaseline, naturalBaseline);
    widget.measure(Gtk::Orientation::VERTICAL, width, minimum, height, minimumBaseline, naturalBaseline);
    return Size{double(width), double(height)};
}

}  // namespace

TourKeyLine::TourKeyLine() : Glib::ObjectBase("VelmoTourKeyLine") { hint_.set_parent(*this); }

// GTK expects a widget's children to be unparented before it is finalized, and children set with
// set_parent() are not removed by themselves.
TourKeyLine::~TourKeyLine() {
    for (const auto& cap : caps_) cap->unparent();
    hint_.unparent();
}

void TourKeyLine::setKeys(const std::vector<std::string>& keys, KeyHintStyle style) {
    if (this->keys() == keys) return;
    for (const auto& cap : caps_) cap->unparent();
    caps_.clear();
    for (const auto& key : keys) {
        caps_.push_back(std::make_unique<KeyHint>(key, style));
        caps_.back()->set_parent(*this);
    }
    queue_resize();
}

std::vector<std::string> TourKeyLine::keys() const {
    std::vector<std::string> keys;
    keys.reserve(caps_.size());
    for (const auto& cap : caps_) keys.push_back(cap->key());
    return keys;
}

// With width 200, a 38 px high hint whose last line ends at 150 (top 20, height 18) and two 30x22
// caps, the first cap goes to x 154, y 18. The second would end at 218, so it starts a new line at
// x 0, y 44, and the total height is 66.
TourKeyLine::Places TourKeyLine::place(int width) const {
    Places places;
    const bool hasHint = !hint_.get_text().empty();
    HintLastLine line;
    if (hasHint) {
        int minimum = 0;
        int minimumBaseline = -1;
        int naturalBaseline = -1;
        hint_.measure(Gtk::Orientation::VERTICAL, width, minimum, places.hintHeight, minimumBaseline, naturalBaseline);
        line = lastLine(hint_, width);
    }
    // Each cap sits centred on the line it ends, like a word of the hint.
    int x = hasHint ? line.end + spacing : 0;
    int lineTop = line.top;
    int lineHeight = line.height;
    int bottom = places.hintHeight;
    int highest = 0;
    for (const auto& cap : caps_) {
        const Size size = naturalSize(*cap);
        const int w = int(size.width);
        const int h = int(size.height);
        // A cap already at the left edge stays there even when it is wider than the line; wrapping
        // it would gain no room.
        if (x > 0 && x + w > width) {
            x = 0;
            lineTop = bottom + spacing;
            lineHeight = h;
        }
        // This can be negative: a 22 px cap on an 18 px first line gets y -2, and the shift below
        // then puts the cap at 0 and the hint at 2. Without a hint the line height is 0, and the
        // same shift brings the first row of caps to 0.
        const int y = lineTop + (lineHeight - h) / 2;
        places.caps.emplace_back(x, y, w, h);
        x += w + spacing;
        bottom = std::max(bottom, y + h);
        highest = std::min(highest, y);
    }
    // A cap taller than the hint's first line would stand out above it: the whole run moves down.
    places.hintTop = -highest;
    for (auto& cap : places.caps) cap.set_y(cap.get_y() - highest);
    places.height = bottom - highest;
    return places;
}

Gtk::SizeRequestMode TourKeyLine::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void TourKeyLine::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    int widest = 0;
    int unwrapped = 0;
    if (!hint_.get_text().empty()) {
        int hintNatural = 0;
        int ignored = -1;
        // The label's natural width is ignored; its one-line text width from the layout copy is
        // used instead.
        hint_.measure(Gtk::Orientation::HORIZONTAL, -1, widest, hintNatural, ignored, ignored);
        int height = 0;
        PangoLayout* layout = hintLayout(hint_, -1);
        pango_layout_get_pixel_size(layout, &unwrapped, &height);
        g_object_unref(layout);
    }
    for (const auto& cap : caps_) {
        const int w = int(naturalSize(*cap).width);
        widest = std::max(widest, w);
        unwrapped += (unwrapped > 0 ? spacing : 0) + w;
    }
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        minimum = widest;
        natural = std::max(widest, unwrapped);
        return;
    }
    // Without a given width the height is that of the natural width. There the caps just fit: a
    // 120 px hint with caps of 30 and 50 gives 120+4+30+4+50 = 208, and place(208) does not wrap.
    minimum = natural = place(forSize < 0 ? std::max(widest, unwrapped) : forSize).height;
}

void TourKeyLine::size_allocate_vfunc(int width, int, int) {
    const Places places = place(width);
    hint_.size_allocate(Gtk::Allocation(0, places.hintTop, width, std::max(places.hintHeight, 0)), -1);
    // place() adds one rectangle per cap in the order of caps_, so the indexes match.
    for (std::size_t i = 0; i < caps_.size(); ++i) caps_[i]->size_allocate(places.caps[i], -1);
}

}  // namespace velmo
