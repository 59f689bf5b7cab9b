#pragma once
#include <glibmm/refptr.h>

#include <functional>

#include "ui/design/elevation.hpp"
#include "ui/design/palette.hpp"

namespace Gtk {
class Snapshot;
class Widget;
}

namespace velmo {

// Everything a raised surface is drawn from besides its content.
struct RaisedSurfaceLook {
    Elevation elevation = Elevation::card;
    double radius = 0;  // corner radius, points
    Appearance appearance{};
    int scaleFactor = 1;  // device pixels per point: the hairline is one device pixel wide
};

// Draws a floating panel into a snapshot over a `width` × `height` area: its shadow (black at the
// elevation's opacity for the appearance), the opaque ground in the raised-surface colour, then
// `content`, then a hairline in the separator colour inside the edge. Every elevation is drawn
// solid: the toolkit has no backdrop blur to make a tray see-through, so a tray looks as it does
// under reduced transparency.
void raisedSurface(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height,
                   const RaisedSurfaceLook& look, const std::function<void()>& content);

// The same for a widget's snapshot: on the software renderer its shadow and ground are painted
// from an image kept between frames, which the renderer would otherwise blur anew on each one.
void raisedSurface(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height,
                   const RaisedSurfaceLook& look, const std::function<void()>& content);

// The same over the widget's own area, at its scale factor, in the desktop's current appearance.
void raisedSurface(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, Elevation elevation, double radius,
                   const std::function<void()>& content);

}  // namespace velmo
