/*
 * Turns an IntroFrame into GTK render nodes, with cairo and Pango drawing the shapes and text.
 * IntroFilmView stores the frame, redraws when it changes, and hands everything to the static
 * draw, which moves the origin to the middle of the area; below that, helpers work in coordinates
 * where 0, 0 is a centre. Painting runs from back to front: envelope back, stamp, envelope front,
 * letters, miniatures, caption. Snapshot pushes and saves have to be undone in reverse order, and
 * a cairo context has to end before the layer around it is popped, which is why Placed and Canvas
 * are scope objects.
 */
#include "app/onboarding/intro_film_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/design/symbol_drawing.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/intro_layout.hpp"
#include "ui/design/key_hint_style.hpp"
#include "ui/design/lockup.hpp"
#include "ui/design/mark.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

// The envelope is a square centred on its own origin, so its edges lie at -76 and 76. Glow, panels
// and exposure are sized as multiples of this side.
constexpr double kEnvelopeSide = 152;
// Shared by the stamp and the lockup, so the stamped mark and the letters beside it are drawn at
// one scale.
constexpr double kMarkHeight = 72;
// Indexed by the header's number, so it has to keep as many titles as miniatureInbox draws
// headers.
constexpr std::array<std::string_view, 3> kStackTitles{"Must see", "FYI", "Low priority"};

// Runs when the GObject class is set up, passed in through Glib::ExtraClassInit by the
// constructor, so the image role belongs to the widget type and no instance has to set it.
void imageClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_IMG);
}

// The film is dark whatever the desktop shows.
Gdk::RGBA color(ColorToken token) { return tokenColor(token, Appearance{.isDark = true, .increasedContrast = false}); }

void setSource(cairo_t* cr, ColorToken token, double opacity = 1) {
    const Gdk::RGBA c = color(token);
    cairo_set_source_rgba(cr, c.get_red(), c.get_green(), c.get_blue(), c.get_alpha() * opacity);
}

// A rounded rectangle as cairo's path; the continuous corners are drawn as circular ones.
void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    // A radius above half the shorter side would make the corner arcs overlap. A bar 4 wide and 6
    // high asks for radius 3 and gets 2.
    radius = std::min({radius, width / 2, height / 2});
    // Without a new sub-path the first arc would be joined by a straight line to whatever current
    // point the context still has. The four arcs then run clockwise from the top right, and cairo
    // itself adds the straight sides between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

// Half the height as radius gives fully round ends; roundedRect lowers it when the capsule is
// narrower than it is high.
void capsule(cairo_t* cr, double x, double y, double width, double height) { roundedRect(cr, x, y, width, height, height / 2); }

// Bounds for a Canvas whose origin is the middle of the element, so the drawing code can use
// coordinates from minus half to plus half.
graphene_rect_t centred(double width, double height) {
    return graphene_rect_t{{static_cast<float>(-width / 2), static_cast<float>(-height / 2)},
                           {static_cast<float>(width), static_cast<float>(height)}};
}

// Moves the snapshot to an element's place: centre plus offset, then turn and scale about its
// centre, then its opacity and (when asked) blur. Pops what it pushed on destruction.
class Placed {
public:
    // The order of the transforms matters. The offset comes first, so it is measured in the
    // parent's units and is neither turned nor scaled; rotation, in degrees, and scale then act
    // about the new origin. An offset of 10 with scale 2 still moves the element by 10, while its
    // 100-point width becomes 200.
    Placed(GtkSnapshot* snapshot, const IntroPlacement& placement, double opacity, bool blurs = false)
        : snapshot_(snapshot) {
        gtk_snapshot_save(snapshot_);
        const graphene_point_t offset{static_cast<float>(placement.x), static_cast<float>(placement.y)};
        gtk_snapshot_translate(snapshot_, &offset);
        if (placement.rotation != 0) gtk_snapshot_rotate(snapshot_, static_cast<float>(placement.rotation));
        if (placement.scale != 1) gtk_snapshot_scale(snapshot_, static_cast<float>(placement.scale), static_cast<float>(placement.scale));
        // The clamp lets an animation value overshoot: 1.2 draws as 1 and -0.1 as 0. This layer is
        // pushed even at full opacity, so the count of pops starts at one.
        gtk_snapshot_push_opacity(snapshot_, std::clamp(opacity, 0.0, 1.0));
        ++pushed_;
        // Blur is opt-in, so a placement that carries a blur is still drawn sharp unless the
        // caller asks. It is pushed inside the opacity layer and therefore popped before it.
        if (blurs && placement.blur > 0) {
            gtk_snapshot_push_blur(snapshot_, placement.blur);
            ++pushed_;
        }
    }
    // Pops exactly as many layers as the constructor pushed, then restores the transform. A Canvas
    // drawn inside has to be declared after the Placed, so that reverse destruction ends its cairo
    // context first.
    ~Placed() {
        for (int i = 0; i < pushed_; ++i) gtk_snapshot_pop(snapshot_);
        gtk_snapshot_restore(snapshot_);
    }
    // A copy would pop and restore the same snapshot a second time.
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;

private:
    GtkSnapshot* snapshot_;
    int pushed_ = 0;
};

// A cairo context over `bounds` of the snapshot, destroyed with it.
class Canvas {
public:
    // The snapshot records a cairo node limited to these bounds, so ink outside them is not kept.
    // The context returned belongs to this object, and destroying it completes the drawing.
    Canvas(GtkSnapshot* snapshot, const graphene_rect_t& bounds) : cr_(gtk_snapshot_append_cairo(snapshot, &bounds)) {}
    ~Canvas() { cairo_destroy(cr_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    operator cairo_t*() const noexcept { return cr_; }

private:
    cairo_t* cr_;
};

// A blurred rounded square of one colour, centred.
void blurredSquare(GtkSnapshot* snapshot, double side, double corner, ColorToken token, double blur, double opacity) {
    gtk_snapshot_push_opacity(snapshot, opacity);
    if (blur > 0) gtk_snapshot_push_blur(snapshot, blur);
    {
        // Leaves twice the blur radius clear on each side for the soft edge: a side of 152 with
        // blur 14 gets a canvas of 208. The inner scope ends the cairo context before the pops.
        const Canvas cr(snapshot, centred(side + 4 * blur, side + 4 * blur));
        roundedRect(cr, -side / 2, -side / 2, side, side, corner);
        setSource(cr, token);
        cairo_fill(cr);
    }
    if (blur > 0) gtk_snapshot_pop(snapshot);
    gtk_snapshot_pop(snapshot);
}

// The layer behind the stamp. Its outline has the same size and corner radius as the clip in
// envelopeFront, so the two halves meet at the edge.
void envelopeBack(GtkSnapshot* snapshot) {
    const Canvas cr(snapshot, centred(kEnvelopeSide, kEnvelopeSide));
    const double h = kEnvelopeSide / 2;
    roundedRect(cr, -h, -h, kEnvelopeSide, kEnvelopeSide, 34);
    setSource(cr, ColorToken::surfaceSunken);
    cairo_fill(cr);
    // A 1-point border inside the edge, darkening from the brand colour at the top.
    roundedRect(cr, -h + 0.5, -h + 0.5, kEnvelopeSide - 1, kEnvelopeSide - 1, 33.5);
    // The gradient runs over the full height, from -76 to 76. The context takes its own reference
    // when it becomes the source, so the pattern created here still has to be destroyed after the
    // stroke.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, -h, 0, h);
    const Gdk::RGBA top = color(ColorToken::mocha);
    const Gdk::RGBA bottom = color(ColorToken::separator);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.get_red(), top.get_green(), top.get_blue(), top.get_alpha());
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.get_red(), bottom.get_green(), bottom.get_blue(), bottom.get_alpha());
    cairo_set_source(cr, gradient);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(gradient);
}

template <std::size_t N>
void flapPath(cairo_t* cr, const std::array<Point, N>& points, bool closed) {
    const double h = kEnvelopeSide / 2;
    cairo_move_to(cr, -h + kEnvelopeSide * points[0].x, -h + kEnvelopeSide * points[0].y);
    for (std::size_t i = 1; i < N; ++i) cairo_line_to(cr, -h + kEnvelopeSide * points[i].x, -h + kEnvelopeSide * points[i].y);
    if (closed) cairo_close_path(cr);
}

// Drawn after the stamp, so the panels cover whatever part of it lies behind them.
void envelopeFront(GtkSnapshot* snapshot) {
    const Canvas cr(snapshot, centred(kEnvelopeSide, kEnvelopeSide));
    const double h = kEnvelopeSide / 2;
    roundedRect(cr, -h, -h, kEnvelopeSide, kEnvelopeSide, 34);
    // Cuts the panels to the rounded outline, since their straight-edged paths would otherwise
    // fill the corners. The clip also consumes the path and lasts as long as this context. The
    // lower panel is then laid over the side panel, and the edge line over both.
    cairo_clip(cr);
    flapPath(cr, IntroLayout::envelopeSidePanel, true);
    setSource(cr, ColorToken::surfaceRaised);
    cairo_fill(cr);
    flapPath(cr, IntroLayout::envelopeLowerPanel, true);
    setSource(cr, ColorToken::surfaceBase);
    cairo_fill(cr);
    flapPath(cr, IntroLayout::envelopeEdge, false);
    setSource(cr, ColorToken::separator);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The band of light over the mark: a rotated gradient shown only inside the mark's shape.
void sweepBand(cairo_t* cr, double sweep, double markWidth) {
    // The band is built in a group of its own, because the masking below must act on the band
    // alone and not on the mark already painted in this context.
    cairo_push_group(cr);
    cairo_save(cr);
    const double band = 0.6 * markWidth;
    // The band's centre travels 1.6 mark widths, so it starts and ends about clear of the mark.
    // With width 57 the band is 34.2 wide: sweep 0 puts its centre at -17.1, 0.5 at 28.5, the
    // mark's middle, and 1 at 74.1.
    cairo_translate(cr, markWidth / 2 + (band + markWidth) * (sweep - 0.5), kMarkHeight / 2);
    cairo_rotate(cr, 0.3141592653589793);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(-band / 2, 0, band / 2, 0);
    const Gdk::RGBA mocha = color(ColorToken::mocha);
    const Gdk::RGBA accent = color(ColorToken::accent);
    // The transparent ends repeat the colour of their neighbour, so the band fades in and out by
    // opacity without passing through another hue.
    cairo_pattern_add_color_stop_rgba(gradient, 0, mocha.get_red(), mocha.get_green(), mocha.get_blue(), 0);
    cairo_pattern_add_color_stop_rgba(gradient, 1.0 / 3, mocha.get_red(), mocha.get_green(), mocha.get_blue(), mocha.get_alpha());
    cairo_pattern_add_color_stop_rgba(gradient, 2.0 / 3, accent.get_red(), accent.get_green(), accent.get_blue(), accent.get_alpha());
    cairo_pattern_add_color_stop_rgba(gradient, 1, accent.get_red(), accent.get_green(), accent.get_blue(), 0);
    cairo_set_source(cr, gradient);
    // As tall as offered: the rotated band covers the whole mark.
    cairo_rectangle(cr, -band / 2, -2 * kMarkHeight, band, 4 * kMarkHeight);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
    // Drops the band's shift and rotation before the mask is drawn, so that the mask lines up with
    // the upright mark.
    cairo_restore(cr);
    // With this operator, what is drawn next keeps the band where it is opaque and erases it
    // elsewhere. The black colour of the mask does not show; its alpha alone counts.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    drawTemplateImage(cr, Mark::assetName, markWidth, kMarkHeight, Gdk::RGBA(0, 0, 0, 1));
    // Ending the group also restores the operator from before it, so the paint below lays the
    // masked band over the mark in the normal way.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.55);
}

// Draws the stamp's card, its mark and the light over it, all under one placement. This is the one
// element that asks Placed to apply its blur.
void stamp(GtkSnapshot* snapshot, const IntroFrame& frame) {
    const Placed placed(snapshot, frame.stamp, frame.stamp.opacity, true);
    const Mark mark{kMarkHeight};
    // Large enough for both the mark and the card, which is drawn at 86.4 by 104.4 and so leaves a
    // margin inside the 116-high canvas.
    const Canvas cr(snapshot, centred(std::max(mark.width(), 96.0), 116));
    const double cardWidth = 96 * 0.9;
    const double cardHeight = 116 * 0.9;
    // The card fades through stampCard on its own, while the mark on it keeps full strength. At 0
    // the card is skipped and the mark stands alone.
    if (frame.stampCard > 0) {
        roundedRect(cr, -cardWidth / 2, -cardHeight / 2, cardWidth, cardHeight, 16 * 0.9);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, -cardHeight / 2, 0, cardHeight / 2);
        const Gdk::RGBA top = color(ColorToken::textSecondary);
        const Gdk::RGBA bottom = color(ColorToken::textTertiary);
        const double alpha = std::clamp(frame.stampCard, 0.0, 1.0);
        cairo_pattern_add_color_stop_rgba(gradient, 0, top.get_red(), top.get_green(), top.get_blue(), top.get_alpha() * alpha);
        cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.get_red(), bottom.get_green(), bottom.get_blue(),
                                          bottom.get_alpha() * alpha);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
    }
    // Moves the origin from the centre to the mark's top left corner, which is where
    // drawTemplateImage and sweepBand both expect it here.
    cairo_translate(cr, -mark.width() / 2, -kMarkHeight / 2);
    drawTemplateImage(cr, Mark::assetName, mark.width(), kMarkHeight, color(ColorToken::textPrimary));
    if (frame.sweep) sweepBand(cr, *frame.sweep, mark.width());
}

// Draws the letters alone: the lockup's mark is passed as hidden, since stamp draws the mark.
void lockup(GtkSnapshot* snapshot, const IntroFrame& frame) {
    Lockup lockup{.height = kMarkHeight, .mark = IntroPlacement::hidden(),
                  .letters = std::vector<IntroPlacement>(frame.letters.begin(), frame.letters.end())};
    const double width = lockup.width();
    const Gdk::RGBA primary = color(ColorToken::textPrimary);
    for (const Lockup::Layer& layer : lockup.letterLayers()) {
        if (layer.opacity <= 0) continue;
        gtk_snapshot_save(snapshot);
        // Layer positions count from the lockup's top left corner. Subtracting half the width and
        // height puts the whole lockup's middle at the origin, so a layer at 0, 0 starts at minus
        // half the width and -36.
        const graphene_point_t offset{static_cast<float>(layer.x - width / 2), static_cast<float>(layer.y - kMarkHeight / 2)};
        gtk_snapshot_translate(snapshot, &offset);
        gtk_snapshot_push_opacity(snapshot, std::min(layer.opacity, 1.0));
        if (layer.blur > 0) gtk_snapshot_push_blur(snapshot, layer.blur);
        {
            // Each letter is drawn on a canvas the size of the whole lockup, not of the letter, so
            // a layer's offset is the only positioning done here.
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(width), static_cast<float>(kMarkHeight)}};
            const Canvas cr(snapshot, bounds);
            drawTemplateImage(cr, layer.assetName, width, kMarkHeight, primary);
        }
        if (layer.blur > 0) gtk_snapshot_pop(snapshot);
        gtk_snapshot_pop(snapshot);
        gtk_snapshot_restore(snapshot);
    }
}

// The caller owns the returned layout and has to unref it. The length is passed explicitly, so the
// text need not end in a null byte; Pango copies both the text and the font description, so
// neither has to outlive this call.
PangoLayout* textLayout(PangoContext* fonts, std::string_view text, const TextStyle& style) {
    PangoLayout* layout = pango_layout_new(fonts);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_font_description(layout, fontDescription(style).gobj());
    return layout;
}

// A key cap as `KeyHint` draws it, its trailing edge at `right` and centred on y 0; nothing at
// brightness 0.
void keyCap(cairo_t* cr, PangoContext* fonts, IntroHint hint, KeyHintStyle style, double right, double brightness) {
    if (brightness <= 0) return;
    PangoLayout* layout = textLayout(fonts, label(hint), TextStyle::keyHint);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    const Size cap = KeyHintLook::capSize(Size{static_cast<double>(textWidth), static_cast<double>(textHeight)}, style);
    const KeyHintLook look = KeyHintLook::of(style);
    const double left = right - cap.width;
    // Ground and text are painted into a group and faded together. Fading them separately would
    // let the ground show through the letters at low brightness; at 0.4 the finished cap is
    // painted once at 40 percent.
    cairo_push_group(cr);
    if (look.ground) {
        roundedRect(cr, left, -cap.height / 2, cap.width, cap.height, KeyHintLook::cornerRadius);
        setSource(cr, *look.ground, look.groundOpacity);
        cairo_fill(cr);
    }
    setSource(cr, look.text);
    // Pango draws down and right from the current point, so the start is the text box's top left:
    // a 20-wide text in a 30-wide cap begins 5 from the cap's left edge.
    cairo_move_to(cr, left + (cap.width - textWidth) / 2, -textHeight / 2.0);
    pango_cairo_show_layout(cr, layout);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, std::min(brightness, 1.0));
    g_object_unref(layout);
}

// Stands in for a piece of text: a capsule 6 high, centred on y 0, with `x` as its leading edge.
void bar(cairo_t* cr, double x, double width, double opacity) {
    capsule(cr, x, -3, width, 6);
    setSource(cr, ColorToken::textTertiary, opacity);
    cairo_fill(cr);
}

// A centred rounded ground with a one-pixel separator line inside its edge.
void groundWithHairline(cairo_t* cr, double width, double height, double radius, ColorToken ground, double pixel) {
    roundedRect(cr, -width / 2, -height / 2, width, height, radius);
    setSource(cr, ground);
    cairo_fill(cr);
    // A stroke straddles its path, so the path is moved in by half the line's width. With a pixel
    // of 0.5 it lies 0.25 inside the edge and the line covers 0 to 0.5. The radius shrinks by the
    // same amount to keep the corners parallel.
    roundedRect(cr, -width / 2 + pixel / 2, -height / 2 + pixel / 2, width - pixel, height - pixel, radius - pixel / 2);
    setSource(cr, ColorToken::separator);
    cairo_set_line_width(cr, pixel);
    cairo_stroke(cr);
}

void sidebarEntry(GtkSnapshot* snapshot, PangoContext* fonts, const IntroMiniature& miniature, int i) {
    const IntroPlacement& placement = miniature.entries[static_cast<std::size_t>(i)];
    if (placement.opacity <= 0) return;
    const Placed placed(snapshot, placement, placement.opacity);
    const double width = 112;
    const double height = 22;
    const Canvas cr(snapshot, centred(width, height));
    // An unset selectedEntry equals no index, so then no entry gets the selected ground.
    if (miniature.selectedEntry == i) {
        roundedRect(cr, -width / 2, -height / 2, width, height, 8);
        setSource(cr, ColorToken::surfaceSelected);
        cairo_fill(cr);
    }
    // Laid out from the leading edge at -56: the small square covers -48 to -38, the bar starts at
    // -30, and the key cap ends at 48.
    double x = -width / 2 + 8;
    roundedRect(cr, x, -5, 10, 10, Radius::chip / 2);
    setSource(cr, ColorToken::textTertiary, 0.55);
    cairo_fill(cr);
    x += 10 + 8;
    bar(cr, x, IntroLayout::squareRowBarWidths[static_cast<std::size_t>(i) % 4], 0.55);
    // Entries take the hints from index 3 on, after the three the stack headers use. Where
    // introHint gives no value, `all` is used.
    const IntroHint hint = introHint(i + 3).value_or(IntroHint::all);
    keyCap(cr, fonts, hint, KeyHintStyle::plain, width / 2 - 8, miniature.hint(hint));
}

void stackHeader(GtkSnapshot* snapshot, PangoContext* fonts, const IntroMiniature& miniature, int i) {
    const IntroPlacement& placement = miniature.headers[static_cast<std::size_t>(i)];
    if (placement.opacity <= 0) return;
    const Placed placed(snapshot, placement, placement.opacity);
    const double width = 300;
    const double height = 24;
    const Canvas cr(snapshot, centred(width, height));
    PangoLayout* title = textLayout(fonts, kStackTitles[static_cast<std::size_t>(i)], TextStyle::rowSender);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(title, &textWidth, &textHeight);
    const double x = -width / 2 + 4;
    setSource(cr, ColorToken::textSecondary);
    cairo_move_to(cr, x, -textHeight / 2.0);
    pango_cairo_show_layout(cr, title);
    g_object_unref(title);
    const IntroHint hint = *introHint(i);
    // The cap follows the title; it is measured first to find its trailing edge.
    PangoLayout* capText = textLayout(fonts, label(hint), TextStyle::keyHint);
    int capTextWidth = 0;
    int capTextHeight = 0;
    pango_layout_get_pixel_size(capText, &capTextWidth, &capTextHeight);
    g_object_unref(capText);
    // keyCap is placed by its trailing edge, so the cap's width has to be known beforehand. With a
    // title 60 wide and a cap 20 wide the edge is -146 + 60 + 8 + 20 = -58, which leaves the cap
    // starting 8 after the title.
    const double capWidth =
        KeyHintLook::capSize(Size{static_cast<double>(capTextWidth), static_cast<double>(capTextHeight)}, KeyHintStyle::chip).width;
    keyCap(cr, fonts, hint, KeyHintStyle::chip, x + textWidth + 8 + capWidth, miniature.hint(hint));
}

void threadRow(GtkSnapshot* snapshot, PangoContext* fonts, const IntroMiniature& miniature, int i, double pixel) {
    const IntroPlacement& placement = miniature.rows[static_cast<std::size_t>(i)];
    if (placement.opacity <= 0) return;
    const Placed placed(snapshot, placement, placement.opacity);
    const double width = 300;
    const double height = 24;
    const Canvas cr(snapshot, centred(width, height));
    const bool selected = miniature.selectedRow == i;
    groundWithHairline(cr, width, height, 8, selected ? ColorToken::surfaceSelected : ColorToken::surfaceRaised, pixel);
    double x = -width / 2 + 8;
    // Rows 0, 3 and 6 get the accent dot. The advance after it happens either way, so the bars of
    // all rows start at the same x, -128.
    if (i % 3 == 0) {
        cairo_arc(cr, x + 3, 0, 3, 0, 2 * std::numbers::pi);
        setSource(cr, ColorToken::accent);
        cairo_fill(cr);
    }
    x += 6 + 8;
    const double sender = IntroLayout::rowShortBarWidths[static_cast<std::size_t>(i) % 9];
    bar(cr, x, sender, 0.55);
    x += sender + 8;
    bar(cr, x, IntroLayout::rowLongBarWidths[static_cast<std::size_t>(i) % 9], 0.55 * 0.6);
    // The archive cap belongs to the selected row; on other rows the hint's brightness has no
    // effect.
    if (selected) keyCap(cr, fonts, IntroHint::archive, KeyHintStyle::chip, width / 2 - 8, miniature.hint(IntroHint::archive));
}

void undoNotice(GtkSnapshot* snapshot, PangoContext* fonts, const IntroMiniature& miniature, double pixel) {
    if (miniature.pill.opacity <= 0) return;
    const Placed placed(snapshot, miniature.pill, miniature.pill.opacity);
    const double width = 132;
    const double height = 26;
    const Canvas cr(snapshot, centred(width, height));
    groundWithHairline(cr, width, height, height / 2, ColorToken::surfaceRaised, pixel);
    // The countdown ring: a full track, and what is left of the time from the top clockwise.
    const double cx = -width / 2 + 8 + 7;
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, cx, 0, 6, 0, 2 * std::numbers::pi);
    setSource(cr, ColorToken::separator);
    cairo_stroke(cr);
    const double left = std::clamp(miniature.ring, 0.0, 1.0);
    // Angles grow clockwise because y points down, and -π/2 is the top: with 0.25 left the arc
    // ends at angle 0, on the right. Its round caps reach one point past both ends.
    if (left > 0) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, 0, 6, -std::numbers::pi / 2, -std::numbers::pi / 2 + 2 * std::numbers::pi * left);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setSource(cr, ColorToken::textSecondary);
        cairo_stroke(cr);
    }
    bar(cr, -width / 2 + 8 + 14 + 8, 40, 0.55);
    keyCap(cr, fonts, IntroHint::undo, KeyHintStyle::chip, width / 2 - 8, miniature.hint(IntroHint::undo));
}

void miniatureInbox(GtkSnapshot* snapshot, PangoContext* fonts, const IntroMiniature& miniature, double pixel) {
    // Later elements cover earlier ones where they overlap, so the undo notice comes last. The
    // loop counts are also the indices used into the miniature's arrays and have to stay within
    // them.
    for (int i = 0; i < 4; ++i) sidebarEntry(snapshot, fonts, miniature, i);
    for (int i = 0; i < 3; ++i) stackHeader(snapshot, fonts, miniature, i);
    for (int i = 0; i < 9; ++i) threadRow(snapshot, fonts, miniature, i, pixel);
    undoNotice(snapshot, fonts, miniature, pixel);
}

void caption(GtkSnapshot* snapshot, PangoContext* fonts, const IntroFrame& frame, Size stage, bool increasesContrast) {
    // A caption index outside the table draws nothing, and accessibleLabel makes the same check,
    // so the picture and the spoken name agree on what counts as a caption.
    if (!frame.caption || *frame.caption < 0 || *frame.caption >= static_cast<int>(IntroFrame::captions.size())) return;
    if (frame.captionPlacement.opacity <= 0) return;
    // Keeps 24 points free on both sides: a stage 640 wide gives 592. The floor of 1 keeps the
    // width positive on a very narrow stage.
    const double width = std::max(stage.width - 48, 1.0);
    PangoLayout* layout = textLayout(fonts, IntroFrame::captions[static_cast<std::size_t>(*frame.caption)], TextStyle::display);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    // A negative height is a number of lines, so the caption wraps to two at most and the ellipsis
    // takes the rest.
    pango_layout_set_height(layout, -2);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    gtk_snapshot_save(snapshot);
    // The layout is as wide as `width` and centres its lines itself, so starting at minus half the
    // width centres the text. Its middle sits 196 below the origin: a text 60 high with placement
    // y 0 spans 166 to 226.
    const graphene_point_t offset{static_cast<float>(-width / 2),
                                  static_cast<float>(frame.captionPlacement.y + 196 - textHeight / 2.0)};
    gtk_snapshot_translate(snapshot, &offset);
    gtk_snapshot_push_opacity(snapshot, std::min(frame.captionPlacement.opacity, 1.0));
    // The colours here are looked up without increased contrast, so that setting works by picking
    // a stronger token for the caption.
    const Gdk::RGBA ink = color(increasesContrast ? ColorToken::textPrimary : ColorToken::textSecondary);
    gtk_snapshot_append_layout(snapshot, layout, ink.gobj());
    gtk_snapshot_pop(snapshot);
    gtk_snapshot_restore(snapshot);
    g_object_unref(layout);
}

// The envelope is drawn in separate passes with the stamp between back and front, so the stamp
// seems to slip inside. Each pass repeats the envelope's placement, because the stamp has its own
// and must not inherit it.
void scene(GtkSnapshot* snapshot, const IntroFrame& frame) {
    const IntroPlacement& envelope = frame.envelope;
    IntroPlacement unblurred = envelope;
    unblurred.blur = 0;
    if (envelope.opacity > 0) {
        {
            // The glow's strength is multiplied by the envelope's opacity, so it cannot outlast a
            // fading envelope: 0.5 of glow at opacity 0.5 gives 0.25.
            const Placed placed(snapshot, unblurred, frame.glow * envelope.opacity);
            blurredSquare(snapshot, 1.68 * kEnvelopeSide, 54, ColorToken::mocha, 28, 0.55);
            blurredSquare(snapshot, 1.34 * kEnvelopeSide, 41, ColorToken::accent, 14, 1);
        }
        const Placed placed(snapshot, unblurred, envelope.opacity);
        envelopeBack(snapshot);
    }
    if (frame.stamp.opacity > 0) stamp(snapshot, frame);
    if (envelope.opacity > 0) {
        {
            const Placed placed(snapshot, unblurred, envelope.opacity);
            envelopeFront(snapshot);
        }
        // A soft halo slightly larger than the envelope, then a sharp square of its exact size,
        // both over the front panels. At exposure 1 and full opacity the envelope is covered
        // completely.
        if (frame.exposure > 0) {
            const Placed placed(snapshot, unblurred, frame.exposure * envelope.opacity);
            blurredSquare(snapshot, 1.08 * kEnvelopeSide, 34, ColorToken::textPrimary, 14, 0.8);
            blurredSquare(snapshot, kEnvelopeSide, 34, ColorToken::textPrimary, 0, 1);
        }
    }
    const bool lettersShown = std::any_of(frame.letters.begin(), frame.letters.end(),
                                          [](const IntroPlacement& letter) { return letter.opacity > 0; });
    if (lettersShown) lockup(snapshot, frame);
}

}  // namespace

// Glib::ExtraClassInit works on a custom GObject type, so the type name is given to ObjectBase.
// The base classes' order matters too: the class init has to be registered before Gtk::Widget
// creates the object.
IntroFilmView::IntroFilmView(IntroFrame frame, Size stage, bool increasesContrast)
    : Glib::ObjectBase("VelmoIntroFilmView"),
      Glib::ExtraClassInit(imageClassInit),
      frame_(std::move(frame)),
      stage_(stage),
      increasesContrast_(increasesContrast) {
    // The film takes no clicks itself: the host's click rule decides what a click on it does.
    set_can_target(false);
    updateLabel();
}

IntroFilmView::~IntroFilmView() = default;

// An equal frame costs no redraw, so the host may pass one on each tick. The new frame is stored
// before updateLabel, which reads it from the member.
void IntroFilmView::setFrame(IntroFrame frame) {
    if (frame == frame_) return;
    frame_ = std::move(frame);
    updateLabel();
    queue_draw();
}

// Contrast changes a colour and not the text, so the label is left as it is.
void IntroFilmView::setIncreasesContrast(bool increasesContrast) {
    if (increasesContrast == increasesContrast_) return;
    increasesContrast_ = increasesContrast;
    queue_draw();
}

std::string IntroFilmView::accessibleLabel(const IntroFrame& frame) {
    if (frame.caption && *frame.caption >= 0 && *frame.caption < static_cast<int>(IntroFrame::captions.size())) {
        return std::string(IntroFrame::captions[static_cast<std::size_t>(*frame.caption)]);
    }
    return std::string(Lockup::accessibilityLabel);
}

// Tells assistive technologies when the text differs from the last one sent, not on every frame.
// The label starts empty, so the constructor's call sends the first name. The -1 ends the variable
// argument list.
void IntroFilmView::updateLabel() {
    std::string label = accessibleLabel(frame_);
    if (label == label_) return;
    label_ = std::move(label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label_.c_str(), -1);
}

// Width and height do not depend on each other, which is why measure_vfunc ignores the size it is
// offered.
Gtk::SizeRequestMode IntroFilmView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void IntroFilmView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    // Sized by the host; the stage may hang over a smaller window.
    minimum = 0;
    // Rounds up so that a fractional stage is not cut short: 559.2 asks for 560.
    natural = static_cast<int>(std::ceil(orientation == Gtk::Orientation::HORIZONTAL ? stage_.width : stage_.height));
    minimumBaseline = naturalBaseline = -1;
}

void IntroFilmView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const int scale = get_scale_factor();
    // The area is the size the widget was really given, which may be smaller or larger than the
    // stage; the film stays centred in it and is not scaled to fit. At scale factor 2 a device
    // pixel is 0.5 points.
    draw(snapshot->gobj(), get_pango_context()->gobj(), frame_, stage_, increasesContrast_,
         Size{static_cast<double>(get_width()), static_cast<double>(get_height())}, 1.0 / std::max(scale, 1));
}

void IntroFilmView::draw(GtkSnapshot* snapshot, PangoContext* fonts, const IntroFrame& frame, Size stage,
                         bool increasesContrast, Size area, double pixel) {
    gtk_snapshot_save(snapshot);
    const graphene_point_t centre{static_cast<float>(area.width / 2), static_cast<float>(area.height / 2)};
    gtk_snapshot_translate(snapshot, &centre);
    scene(snapshot, frame);
    // The two lists are paired by index, so a miniature without an opacity, or the reverse, is
    // left out.
    const std::size_t count = std::min(frame.miniatures.size(), frame.miniatureOpacities.size());
    bool anyMiniature = false;
    for (std::size_t i = 0; i < count; ++i) anyMiniature = anyMiniature || frame.miniatureOpacities[i] > 0;
    if (anyMiniature) {
        gtk_snapshot_save(snapshot);
        const auto scale = static_cast<float>(frame.miniatureScale);
        // Scales about the stage's centre, where the origin now is. The scale is undone before the
        // caption, which therefore keeps its size.
        gtk_snapshot_scale(snapshot, scale, scale);
        for (std::size_t i = 0; i < count; ++i) {
            if (frame.miniatureOpacities[i] <= 0) continue;
            // Each miniature fades as one picture, so its overlapping parts do not show through
            // each other during a cross-fade.
            gtk_snapshot_push_opacity(snapshot, std::min(frame.miniatureOpacities[i], 1.0));
            miniatureInbox(snapshot, fonts, frame.miniatures[i], pixel);
            gtk_snapshot_pop(snapshot);
        }
        gtk_snapshot_restore(snapshot);
    }
    caption(snapshot, fonts, frame, stage, increasesContrast);
    gtk_snapshot_restore(snapshot);
}

}  // namespace velmo
