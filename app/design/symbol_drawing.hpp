#pragma once
#include <cairo.h>
#include <gdkmm/rgba.h>
#include <gdkmm/texture.h>

#include "ui/design/shape_path.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/symbol.hpp"

namespace velmo {

// A shape path as cairo's current path.
void appendShapePath(cairo_t* cr, const ShapePath& path);
// Line width, caps, joins, miter limit and dash of the stroke style.
void applyStrokeStyle(cairo_t* cr, const StrokeStyle& style);

// Draws a named image (an icon or a brand image) into `width` × `height` at the origin,
// stretched, in `color`: the image gives only the coverage, as a template image does. Images are
// rendered once per name and device size and kept for the process. Nothing is drawn for a name
// the library lacks.
void drawTemplateImage(cairo_t* cr, std::string_view assetName, double width, double height, const Gdk::RGBA& color);

// A symbol as a black template image of side `size` for menus and lists: a glyph stroked 2 units
// of 24 wide with round ends, an icon always in its outlined form. Null when the icon's image is
// missing.
[[nodiscard]] Glib::RefPtr<Gdk::Texture> symbolTexture(const Symbol& symbol, int size);

}  // namespace velmo
